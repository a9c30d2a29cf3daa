#pragma once
// The slideshow package: where every file goes, how it is named and what its
// line in the index looks like. Every writer goes through these helpers so
// that the names stay the same everywhere; the files themselves go through a
// PackageWriter (package_writer.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace panelcast {

// The separator paths are made with, and all that may end a folder's name
// in a path: Windows takes the slash besides its own backslash.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kPathSeparators = "/";
#endif
// Whether path ends in a separator (a root folder does).
inline bool EndsInSeparator(std::string_view path) {
    return !path.empty() && kPathSeparators.find(path.back()) != std::string_view::npos;
}
inline constexpr const char* kOutputFolderName = "adv";
inline constexpr const char* kIndexFileName = "advertising.index";
inline constexpr const char* kSettingsFileName = "advTimeSetting.ini";
inline constexpr const char* kSettingsSection = "IntervalTime";
inline constexpr const char* kStillTimeKey = "StaticGifPlayTime";
inline constexpr const char* kStillTimeDefault = "3000";
inline constexpr const char* kLastFrameTimeKey = "DynamicGifLastPicPlayTime";
inline constexpr const char* kLastFrameTimeDefault = "1500";
inline constexpr int kTextPageShowTime = 6000;

// currentDir + "/adv": the output folder, as it is opened and created.
std::string OutputFolderOf(std::string_view currentDir);
// OutputFolderOf + "/": the output folder ending in a separator, which names
// of files in it are appended to.
std::string OutputDirOf(std::string_view currentDir);
// outputDir + "advertising.index".
std::string IndexPathOf(std::string_view outputDir);
// currentDir + "/advTimeSetting.ini".
std::string SettingsPathOf(std::string_view currentDir);
// The text after the last separator (the whole path when there is none).
std::string FileNameOf(std::string_view path);

// The names outputs take after their source, one rule for pictures and
// pages: the file name without its final extension, the part from its last
// dot when that is at most five characters, dot included ("notes.txt" and
// "notes.text" -> "notes", "README" -> "README", "v1.2.final" stays,
// "d.v2/photo" -> "photo"). A dot that begins the name begins a hidden
// file's name, not an extension (".profile", ".env" stay whole).
// PictureNameOf: the name of a still's DOB image and of an animation's
// frames ("clip.gif" -> "clip.dob", "clip-01.dob", ...).
std::string PictureNameOf(std::string_view path);
// PageNameOf: the name of a text's pages ("notes-01.txt", ...). It differs
// in one name only: ".txt" keeps the empty page name it always had.
std::string PageNameOf(std::string_view path);

// A number with at least two digits: 1 -> "01", 99 -> "99", 100 -> "100".
std::string TwoDigitNumber(unsigned number);

// The one rule for the numbered names of an animation's frames and a text's
// pages: stem + "-" + TwoDigitNumber(number) + extension ("anim-07.dob",
// "notes-12.txt"; extension may be empty).
std::string NumberedName(std::string_view stem, unsigned number, std::string_view extension);
struct NumberedParts {
    std::string stem;
    unsigned long number = 0;
};
// The inverse: the stem and number of a name that NumberedName forms with
// extension, from 1 on ("anim-07.dob" -> "anim", 7); none for any other name
// ("anim-7.dob", "anim-007.dob", "anim-00.dob", "anim.dob").
std::optional<NumberedParts> ParseNumberedName(std::string_view name, std::string_view extension);

// Capture names: the ".bmp" paths from which DOB image paths are derived.
std::string StillCaptureName(std::string_view outputDir, std::string_view baseName);
// frameIndex counts from 0; the name carries frameIndex + 1.
std::string FrameCaptureName(std::string_view outputDir, std::string_view baseName, unsigned frameIndex);
// The capture name with its final ".bmp" turned into ".dob". Only the end of
// the name changes, so a ".bmp" in a folder or base name stays as it is.
std::string DobPathOf(std::string_view captureName);

// Text pages: currentDir + "/adv/" + pageName + "-NN.txt".
std::string TextPagePath(std::string_view currentDir, std::string_view pageName, unsigned page);

// The index lines, one shape per kind of item.
std::string StillIndexLine(std::string_view name, std::string_view showTime);
std::string FrameIndexLine(std::string_view name, std::uint32_t frameShowTime);
std::string LastFrameIndexLine(std::string_view name, std::string_view showTime);
std::string TextPageIndexLine(std::string_view pageName, unsigned page);

}  // namespace panelcast
