#pragma once
// The show list beside the preview: the package's items in their order, each
// with a small thumbnail in the panel's grays, its kind, name, pages or
// frames and display time, and the buttons that edit the show (Up, Down,
// Remove, the time field with Set) and play it. It only shows and asks: the
// dialog reads the items, makes the edits (ConverterSession::EditShow) and
// previews what is chosen.
#include <wx/image.h>
#include <wx/panel.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter/output/show_edit.h"
#include "converter/show/show.h"

class wxButton;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

namespace panelcast {

// Control ids of the show list.
enum ShowListId : int {
    kIdShowList = 1020,
    kIdShowItems = 1021,
    kIdItemUp = 1022,
    kIdItemDown = 1023,
    kIdItemRemove = 1024,
    kIdItemTime = 1025,
    kIdItemSetTime = 1026,
    kIdPlayShow = 1027,
};

// The least width of the list, in dialog units.
inline constexpr int kShowListLeastWidth = 110;

class ShowList final : public wxPanel {
public:
    struct Handlers {
        std::function<void(std::size_t item)> chosen;  // an item was selected
        std::function<void(const ShowEdit& edit)> edit;
        std::function<void()> play;  // Play show
    };
    ShowList(wxWindow* parent, Handlers handlers);

    // Shows the items of show (read together with it), selecting the item
    // at select when there is one.
    void Fill(const panelcast::Show& show, std::vector<ShowItem> items,
              std::optional<std::size_t> select = {});
    const std::vector<ShowItem>& Items() const { return items; }
    // Where the items of the list begin in the show's entries.
    std::size_t FirstEntryOf(std::size_t item) const;
    std::optional<std::size_t> Selected() const;
    // Selects item as a click does (and tells chosen).
    void Select(std::size_t item);
    // The edits and Play show, as their buttons do, on the selected item.
    void Remove() { Edit(ShowEdit::Action::Remove); }
    void MoveUp() { Edit(ShowEdit::Action::MoveUp); }
    void MoveDown() { Edit(ShowEdit::Action::MoveDown); }
    // Sets the time field to milliseconds and presses Set.
    void SetTime(const std::string& milliseconds);
    void Play();
    // Off while an action waits or the packaging script runs.
    void EnableEditing(bool on);

    wxListCtrl& List() { return *list; }
    // The size of a thumbnail, in pixels.
    wxSize ThumbnailSize() const;

private:
    void Edit(ShowEdit::Action action);
    void UpdateButtons();
    void OnSelected();

    Handlers handlers;
    std::vector<ShowItem> items;
    bool editing = true;
    unsigned selections = 0;  // selections told so far
    wxListCtrl* list = nullptr;
    wxTextCtrl* time = nullptr;
};

}  // namespace panelcast
