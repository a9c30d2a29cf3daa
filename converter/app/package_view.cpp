/*
 * Keeps the preview and the show list in step with the package on disk. The package is read again
 * for each action instead of being cached, so the output folder must already hold a change when
 * these methods are called. Stills, pages and animations all reach the preview through ShowFrames
 * as images with matching times, while the empty panel goes through the session's own preview
 * picture.
 */
#include "converter/app/package_view.h"

#include <algorithm>
#include <utility>

#include "converter/app/preview_window.h"
#include "converter/app/show_list.h"

namespace panelcast {

PackageView::PackageView(ConverterSession& session, PreviewWindow& preview, ShowList& list, wxSize emptySize)
    : session(session), preview(preview), list(list), emptySize(emptySize) {}

void PackageView::ShowLast() {
    const Show show = ReadPackage(session.OutputFolder());
    const std::size_t last = LastItemStart(show);
    // An index at or past the end means there is no last item to draw, as with an empty package.
    if (last >= show.entries.size()) {
        ShowEmpty();
        return;
    }
    ShowAdded(show, last);
}

void PackageView::ShowEmpty() {
    // The picture is unloaded before the preview is pointed at it, so that nothing of the old one
    // is drawn.
    session.Preview().Unload();
    preview.ShowPicture(&session.Preview());
    // The empty preview keeps its own size; a picture fills the room.
    preview.SetSize(emptySize);
    preview.Refresh(false);
    FillList();
}

void PackageView::ShowAdded(const Show& show, std::size_t first) {
    FillList();
    // With first equal to the number of entries nothing was added: the list is refreshed but the
    // preview keeps what it shows.
    if (first < show.entries.size()) ShowFrames(DrawAddedEntries(show, first));
}

void PackageView::FillList(std::optional<std::size_t> select) {
    // Read together, so that the list's items are the show's entries.
    const Show show = ReadPackage(session.OutputFolder());
    list.Fill(show, ItemsOf(show), select);
}

void PackageView::ShowListItem(std::size_t item) {
    // The index refers to the list as last filled, so one past its end is ignored.
    if (item >= list.Items().size()) return;
    const Show show = ReadPackage(session.OutputFolder());
    preview.ShowPicture(&session.Preview());
    const std::size_t first = list.FirstEntryOf(item);
    ShowFrames(DrawEntries(show, first, EntriesWithin(show, first, list.Items()[item].entries.size())));
}

std::string PackageView::PlayShow() {
    const Show show = ReadPackage(session.OutputFolder());
    // An empty show returns before the preview is touched.
    if (show.entries.empty()) return {};
    preview.ShowPicture(&session.Preview());
    const std::size_t played = EntriesWithin(show, 0, show.entries.size());
    ShowFrames(DrawEntries(show, 0, played));
    return SummarizeShow(show, list.Items().size(), played);
}

std::string PackageView::Edited(const ShowEdit& edit, const std::vector<ShowItem>& before, bool made) {
    const std::vector<ShowItem> after = ItemsOf(ReadPackage(session.OutputFolder()));
    if (after.empty()) {
        ShowEmpty();
    } else {
        // The edited item stays selected where it went, or the one now in
        // the place of an item taken out; selected, it is previewed.
        std::size_t select = edit.item;
        if (made && edit.action == ShowEdit::Action::MoveUp && select > 0) --select;
        if (made && edit.action == ShowEdit::Action::MoveDown) ++select;
        FillList(std::min(select, after.size() - 1));
    }
    return made ? SummarizeShowEdit(edit, before, after) : std::string();
}

void PackageView::ShowFrames(const std::vector<PanelFrame>& frames) {
    std::vector<wxImage> images;
    std::vector<std::uint32_t> times;
    // Both vectors grow together, so the time at an index belongs to the image at the same index.
    for (const PanelFrame& frame : frames) {
        images.push_back(PanelImage(frame.picture));
        times.push_back(frame.milliseconds);
    }
    preview.ShowFrames(std::move(images), std::move(times));
}

}  // namespace panelcast
