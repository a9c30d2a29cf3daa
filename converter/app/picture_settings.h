#pragma once
// The picture and text options of the window, kept between runs in the user's
// configuration folder: $XDG_CONFIG_HOME/panelcast/panelcast.conf
// (~/.config when XDG_CONFIG_HOME is not set); on Windows
// %APPDATA%\panelcast\panelcast.conf.
#include <wx/string.h>

#include <string>

#include "converter/output/text_options.h"
#include "converter/picture/picture_options.h"

class wxConfigBase;

namespace panelcast {

// The variable that names the folder the settings folder is in.
#ifdef _WIN32
inline constexpr const char* kSettingsHomeVariable = "APPDATA";
#else
inline constexpr const char* kSettingsHomeVariable = "XDG_CONFIG_HOME";
#endif

// Where the settings live; the folder need not exist.
std::string PictureSettingsPath();

// The stored options; the plain conversion where nothing (or nothing
// sensible) is stored.
PictureOptions ReadPictureOptions(const wxConfigBase& config);
void WritePictureOptions(wxConfigBase& config, const PictureOptions& options);

// Read from and written to PictureSettingsPath. Saving creates the folder;
// false when the file cannot be written.
PictureOptions LoadPictureSettings();
bool SavePictureSettings(const PictureOptions& options);

// The text options, kept in the same file.
TextOptions ReadTextOptions(const wxConfigBase& config);
void WriteTextOptions(wxConfigBase& config, const TextOptions& options);
TextOptions LoadTextSettings();
bool SaveTextSettings(const TextOptions& options);

// The main window's client size in pixels, kept in the same file; none
// (0 x 0) when nothing sensible is stored.
struct WindowSize {
    int width = 0;
    int height = 0;
};
WindowSize LoadWindowSize();
bool SaveWindowSize(const WindowSize& size);

}  // namespace panelcast
