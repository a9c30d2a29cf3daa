/*
 * Builds the strings of the slideshow package: paths are joined from a folder and fixed or derived
 * names, output names are cut from source paths, and index lines combine a name with its show
 * time. The functions keep no state and touch no files. Numbered names for frames and pages come
 * from one builder, which the parser undoes, so a change to either must be matched in the other.
 * Names are turned into the local code page for index lines, not for paths.
 */
#include "converter/output/package.h"

#include "converter/output/ascii.h"
#include "converter/platform/charset.h"

namespace panelcast {
namespace {

// The name as the index writes it: in the local code page, as the device's
// original software wrote it. The writer refuses a name the code page
// cannot hold before any line of it is made (NameFitsCodePage).
std::string IndexName(std::string_view name) {
    // A name the code page cannot hold would pass through unchanged.
    return platform::NameInLocalCodePage(name).value_or(std::string(name));
}

// Adds up the lengths first so that the appends need no further allocation. The parts are views;
// temporaries passed in, such as a NumberedName result, live until the calling expression ends,
// after the copy is made.
std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    std::size_t size = 0;
    for (auto p : parts) size += p.size();
    out.reserve(size);
    for (auto p : parts) out.append(p);
    return out;
}

}  // namespace

std::string OutputFolderOf(std::string_view currentDir) {
    // The root folder ends in its separator already.
    const char separator[] = {kPathSeparator, '\0'};
    // "/work" gives "/work/adv", while the root "/" gives "/adv" rather than "//adv".
    return Concat({currentDir, EndsInSeparator(currentDir) ? "" : separator, kOutputFolderName});
}

std::string OutputDirOf(std::string_view currentDir) {
    const char separator[] = {kPathSeparator, '\0'};
    return Concat({OutputFolderOf(currentDir), separator});
}

std::string IndexPathOf(std::string_view outputDir) { return Concat({outputDir, kIndexFileName}); }

std::string SettingsPathOf(std::string_view currentDir) {
    const char separator[] = {kPathSeparator, '\0'};
    return Concat({currentDir, separator, kSettingsFileName});
}

std::string FileNameOf(std::string_view path) {
    const auto pos = path.find_last_of(kPathSeparators);
    // A path that ends in a separator gives an empty name.
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string PictureNameOf(std::string_view path) {
    std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    // The length counts the dot: "notes.text" has 10 - 5 = 5 and loses its ending, "v1.2.final"
    // has 10 - 4 = 6 and keeps it. A lone final dot counts as an ending too, so "a." becomes "a".
    if (dot == std::string::npos || dot == 0 || name.size() - dot > 5) return name;
    name.resize(dot);
    return name;
}

std::string PageNameOf(std::string_view path) {
    // With the empty name the pages become "-01.txt", "-02.txt"; PictureNameOf would have kept
    // ".txt" whole.
    if (EqualsNoCase(FileNameOf(path), ".txt")) return {};
    return PictureNameOf(path);
}

std::string TwoDigitNumber(unsigned number) {
    char buffer[16];
    // The precision pads with zeros to two digits and never cuts a longer number.
    std::snprintf(buffer, sizeof buffer, "%.2u", number);
    return buffer;
}

std::string NumberedName(std::string_view stem, unsigned number, std::string_view extension) {
    return Concat({stem, "-", TwoDigitNumber(number), extension});
}

std::optional<NumberedParts> ParseNumberedName(std::string_view name, std::string_view extension) {
    if (!name.ends_with(extension)) return std::nullopt;
    name.remove_suffix(extension.size());
    // The last dash separates the number, so a stem may hold dashes itself: "a-b-07.dob" gives
    // "a-b" and 7. An empty stem is accepted, as in "-01.txt".
    const auto dash = name.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view digits = name.substr(dash + 1);
    // At most nine digits: no count of frames or pages comes near, and the
    // number fits whatever it is read into.
    if (digits.size() < 2 || digits.size() > 9) return std::nullopt;
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // NumberedName pads to two digits at most, so "07" is its form but "007" is not. Letting both
    // through would give two names the same number.
    if (digits.size() > 2 && digits[0] == '0') return std::nullopt;
    NumberedParts parts{std::string(name.substr(0, dash)), std::stoul(std::string(digits))};
    if (parts.number == 0) return std::nullopt;
    return parts;
}

std::string StillCaptureName(std::string_view outputDir, std::string_view baseName) {
    return Concat({outputDir, baseName, ".bmp"});
}

std::string FrameCaptureName(std::string_view outputDir, std::string_view baseName, unsigned frameIndex) {
    return Concat({outputDir, NumberedName(baseName, frameIndex + 1, ".bmp")});
}

std::string DobPathOf(std::string_view captureName) {
    constexpr std::string_view bmp = ".bmp";
    std::string path(captureName);
    // The length is compared first because the unsigned subtraction would wrap for a shorter name.
    // The match is case-sensitive, and a name without this ending comes back unchanged.
    if (path.size() >= bmp.size() && path.compare(path.size() - bmp.size(), bmp.size(), bmp) == 0)
        path.replace(path.size() - bmp.size(), bmp.size(), ".dob");
    return path;
}

std::string TextPagePath(std::string_view currentDir, std::string_view pageName, unsigned page) {
    return Concat({OutputDirOf(currentDir), NumberedName(pageName, page, ".txt")});
}

// The empty line after the entry closes an item. Frame lines end in a single newline, so an
// animation's frames stay together until its last one, which takes this shape.
std::string StillIndexLine(std::string_view name, std::string_view showTime) {
    return Concat({IndexName(name), ",", showTime, "\n\n"});
}

std::string FrameIndexLine(std::string_view name, std::uint32_t frameShowTime) {
    return Concat({IndexName(name), ",", std::to_string(frameShowTime), "\n"});
}

std::string LastFrameIndexLine(std::string_view name, std::string_view showTime) {
    return StillIndexLine(name, showTime);
}

std::string TextPageIndexLine(std::string_view pageName, unsigned page) {
    // The number is added before the conversion, so the whole file name is converted: page 1 of
    // "notes" gives "notes-01.txt,6000" and one newline.
    return Concat({IndexName(NumberedName(pageName, page, ".txt")), ",", std::to_string(kTextPageShowTime), "\n"});
}

}  // namespace panelcast
