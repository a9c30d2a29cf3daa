#pragma once
// What the main dialog shows of adv, read back from the package: the
// preview (an item as the panel shows it, or the whole show playing) and
// the show list beside it. The dialog says when; this says what.
#include <wx/gdicmn.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "converter/app/action_summary.h"
#include "converter/app/converter_session.h"
#include "converter/output/show_edit.h"

namespace panelcast {

class PreviewWindow;
class ShowList;

class PackageView {
public:
    // emptySize: the size of the empty preview, in pixels.
    PackageView(ConverterSession& session, PreviewWindow& preview, ShowList& list, wxSize emptySize);

    // The package's last item as the panel shows it, or the empty panel.
    void ShowLast();
    // The empty panel, with nothing of a picture before left on it.
    void ShowEmpty();
    // The entries of show from first on (what an action added): a still, a
    // text's first page, an animation's frames looping.
    void ShowAdded(const Show& show, std::size_t first);
    // Each of the above reads the list again; so does this, selecting
    // select (which previews it).
    void FillList(std::optional<std::size_t> select = {});

    // The list's item, every page or frame of it at its times.
    void ShowListItem(std::size_t item);
    // Every entry of the package at its times; the line that says so, or
    // empty when it has none.
    std::string PlayShow();
    // Once edit, made on the list's items, is made (or refused): the list
    // read again with the edited item selected, or the empty panel. The
    // line that says what changed, or empty when nothing did.
    std::string Edited(const ShowEdit& edit, const std::vector<ShowItem>& before, bool made);

private:
    void ShowFrames(const std::vector<PanelFrame>& frames);

    ConverterSession& session;
    PreviewWindow& preview;
    ShowList& list;
    const wxSize emptySize;
};

}  // namespace panelcast
