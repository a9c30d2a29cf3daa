#pragma once
#include <memory>

#include <wx/dialog.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

class wxButton;
class wxContextMenuEvent;
class wxKeyEvent;
class wxMenu;
class wxStaticText;
class wxTextCtrl;

namespace tallybox {

// The one window of Tallybox: a text box for the XML body, the OK button
// that measures it, and the result line.
class LengthDialog : public wxDialog {
public:
    enum class Id : int {
        Ok = 1,
        BodyText = 1002,
        ResultLine = 1003,
        AboutCommand = 16,  // the About item of the window's menu
    };

    // The program passes no parent.
    explicit LengthDialog(wxWindow* parent);

    // Takes the text box's text into bodyText and shows its length in bytes
    // of the ANSI code page on the result line. The dialog stays open.
    void OnOkClicked();

    // The window-menu command handler: opens the About box for the About
    // command (its low four bits are ignored, as a system command's are).
    void OnSysCommand(int command);

    // The menu a right click offers: the About item. The window system
    // shows no system menu of the program's own, so it lives here.
    std::unique_ptr<wxMenu> CreateWindowMenu() const;

    // The text of the text box at the last measurement.
    const wxString& BodyText() const { return bodyText; }

private:
    void OnBodyKeyDown(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ClickOk();

    wxIconBundle icon;
    wxString bodyText;
    wxButton* okButton = nullptr;
    wxTextCtrl* bodyBox = nullptr;
    wxStaticText* resultLine = nullptr;
};

}  // namespace tallybox
