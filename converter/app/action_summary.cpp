/*
 * Turns a show, the ordered entries of a folder, into one-line descriptions of actions, edits and
 * playback, and into drawn frames. ReadPackage supplies the show, and ItemsOf groups its entries
 * into the items that the edit summary works on. Functions that take first look at the entries
 * from that index on, so the entry count from before an action selects what the action added. No
 * state is kept between calls, and a failed read, measurement or drawing shows only in the result:
 * an empty show, a missing size, a smaller count or no frames.
 */
#include "converter/app/action_summary.h"

#include "converter/output/package.h"

namespace panelcast {

// A failed read gives a show with the folder set and no entries, dropping whatever was filled in
// before the failure. The caller can't tell this from an empty show.
Show ReadPackage(const std::string& folder) {
    Show show;
    if (!ReadShow(folder, show, nullptr)) show = {folder, {}};
    return show;
}

namespace {

// How long the animation whose frames start at first lasts: its frames'
// times, the last one counted as long as the one before it (the panel holds
// it for the settings' time, whatever the animation's own), so a clip's
// frames add up to the clip's length. In seconds, to a tenth.
std::string AnimationLength(const Show& show, std::size_t first) {
    std::uint64_t milliseconds = 0;
    for (std::size_t k = first; k + 1 < show.entries.size(); ++k) milliseconds += show.entries[k].milliseconds;
    // With at least two entries from first on, the entry before the last is also at or after
    // first, so the time counted twice is never that of an earlier item.
    if (show.entries.size() >= first + 2) milliseconds += show.entries[show.entries.size() - 2].milliseconds;
    // Rounds to the nearest tenth: 1250 ms gives 13 tenths and "1.3 s", while 1960 ms gives 20 and
    // "2 s", without a decimal.
    const std::uint64_t tenths = (milliseconds + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + " s";
}

}  // namespace

// Treats everything from first on as one item whose first entry decides the wording, so first must
// not point before the added entries.
std::string SummarizeAction(const std::string& source, const Show& show, std::size_t first) {
    const std::string name = FileNameOf(source);
    if (first >= show.entries.size()) return name + ": nothing was added";
    const std::size_t count = show.entries.size() - first;
    const ShowEntry& entry = show.entries[first];
    if (!entry.picture) return name + " → " + std::to_string(count) + (count == 1 ? " page" : " pages");
    if (count > 1) return name + " → " + std::to_string(count) + " frames (" + AnimationLength(show, first) + ")";
    std::string line = name + " → " + entry.name;
    int width = 0, height = 0;
    // A picture that can't be measured still gets its line, only without the size.
    if (MeasureEntry(show, entry, DrawOptions{}, width, height, nullptr))
        line += ", " + std::to_string(width) + " × " + std::to_string(height);
    return line;
}

// Empty for a still; SummarizeShowEdit relies on that to leave out the brackets.
std::string ItemLength(const ShowItem& item) {
    const std::size_t count = item.entries.size();
    switch (item.kind) {
        case ShowItemKind::Still:
            return "";
        case ShowItemKind::Animation:
            return std::to_string(count) + " frames";
        case ShowItemKind::Text:
            return std::to_string(count) + (count == 1 ? " page" : " pages");
    }
    return "";
}

std::string ItemTimeText(const ShowItem& item) {
    const std::string time = ItemTime(item) + " ms";
    switch (item.kind) {
        case ShowItemKind::Still:
            return time;
        case ShowItemKind::Animation:
            return time + " last";
        case ShowItemKind::Text:
            return time + " each";
    }
    return time;
}

// The item's index refers to before, the only list that still holds a removed item; after supplies
// the new time and the total.
std::string SummarizeShowEdit(const ShowEdit& edit, const std::vector<ShowItem>& before,
                              const std::vector<ShowItem>& after) {
    if (edit.item >= before.size()) return {};
    const ShowItem& item = before[edit.item];
    const std::string name = ItemName(item);
    switch (edit.action) {
        case ShowEdit::Action::Remove: {
            const std::string length = ItemLength(item);
            return "removed " + name + (length.empty() ? std::string() : " (" + length + ")");
        }
        case ShowEdit::Action::MoveUp:
        case ShowEdit::Action::MoveDown: {
            // The place is counted from 1. Index 2, the third item, becomes "2" when moved up and
            // "4" when moved down.
            const std::size_t place = edit.action == ShowEdit::Action::MoveUp ? edit.item : edit.item + 2;
            return name + " moved " + (edit.action == ShowEdit::Action::MoveUp ? "up" : "down") + " to " +
                   std::to_string(place) + " of " + std::to_string(after.size());
        }
        case ShowEdit::Action::SetTime:
            return edit.item < after.size() ? name + ": " + ItemTimeText(after[edit.item]) : name;
    }
    return {};
}

std::string SummarizeShow(const Show& show, std::size_t items, std::size_t played) {
    std::uint64_t milliseconds = 0;
    // Sums the whole show, even when played covers only part of it.
    for (const ShowEntry& entry : show.entries) milliseconds += entry.milliseconds;
    std::string line = "playing the show: " + std::to_string(items) + (items == 1 ? " item, " : " items, ") +
                       std::to_string((milliseconds + 500) / 1000) + " s";
    if (played < show.entries.size())
        line += " (the first " + std::to_string(played) + " of " + std::to_string(show.entries.size()) +
                " entries)";
    return line;
}

std::vector<ShowItem> ItemsOf(const Show& show) {
    std::vector<ShowItem> items;
    for (const ShowEntry& entry : show.entries) {
        // The empty check gives a first entry without startsItem an item of its own, so
        // items.back() below is valid.
        if (entry.startsItem || items.empty()) {
            items.emplace_back();
            items.back().kind = entry.picture ? ShowItemKind::Still : ShowItemKind::Text;
        }
        ShowItem& item = items.back();
        item.entries.push_back({0, entry.name, entry.time});
        // A picture item starts as a still and becomes an animation with its second entry; a text
        // stays a text.
        if (item.kind == ShowItemKind::Still && item.entries.size() > 1) item.kind = ShowItemKind::Animation;
    }
    return items;
}

// Counts how many entries from first on fit the budget in bytes, stopping at one that can't be
// measured. With a budget of 400000, pictures measuring 255 × 255 take 195075 each, so two fit.
std::size_t EntriesWithin(const Show& show, std::size_t first, std::size_t count, std::size_t budget) {
    std::size_t taken = 0, bytes = 0;
    for (std::size_t k = first; k < show.entries.size() && taken < count; ++k, ++taken) {
        int width = 0, height = 0;
        if (!MeasureEntry(show, show.entries[k], DrawOptions{}, width, height, nullptr)) break;
        // Drawn in RGB for the preview.
        bytes += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
        // The first entry is taken even if it alone exceeds the budget.
        if (bytes > budget && taken > 0) break;
    }
    return taken;
}

std::vector<PanelFrame> DrawAddedEntries(const Show& show, std::size_t first, int cell) {
    std::vector<PanelFrame> frames;
    DrawOptions options;
    options.cell = cell;
    for (std::size_t k = first; k < show.entries.size(); ++k) {
        const ShowEntry& entry = show.entries[k];
        // A text shows its first page; the pages after it are its own.
        if (!entry.picture && !frames.empty()) break;
        PanelFrame frame;
        frame.milliseconds = entry.milliseconds;
        // One failed drawing discards the frames already made, so the result is never cut short by
        // an error.
        if (!DrawEntry(show, entry, options, frame.picture, nullptr)) return {};
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<PanelFrame> DrawEntries(const Show& show, std::size_t first, std::size_t count, int cell) {
    std::vector<PanelFrame> frames;
    DrawOptions options;
    options.cell = cell;
    // Comparing k - first with count, not k with first + count, can't overflow for a very large
    // count.
    for (std::size_t k = first; k < show.entries.size() && k - first < count; ++k) {
        PanelFrame frame;
        frame.milliseconds = show.entries[k].milliseconds;
        if (!DrawEntry(show, show.entries[k], options, frame.picture, nullptr)) return {};
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Searches from the end; if no entry starts an item, the result is the entry count, which
// SummarizeAction reads as nothing added.
std::size_t LastItemStart(const Show& show) {
    for (std::size_t k = show.entries.size(); k-- > 0;)
        if (show.entries[k].startsItem) return k;
    return show.entries.size();
}

}  // namespace panelcast
