#pragma once
// What the main dialog asks of its user and of the desktop (the modal
// windows, the browser, the menu's pop-up), in one place the tests replace.
#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>

#include "converter/app/message_queue.h"

class wxMenu;
class wxWindow;

namespace panelcast {

// The tests put their own in place of the modal windows. An empty member
// takes the real one.
struct ConverterDialogSeams {
    // The open-file dialog: the chosen path, or nothing when cancelled.
    std::function<std::optional<std::string>(wxWindow* parent)> chooseFile;
    // A message box with OK, captioned with the program's name: its text
    // alone (for tests that only read what is said) ...
    std::function<void(wxWindow* parent, const wxString& text)> showMessage;
    // ... or the whole box: text, the details behind it and the icon's kind.
    // Without either, the real box: an icon for its kind, and every line
    // under its details when the text leaves some out.
    std::function<void(wxWindow* parent, const MessageBoxText& box)> showBox;
    // Opens a web page (the manual, a file URL) in the user's browser.
    std::function<void(const std::string& address)> openWebPage;
    // Shows the About box. Without one, the real box, which closing the
    // program ends.
    std::function<void(wxWindow* parent)> showAbout;
    // Pops up a menu at the mouse and runs the item chosen.
    std::function<void(wxWindow* parent, wxMenu& menu)> popUpMenu;
};

// Fills in the real one for chooseFile, showBox (from showMessage when only
// that is given) and openWebPage where they are empty.
void FillInRealSeams(ConverterDialogSeams& seams);

}  // namespace panelcast
