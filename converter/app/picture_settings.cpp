/*
 * Keeps the picture options, the text options and the window size in one wxFileConfig file. Each
 * load opens the file afresh and turns its text into options; each save goes through SaveSettings,
 * which makes the folder, reads the file as it stands, lets a callback set its own keys and
 * flushes. Because the groups share the file, a save must start from the stored contents, or it
 * would drop the others' keys. The Read and Write functions work on the config they are given and
 * touch no disk themselves.
 */
#include "converter/app/picture_settings.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdlib>

namespace panelcast {

namespace {

// The leading slash makes each key absolute, so it is found whatever the config's current path is.
// Reader and writer share these constants; a renamed key leaves the value stored under the old one
// unread.
constexpr const char* kFitKey = "/Pictures/Fit";
constexpr const char* kGrayKey = "/Pictures/Gray";
constexpr const char* kDitherKey = "/Pictures/Dither";
constexpr const char* kInvertKey = "/Pictures/Invert";
constexpr const char* kFrameTimesKey = "/Pictures/FrameTimes";
constexpr const char* kWrapKey = "/Texts/Wrap";

wxString FromPath(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

// Only the local file is named and asked for, so no system-wide settings are mixed in.
// wxFileConfig cannot be copied; the returned temporary is built directly in the caller's
// variable.
wxFileConfig OpenAt(const std::string& path) {
    return wxFileConfig(wxEmptyString, wxEmptyString, FromPath(path), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

}  // namespace

std::string PictureSettingsPath() {
#ifdef _WIN32
    // Windows always sets APPDATA; were it missing, the settings would go
    // below the current folder rather than nowhere.
    const char* appData = std::getenv(kSettingsHomeVariable);
    const std::string folder = appData != nullptr ? appData : ".";
    return folder + "\\panelcast\\panelcast.conf";
#else
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    const char* xdg = std::getenv(kSettingsHomeVariable);
    std::string folder;
    // An empty value fails this test too and falls back to HOME: with HOME=/home/u the folder is
    // /home/u/.config.
    if (xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.config";
    }
    return folder + "/panelcast/panelcast.conf";
#endif
}

// Modes are stored by name, not number. A missing key is parsed like a stored one, from the
// default name given here, so a missing Gray reads as "mean".
PictureOptions ReadPictureOptions(const wxConfigBase& config) {
    PictureOptions options;
    options.fit = config.ReadBool(kFitKey, false);
    ParseGrayMode(config.Read(kGrayKey, "mean").utf8_string(), options.tone.gray);
    ParseDitherMode(config.Read(kDitherKey, "none").utf8_string(), options.tone.dither);
    options.tone.invert = config.ReadBool(kInvertKey, false);
    ParseFrameTimes(config.Read(kFrameTimesKey, "last").utf8_string(), options.frameTimes);
    return options;
}

void WritePictureOptions(wxConfigBase& config, const PictureOptions& options) {
    config.Write(kFitKey, options.fit);
    config.Write(kGrayKey, wxString(GrayModeName(options.tone.gray)));
    config.Write(kDitherKey, wxString(DitherModeName(options.tone.dither)));
    config.Write(kInvertKey, options.tone.invert);
    config.Write(kFrameTimesKey, wxString(FrameTimesName(options.frameTimes)));
}

PictureOptions LoadPictureSettings() {
    // A damaged file is read as far as it goes; wxWidgets would say so in a
    // log window of its own.
    wxLogNull quiet;
    // The temporary config lives until the full expression ends, so the reference passed on stays
    // valid while the options are read.
    return ReadPictureOptions(OpenAt(PictureSettingsPath()));
}

namespace {

// Writes what write puts into the settings file, creating its folder.
template <class Write>
bool SaveSettings(const Write& write) {
    wxLogNull quiet;
    const std::string path = PictureSettingsPath();
    const wxFileName file(FromPath(path));
    // The full flag also makes missing parents such as .config, and 0700 keeps new folders to the
    // user on Unix-like systems. On failure the callback is not run.
    if (!wxFileName::DirExists(file.GetPath()) && !wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL))
        return false;
    wxFileConfig config = OpenAt(path);
    write(config);
    // Until here the values are only in memory; the result of Flush tells the caller whether they
    // reached the file.
    return config.Flush();
}

}  // namespace

bool SavePictureSettings(const PictureOptions& options) {
    return SaveSettings([&](wxConfigBase& config) { WritePictureOptions(config, options); });
}

TextOptions ReadTextOptions(const wxConfigBase& config) {
    TextOptions options;
    ParseTextWrap(config.Read(kWrapKey, "cells").utf8_string(), options.wrap);
    return options;
}

void WriteTextOptions(wxConfigBase& config, const TextOptions& options) {
    config.Write(kWrapKey, wxString(TextWrapName(options.wrap)));
}

TextOptions LoadTextSettings() {
    wxLogNull quiet;
    return ReadTextOptions(OpenAt(PictureSettingsPath()));
}

bool SaveTextSettings(const TextOptions& options) {
    return SaveSettings([&](wxConfigBase& config) { WriteTextOptions(config, options); });
}

namespace {
constexpr const char* kWindowWidthKey = "/window/width";
constexpr const char* kWindowHeightKey = "/window/height";
// Larger than any screen: a number past it is no size a window had.
constexpr long kLargestSide = 32768;
}  // namespace

WindowSize LoadWindowSize() {
    wxLogNull quiet;
    const wxFileConfig config = OpenAt(PictureSettingsPath());
    const long width = config.ReadLong(kWindowWidthKey, 0);
    const long height = config.ReadLong(kWindowHeightKey, 0);
    // Checked as long, before the narrowing to int. One bad side discards both: a width of 800
    // with no stored height gives 0 x 0, while 32768 itself still passes.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return {};
    return {static_cast<int>(width), static_cast<int>(height)};
}

// Stores the size unchecked; the range is tested on loading, so a saved 0 x 0 reads back as none.
bool SaveWindowSize(const WindowSize& size) {
    return SaveSettings([&](wxConfigBase& config) {
        config.Write(kWindowWidthKey, static_cast<long>(size.width));
        config.Write(kWindowHeightKey, static_cast<long>(size.height));
    });
}

}  // namespace panelcast
