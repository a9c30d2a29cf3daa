#pragma once
#include <memory>
#include <optional>

#include <wx/dialog.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

class wxButton;
class wxClipboardTextEvent;
class wxContextMenuEvent;
class wxKeyEvent;
class wxMenu;
class wxMouseEvent;
class wxStaticText;
class wxTextCtrl;

namespace tallybox {

// The name assistive technologies read for the text box, which they take
// for an editable text.
inline constexpr const char* kBodyAccessibleName = "XML body";

// The one window of Tallybox: a text box for the XML body, the OK button
// that measures it, and the result line.
//
// A paste that would make the body too long for the text box (see
// long_body.h) is kept by the dialog instead: the text box shows the body's
// start, read-only, a notice above it says so, and OK measures the whole
// body. Delete or Backspace drops such a body, and another paste replaces it.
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

    // The text of the text box at the last measurement (the whole of a long
    // body).
    const wxString& BodyText() const { return bodyText; }

    // Whether the text box shows only the start of a long body.
    bool ShowsPartOfTheBody() const { return longBody.has_value(); }

private:
    bool PasteLong(bool primary, long from, long to);
    void HoldLongBody(wxString body);
    void DropLongBody();
    void ShowResult(const wxString& text);
    void OnBodyPaste(wxClipboardTextEvent& event);
    void OnBodyMiddleDown(wxMouseEvent& event);
    void OnBodyKeyDown(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ClickOk();

    wxIconBundle icon;
    wxString bodyText;
    std::optional<wxString> longBody;  // the whole body while the box shows part
    wxButton* okButton = nullptr;
    wxTextCtrl* bodyBox = nullptr;
    wxStaticText* resultLine = nullptr;
    wxStaticText* partNotice = nullptr;  // shown with a long body
};

}  // namespace tallybox
