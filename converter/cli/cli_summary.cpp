/*
 * Counts what a run added by reading its index lines back, and words the counts as one line.
 * Images are gathered until an empty line closes their entry, while text pages count as they come.
 * Kinds with a count of 0 are not named.
 */
#include "converter/cli/cli_summary.h"

#include "converter/output/package.h"

namespace panelcast {
namespace {

std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string RunSummary(std::size_t inputs, std::string_view appendedIndex) {
    std::size_t pictures = 0, animations = 0, frames = 0, texts = 0, pages = 0;
    std::size_t images = 0;  // of the entry being read
    while (!appendedIndex.empty()) {
        const std::size_t end = appendedIndex.find('\n');
        const std::string_view line = appendedIndex.substr(0, end);
        appendedIndex.remove_prefix(end == std::string_view::npos ? appendedIndex.size() : end + 1);
        if (line.empty()) {
            // Four .dob lines and an empty line make one animation of 4 frames. A second empty
            // line adds nothing, as images is 0 again.
            if (images == 1) ++pictures;
            if (images > 1) ++animations, frames += images;
            images = 0;
            continue;
        }
        // Cutting at the last comma keeps commas within a name: "a,b.dob,1000" gives "a,b.dob".
        const std::string_view name = line.substr(0, line.rfind(','));
        if (name.ends_with(".dob")) {
            ++images;
        } else if (name.ends_with(".txt")) {
            ++pages;
            // Each text has just one first page, so these count the texts.
            if (name.ends_with("-01.txt")) ++texts;
        }
    }
    std::string line = Count(inputs, "input", "inputs") + " \u2192 " + kOutputFolderName + ": ";
    std::string parts;
    const auto part = [&parts](const std::string& text) { parts += (parts.empty() ? "" : ", ") + text; };
    if (pictures) part(Count(pictures, "picture", "pictures"));
    if (animations) part(Count(animations, "animation", "animations") + " (" + Count(frames, "frame", "frames") + ")");
    if (texts) part(Count(texts, "text", "texts") + " (" + Count(pages, "page", "pages") + ")");
    line += parts.empty() ? "nothing" : parts;
    // The comparison below also keeps the unsigned subtraction from wrapping.
    const std::size_t converted = pictures + animations + texts;
    if (converted < inputs) line += "; " + std::to_string(inputs - converted) + " left out";
    return line;
}

}  // namespace panelcast
