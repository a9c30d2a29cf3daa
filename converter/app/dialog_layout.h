#pragma once
// Where the main dialog's parts stand for the size its window has: the
// preview's room at the top left, the show list beside it, and the line and
// the buttons at the bottom in their order. Sizes are in dialog units, so
// the layout follows the font; the dialog only places what this gives.
#include <wx/gdicmn.h>

#include <utility>
#include <vector>

class wxWindow;

namespace panelcast {

// The window's first client size, in dialog units, and the least height it
// may be made (the width is the buttons').
inline constexpr int kDefaultWidth = 384;
inline constexpr int kDefaultHeight = 250;
inline constexpr int kSmallestHeight = 160;
// The least room between two buttons of the narrowest window.
inline constexpr int kNarrowGap = 2;
// The least width the show list leaves the preview, in dialog units.
inline constexpr int kPreviewLeastWidth = 120;

struct DialogPlaces {
    wxRect previewRoom;  // the most the preview may take; it stands at its top left
    wxRect showList;
    wxRect statusLine;
    std::vector<std::pair<int, wxRect>> buttons;  // id and place, from left to right
};

// The places for a client area of size client; dialog converts the units.
DialogPlaces PlaceDialog(const wxWindow& dialog, const wxSize& client);
// The smallest client area that keeps every button on screen in its order
// and the preview and the list at their least.
wxSize LeastClientSize(const wxWindow& dialog);
// The client size to open at: stored (or the first size when none is
// stored), no larger than the screen dialog is on leaves room for.
wxSize OpeningClientSize(const wxWindow& dialog, const wxSize& stored);

}  // namespace panelcast
