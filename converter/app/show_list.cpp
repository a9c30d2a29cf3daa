/*
 * Builds the list panel and turns clicks, keys and calls into calls of the handlers; it asks for
 * edits but does not change its items itself. Fill replaces the items and the rows together, so
 * row k stands for items[k], and the selection code relies on that. A selection runs through
 * OnSelected, which fills the time field and tells chosen, while edits run through Edit, which
 * hands a ShowEdit to the dialog. UpdateButtons must follow every change of the items, the
 * selection or the editing flag.
 */
#include "converter/app/show_list.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

#include "converter/app/action_summary.h"
#include "converter/app/message_box.h"
#include "converter/app/preview_window.h"

namespace panelcast {

namespace {

// The first entry of an item drawn as the panel shows it, shrunk (never
// grown) to fit size and centred on the panel's black.
wxImage Thumbnail(const Show& show, const ShowEntry& entry, const wxSize& size) {
    // The last argument clears the image to black, so an entry that cannot be drawn still gives a
    // tile of the full size.
    wxImage thumbnail(size.x, size.y, true);
    GrayPicture picture;
    if (!DrawEntry(show, entry, DrawOptions{}, picture, nullptr) || picture.width <= 0 || picture.height <= 0)
        return thumbnail;
    wxImage image = PanelImage(picture);
    // The tighter side sets the scale, and 1.0 caps it. A 256 x 64 picture in a 48 x 24 tile gets
    // min(1, 0.1875, 0.375), so it becomes 48 x 12 and is pasted 6 pixels down. A side that would
    // round to 0 is kept at 1.
    const double scale = std::min({1.0, double(size.x) / picture.width, double(size.y) / picture.height});
    const int width = std::max(1, int(picture.width * scale)),
              height = std::max(1, int(picture.height * scale));
    if (scale < 1.0) image.Rescale(width, height, wxIMAGE_QUALITY_BOX_AVERAGE);
    thumbnail.Paste(image, (size.x - width) / 2, (size.y - height) / 2);
    return thumbnail;
}

}  // namespace

// The controls are children of this panel and the sizers are handed over by Add and SetSizer, so
// wxWidgets deletes them; list and time are plain pointers that own nothing.
ShowList::ShowList(wxWindow* parent, Handlers givenHandlers)
    : wxPanel(parent, kIdShowList), handlers(std::move(givenHandlers)) {
    SetName("Show list");
    auto* column = new wxBoxSizer(wxVERTICAL);
    list = new wxListCtrl(this, kIdShowItems, wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    list->SetName("Items of the show");
    list->AppendColumn("Item");
    list->AppendColumn("Name");
    list->AppendColumn("Length");
    list->AppendColumn("Time");
    column->Add(list, 1, wxEXPAND);

    const int gap = ConvertDialogToPixels(wxSize(2, 0)).x;
    auto* moves = new wxBoxSizer(wxHORIZONTAL);
    moves->Add(new wxButton(this, kIdItemUp, "&Up", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 1);
    moves->Add(new wxButton(this, kIdItemDown, "Do&wn", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 1,
               wxLEFT, gap);
    moves->Add(new wxButton(this, kIdItemRemove, "R&emove", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
               1, wxLEFT, gap);
    column->Add(moves, 0, wxEXPAND | wxTOP, gap);

    auto* times = new wxBoxSizer(wxHORIZONTAL);
    // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, and Enter could not
    // work as Set does below.
    time = new wxTextCtrl(this, kIdItemTime, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxTE_PROCESS_ENTER);
    // Room for nine digits; the height is the control's own.
    time->SetMinSize(wxSize(ConvertDialogToPixels(wxSize(36, 0)).x, -1));
    time->SetName("Display time in milliseconds");
    time->SetHint("ms");
    times->Add(time, 1, wxALIGN_CENTER_VERTICAL);
    times->Add(new wxButton(this, kIdItemSetTime, "&Set ms", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
               0, wxLEFT, gap);
    times->Add(new wxButton(this, kIdPlayShow, "&Play show", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT),
               0, wxLEFT, gap);
    column->Add(times, 0, wxEXPAND | wxTOP, gap);
    SetSizer(column);

    list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnSelected(); });
    // Deselecting only updates the buttons: the time field keeps its text and chosen is not told.
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
    // Delete in the list works Remove, as in a file manager's.
    list->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& event) {
        // Other keys are skipped on, so that the list's own handling, such as moving with the
        // arrows, still works.
        if (event.GetKeyCode() == WXK_DELETE)
            Remove();
        else
            event.Skip();
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveUp(); }, kIdItemUp);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveDown(); }, kIdItemDown);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Remove(); }, kIdItemRemove);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Edit(ShowEdit::Action::SetTime); }, kIdItemSetTime);
    time->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Edit(ShowEdit::Action::SetTime); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Play(); }, kIdPlayShow);
    UpdateButtons();
}

wxSize ShowList::ThumbnailSize() const { return ConvertDialogToPixels(wxSize(24, 12)); }

void ShowList::Fill(const panelcast::Show& show, std::vector<ShowItem> givenItems,
                    std::optional<std::size_t> select) {
    // The items are replaced before the rows, since selection events raised further down look them
    // up.
    items = std::move(givenItems);
    list->Freeze();
    list->DeleteAllItems();
    const wxSize size = ThumbnailSize();
    auto* thumbnails = new wxImageList(size.x, size.y, false, static_cast<int>(items.size()));
    std::size_t entry = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const ShowItem& item = items[k];
        // The show and the items are read from the same index together.
        const int image = entry < show.entries.size()
                              ? thumbnails->Add(wxBitmap(Thumbnail(show, show.entries[entry], size)))
                              : -1;
        // Keeps entry at the first entry of the next item: items of 1, 3 and 2 entries take their
        // thumbnails from entries 0, 1 and 4. If the show runs out of entries, the row gets -1, no
        // image.
        entry += item.entries.size();
        const long row = list->InsertItem(static_cast<long>(k), ItemKindName(item.kind), image);
        list->SetItem(row, 1, ToDisplayText(ItemName(item)));
        list->SetItem(row, 2, ItemLength(item));
        list->SetItem(row, 3, ItemTimeText(item));
    }
    // The list control takes ownership of the image list here and deletes it later; it must not be
    // deleted in this class.
    list->AssignImageList(thumbnails, wxIMAGE_LIST_SMALL);
    for (int c = 0; c < list->GetColumnCount(); ++c) list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
    list->Thaw();
    if (select && *select < items.size()) {
        list->SetItemState(static_cast<long>(*select), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list->EnsureVisible(static_cast<long>(*select));
    }
    // Needed where no selection event came, as with an empty show or a select that is absent or
    // out of range.
    UpdateButtons();
}

// Adds up the entries of the items before this one: with 1, 3 and 2 entries, item 2 begins at 4.
// An index past the end gives the total, 6.
std::size_t ShowList::FirstEntryOf(std::size_t item) const {
    std::size_t entry = 0;
    for (std::size_t k = 0; k < item && k < items.size(); ++k) entry += items[k].entries.size();
    return entry;
}

// The search starts before the first row and gives -1 when none is selected. The test against
// items lets callers index it with the result.
std::optional<std::size_t> ShowList::Selected() const {
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0 || static_cast<std::size_t>(row) >= items.size()) return std::nullopt;
    return static_cast<std::size_t>(row);
}

void ShowList::Select(std::size_t item) {
    if (item >= items.size()) return;
    // The event the selection sends tells chosen; where none comes (the
    // item was selected already), it is told here.
    const unsigned before = selections;
    list->SetItemState(static_cast<long>(item), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->EnsureVisible(static_cast<long>(item));
    // OnSelected raises the count, so an equal count means that no event ran. Calling it
    // regardless would tell chosen twice for one selection.
    if (selections == before) OnSelected();
}

void ShowList::OnSelected() {
    ++selections;
    UpdateButtons();
    const auto item = Selected();
    if (!item) return;
    // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
    // typing.
    time->ChangeValue(ItemTime(items[*item]));
    if (handlers.chosen) handlers.chosen(*item);
}

// Goes by way of the field because Edit reads the time from there. With nothing selected or
// editing off, the text changes but no edit is asked for.
void ShowList::SetTime(const std::string& milliseconds) {
    time->ChangeValue(wxString::FromUTF8(milliseconds));
    Edit(ShowEdit::Action::SetTime);
}

void ShowList::Play() {
    if (handlers.play) handlers.play();
}

void ShowList::Edit(ShowEdit::Action action) {
    const auto item = Selected();
    // Disabled buttons are not enough: the Delete key and the public methods also end here, so the
    // same conditions are tested again.
    if (!item || !editing || !handlers.edit) return;
    // The field's text goes along with every action. The list stays as it is until the dialog
    // calls Fill with the new items.
    handlers.edit(ShowEdit::Of(action, items, *item, time->GetValue().utf8_string()));
}

void ShowList::EnableEditing(bool on) {
    editing = on;
    UpdateButtons();
}

void ShowList::UpdateButtons() {
    const auto item = Selected();
    const bool chosen = editing && item.has_value();
    auto enable = [this](int id, bool on) {
        if (wxWindow* button = FindWindow(id)) button->Enable(on);
    };
    // The selection is read only when chosen holds, so an empty one is never dereferenced. Of
    // three items, the first has Up off and the last Down off, as 2 + 1 < 3 fails.
    enable(kIdItemUp, chosen && *item > 0);
    enable(kIdItemDown, chosen && *item + 1 < items.size());
    enable(kIdItemRemove, chosen);
    enable(kIdItemSetTime, chosen);
    time->Enable(chosen);
    // Playing changes nothing in the show, so it needs only items, not a selection or the editing
    // flag.
    enable(kIdPlayShow, !items.empty());
}

}  // namespace panelcast
