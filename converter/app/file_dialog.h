#pragma once
// The open-file dialog of Add, and paths as the window takes them from the
// user and shows them back.
#include <wx/string.h>

#include <memory>
#include <optional>
#include <string>

class wxFileDialog;
class wxWindow;

namespace panelcast {

// The filter of the open-file dialog: every picture and text the program
// reads (selected when the dialog opens), then BMP, GIF, TXT and all files.
wxString OpenFileFilter();
// The open-file dialog of Add, titled "Select Picture", starting at "Gifpic".
std::unique_ptr<wxFileDialog> NewOpenFileDialog(wxWindow* parent);
// Shows that dialog: the chosen path, or nothing when it was cancelled.
std::optional<std::string> ChooseFileWithDialog(wxWindow* parent);

// Paths are the bytes of the file-name encoding on POSIX, and UTF-8 on
// Windows, where the platform layer widens them for the system.
std::string PathOfText(const wxString& text);
wxString TextOfPath(const std::string& path);

}  // namespace panelcast
