#include "converter/app/action_summary.h"

#include "converter/output/package.h"

namespace panelcast {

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
    if (show.entries.size() >= first + 2) milliseconds += show.entries[show.entries.size() - 2].milliseconds;
    const std::uint64_t tenths = (milliseconds + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
    return text + " s";
}

}  // namespace

std::string SummarizeAction(const std::string& source, const Show& show, std::size_t first) {
    const std::string name = FileNameOf(source);
    if (first >= show.entries.size()) return name + ": nothing was added";
    const std::size_t count = show.entries.size() - first;
    const ShowEntry& entry = show.entries[first];
    if (!entry.picture) return name + " → " + std::to_string(count) + (count == 1 ? " page" : " pages");
    if (count > 1) return name + " → " + std::to_string(count) + " frames (" + AnimationLength(show, first) + ")";
    std::string line = name + " → " + entry.name;
    int width = 0, height = 0;
    if (MeasureEntry(show, entry, DrawOptions{}, width, height, nullptr))
        line += ", " + std::to_string(width) + " × " + std::to_string(height);
    return line;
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
        if (!DrawEntry(show, entry, options, frame.picture, nullptr)) return {};
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::size_t LastItemStart(const Show& show) {
    for (std::size_t k = show.entries.size(); k-- > 0;)
        if (show.entries[k].startsItem) return k;
    return show.entries.size();
}

}  // namespace panelcast
