#pragma once
// What the last action of the window added to the package, read back from
// the package as the panel plays it: the line under the preview and the
// pictures the preview shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/output/show_edit.h"
#include "converter/show/gray_picture.h"
#include "converter/show/show.h"

namespace panelcast {

// The package in folder as the panel plays it; no entries when there is
// none or it does not read.
Show ReadPackage(const std::string& folder);

// The line for source, whose items are show's entries from first on:
// "sunrise.jpg → sunrise.dob, 255 × 191", "notes.txt → 3 pages",
// "anim.gif → 12 frames (6 s)", "clip.mp4 → 42 frames (21 s)"; "notes.txt:
// nothing was added" when there are none.
std::string SummarizeAction(const std::string& source, const Show& show, std::size_t first);

// How the show list's items read in its columns: "2 pages", "12 frames",
// "" for a still; "3000 ms", "1500 ms last" (an animation's last frame),
// "6000 ms each" (a text's pages).
std::string ItemLength(const ShowItem& item);
std::string ItemTimeText(const ShowItem& item);
// The line for an edit of the show list made on before (the items it was
// made on) giving after: "removed clip (12 frames)", "notes moved up to 1
// of 4", "photo: 2500 ms".
std::string SummarizeShowEdit(const ShowEdit& edit, const std::vector<ShowItem>& before,
                              const std::vector<ShowItem>& after);
// The line for Play show: "playing the show: 4 items, 21 s", the sum of
// the index's display times, and "(the first 300 of 9000 entries)" when
// only played of them play.
std::string SummarizeShow(const Show& show, std::size_t items, std::size_t played);

// One picture of the preview and how long the panel shows it.
struct PanelFrame {
    GrayPicture picture;
    std::uint32_t milliseconds = 0;
};

// What the panel shows of the entries from first on: every frame of an
// animation, a still, or the first page of a text; drawn at scale 1 and text
// cells of cell pixels. Nothing when an entry cannot be drawn.
std::vector<PanelFrame> DrawAddedEntries(const Show& show, std::size_t first, int cell = kDefaultCell);

// Every one of count entries from first on (fewer when the show ends
// before), each page of a text too, drawn as DrawAddedEntries draws them:
// an item of the show list, or the whole show as it plays.
std::vector<PanelFrame> DrawEntries(const Show& show, std::size_t first, std::size_t count,
                                    int cell = kDefaultCell);

// The items of show, as the show list lists them and its edits name them:
// the entries grouped where they start an item (their lines are not known).
std::vector<ShowItem> ItemsOf(const Show& show);

// How many of count entries from first on the preview plays at once: as
// many as fit in budget bytes of pixels drawn (at least one), so that a
// show of many thousand pictures does not take the memory.
inline constexpr std::size_t kPlayBudget = 64u << 20;
std::size_t EntriesWithin(const Show& show, std::size_t first, std::size_t count,
                          std::size_t budget = kPlayBudget);

// Where the package's last item begins (its first page or frame): what the
// preview shows once an action is done. show.entries.size() when it has none.
std::size_t LastItemStart(const Show& show);

}  // namespace panelcast
