#include "converter/app/dialog_layout.h"

#include <wx/display.h>
#include <wx/window.h>

#include <algorithm>
#include <iterator>

#include "converter/app/converter_dialog.h"
#include "converter/app/show_list.h"

namespace panelcast {

namespace {

// The buttons below the preview, in their order, with their sizes and where
// they stand in a window of the first size (in dialog units).
struct ButtonPlace {
    int id;
    int x, y, width, height;
};
constexpr ButtonPlace kButtons[] = {
    {kIdOriginal, 20, 216, 48, 15}, {kIdAdd, 87, 216, 48, 15},    {kIdDeleteAll, 139, 216, 48, 15},
    {kIdConvert, 189, 216, 48, 15}, {kIdAbout, 241, 215, 50, 16}, {kIdOptions, 316, 216, 48, 15},
};
// The margin around everything, the top of the preview and the list, and
// the room between them and between them and the line below.
constexpr int kMargin = 20;
constexpr int kTop = 16;
constexpr int kGap = 8;
// The list's width in a window of the first size; a wider window gives it a
// third of its width.
constexpr int kShowListWidth = 168;

// The width of the buttons side by side with gap pixels around each.
int ButtonsWidth(const wxWindow& dialog, int gap) {
    int width = 0;
    for (const ButtonPlace& place : kButtons) width += dialog.ConvertDialogToPixels(wxSize(place.width, 0)).x;
    return width + gap * static_cast<int>(std::size(kButtons) + 1);
}

}  // namespace

DialogPlaces PlaceDialog(const wxWindow& dialog, const wxSize& client) {
    auto du = [&dialog](int x, int y) { return dialog.ConvertDialogToPixels(wxSize(x, y)); };
    DialogPlaces places;
    // The line and the buttons keep their distance from the bottom; the
    // preview and the list get the rest.
    const int lift = client.y - du(0, kDefaultHeight).y;
    const int margin = du(kMargin, 0).x;
    places.statusLine = wxRect(margin, du(0, 202).y + lift, std::max(1, client.x - 2 * margin), du(0, 9).y);
    const bool wide = client.x >= du(kDefaultWidth, 0).x;
    // Narrower than at first: the buttons close up, evenly, in their order.
    const int gap =
        wide ? 0
             : std::max(1, (client.x - ButtonsWidth(dialog, 0)) / static_cast<int>(std::size(kButtons) + 1));
    int left = gap;
    int buttonsTop = places.statusLine.y;
    for (const ButtonPlace& place : kButtons) {
        const wxSize size = du(place.width, place.height);
        int x = left;
        if (wide) {
            x = du(place.x, 0).x;
            // Options stays at the right edge, as far in as Original is.
            if (place.id == kIdOptions) x = client.x - margin - size.x;
        }
        places.buttons.emplace_back(place.id, wxRect(x, du(0, place.y).y + lift, size.x, size.y));
        buttonsTop = std::min(buttonsTop, places.buttons.back().second.y);
        left = x + size.x + gap;
    }

    // The list takes its width as long as the preview keeps its least.
    const int top = du(0, kTop).y;
    const int height = std::max(1, buttonsTop - du(0, kGap).y - top);
    const int between = du(kGap, 0).x;
    const int inside = client.x - 2 * margin - between;
    const int listWidth = std::max(
        du(kShowListLeastWidth, 0).x,
        std::min(std::max(du(kShowListWidth, 0).x, client.x / 3), inside - du(kPreviewLeastWidth, 0).x));
    places.showList = wxRect(client.x - margin - listWidth, top, listWidth, height);
    places.previewRoom = wxRect(margin, top, std::max(1, inside - listWidth), height);
    return places;
}

wxSize LeastClientSize(const wxWindow& dialog) {
    auto du = [&dialog](int x, int y) { return dialog.ConvertDialogToPixels(wxSize(x, y)); };
    const int buttons = ButtonsWidth(dialog, du(kNarrowGap, 0).x);
    const int parts = du(2 * kMargin + kGap + kPreviewLeastWidth + kShowListLeastWidth, 0).x;
    return wxSize(std::max(buttons, parts), du(0, kSmallestHeight).y);
}

wxSize OpeningClientSize(const wxWindow& dialog, const wxSize& stored) {
    wxSize wanted = stored.x > 0 && stored.y > 0
                        ? stored
                        : dialog.ConvertDialogToPixels(wxSize(kDefaultWidth, kDefaultHeight));
    // The frame around the client area is on screen too.
    const wxSize frame = dialog.GetSize() - dialog.GetClientSize();
    const int display = wxDisplay::GetFromWindow(&dialog);
    const wxRect area =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    wanted.x = std::min(wanted.x, area.width - frame.x);
    wanted.y = std::min(wanted.y, area.height - frame.y);
    return wanted.x > 0 && wanted.y > 0 ? wanted : dialog.GetClientSize();
}

}  // namespace panelcast
