/*
 * Reads a package folder into a list of show entries, then measures and draws them one by one.
 * ReadShow comes first and keeps entries only from a package whose check finds no errors; it holds
 * names and times, not pictures. MeasureShow and DrawEntry open the files again, so a file changed
 * or removed in between is reported there. GifDelays stands apart and turns display times into
 * frame delays.
 */
#include "converter/show/show.h"

#include <algorithm>
#include <string_view>

#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/output/package_check.h"
#include "converter/output/show_edit.h"
#include "converter/output/text_pager.h"

namespace panelcast {
namespace {

// The largest DOB image (255 x 255) has 32515 bytes.
constexpr std::size_t kDobReadLimit = 1 << 20;

bool EndsWith(std::string_view text, std::string_view tail) {
    // The length is tested first: for a shorter text the subtraction would wrap and substr would
    // throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Reads digits up to the first other character: 1500ms gives 1500, and text without leading digits
// gives 0. The limit is tested after each digit, so the 64-bit value cannot overflow however long
// the text is.
std::uint32_t LeadingMilliseconds(std::string_view time) {
    std::uint64_t value = 0;
    for (char c : time) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(value);
}

bool ReadBytes(const std::string& path, std::size_t limit, std::string& bytes, std::string* error) {
    std::string why;
    if (ReadInput(path, 0, limit, bytes, &why) == InputFault::None) return true;
    if (error) *error = path + ": " + why;
    return false;
}

// A separator is added only where the folder lacks one; an empty folder leaves the name alone,
// relative to the current directory.
std::string PathOf(const Show& show, const ShowEntry& entry) {
    std::string path = show.folder;
    if (!path.empty() && path.back() != kPathSeparator) path += kPathSeparator;
    return path + entry.name;
}

}  // namespace

// Entries are gathered while CheckPackage runs, through the callback it is given. On false the
// show has no entries, and errors gains one line for each failure kept in the findings, plus one
// counting those left out.
bool ReadShow(const std::string& folder, Show& show, std::vector<std::string>* errors,
              std::size_t* errorCount) {
    show = {folder, {}};
    IndexEntry previous;
    bool faulty = false;
    const PackageCheck check = CheckPackage(folder, [&](const IndexEntry& played, const PackageCheck& sofar) {
        // A package with errors is not shown: its entries are not kept.
        if (faulty || !sofar.Sound()) {
            if (!faulty) show.entries = {};
            faulty = true;
            return;
        }
        ShowEntry entry;
        entry.name = played.name;
        entry.time = played.time;
        entry.milliseconds = LeadingMilliseconds(played.time);
        entry.picture = EndsWith(played.name, ".dob");
        // Compared with the entry before it, so previous may be replaced only after this line. The
        // first entry starts an item without a comparison.
        entry.startsItem = show.entries.empty() || StartsShowItem(previous, played);
        previous = played;
        show.entries.push_back(std::move(entry));
    });
    if (errorCount) *errorCount = check.Count(ProblemKind::Failure);
    if (check.Sound()) return true;
    // Emptied again here because an error may come to light after the last callback.
    show.entries = {};
    if (errors) {
        for (const auto& finding : check.findings)
            if (finding.severity == ProblemKind::Failure) errors->push_back(DescribeFinding(folder, finding));
        if (const std::size_t more = check.LeftOut(ProblemKind::Failure); more > 0)
            errors->push_back(folder + ": and " + std::to_string(more) +
                              (more == 1 ? " more error" : " more errors"));
    }
    return false;
}

// Rounds the running total, not each time, so errors do not add up. Three times of 14 ms end at
// 14, 28 and 42, due at 1, 3 and 4 hundredths, which gives delays of 1, 2 and 1; rounded singly
// they would be 1, 1 and 1. A very short time can get a delay of 0.
std::vector<std::uint32_t> GifDelays(const std::vector<std::uint32_t>& milliseconds) {
    std::vector<std::uint32_t> delays;
    delays.reserve(milliseconds.size());
    std::uint64_t total = 0, shown = 0;  // milliseconds so far; hundredths given so far
    for (const std::uint32_t ms : milliseconds) {
        total += ms;
        const std::uint64_t due = (total + 5) / 10;
        delays.push_back(static_cast<std::uint32_t>(due - shown));
        shown = due;
    }
    return delays;
}

// A text page has a fixed size in cells and is not opened. For an image the first two bytes, width
// and height, are enough, so measuring a long show stays cheap.
bool MeasureEntry(const Show& show, const ShowEntry& entry, const DrawOptions& options, int& width,
                  int& height, std::string* error) {
    if (!entry.picture) {
        width = kLineCells * options.cell;
        height = kPageLines * options.cell;
        return true;
    }
    std::string head;
    const std::string path = PathOf(show, entry);
    if (!ReadBytes(path, 2, head, error)) return false;
    if (head.size() < 2) {
        if (error) *error = path + ": " + DescribeDobFault(DobFault::TooShort, head.size(), 0, 0);
        return false;
    }
    // A char may be signed: without the cast a width of 200 would be read as -56.
    width = static_cast<std::uint8_t>(head[0]) * options.scale;
    height = static_cast<std::uint8_t>(head[1]) * options.scale;
    return true;
}

// The two maxima are taken separately, so the box may match no single entry: 100 x 50 and 60 x 80
// give 100 x 80. An empty show gives 0 x 0.
bool MeasureShow(const Show& show, const DrawOptions& options, int& width, int& height, std::string* error) {
    width = height = 0;
    for (const auto& entry : show.entries) {
        int w = 0, h = 0;
        if (!MeasureEntry(show, entry, options, w, h, error)) return false;
        width = std::max(width, w);
        height = std::max(height, h);
    }
    return true;
}

// Replaces picture only on success; after a failure it holds what it held before.
bool DrawEntry(const Show& show, const ShowEntry& entry, const DrawOptions& options, GrayPicture& picture,
               std::string* error) {
    const std::string path = PathOf(show, entry);
    if (!entry.picture) {
        std::u16string units;
        if (!ReadTextPage(path, units, error)) return false;
        picture = DrawTextPage(units, options.cell);
        return true;
    }
    std::string bytes;
    if (!ReadBytes(path, kDobReadLimit + 1, bytes, error)) return false;
    DobImage image;
    const DobFault fault = DecodeDob(bytes, image);
    if (fault != DobFault::None) {
        // The checker passed it, so the file changed since.
        const auto width = bytes.size() > 0 ? static_cast<std::uint8_t>(bytes[0]) : 0;
        // The file may now be shorter than its two-byte header; a missing byte counts as 0 in the
        // message instead of being read past the end.
        const auto height = bytes.size() > 1 ? static_cast<std::uint8_t>(bytes[1]) : 0;
        if (error) *error = path + ": " + DescribeDobFault(fault, bytes.size(), width, height);
        return false;
    }
    picture = ScaleDob(image, options.scale);
    return true;
}

}  // namespace panelcast
