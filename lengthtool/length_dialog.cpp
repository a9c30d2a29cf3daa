#include "lengthtool/length_dialog.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "lengthtool/about_dialog.h"
#include "lengthtool/ansi_length.h"
#include "lengthtool/app_icon.h"
#include "lengthtool/dialog_font.h"

namespace tallybox {
namespace {

constexpr int kSysCommandMask = 0xFFF0;

int ToInt(LengthDialog::Id id) { return static_cast<int>(id); }

// The window-menu item that opens the About box.
wxString AboutMenuText() { return wxString::FromUTF8("关于 Tallybox(&A)..."); }

}  // namespace

LengthDialog::LengthDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Tallybox", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDIALOG_NO_PARENT),
      icon(AppIcons())
{
    SetFont(DialogFont());
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    // Creation order is tab order: the OK button is the first tab stop and so
    // holds the focus when the dialog opens.
    okButton =
        new wxButton(this, ToInt(Id::Ok), wxString::FromUTF8("确定"), at(245, 209), size(50, 16));
    okButton->SetDefault();
    // No wxTE_PROCESS_ENTER: Enter belongs to the default button and
    // Ctrl+Enter starts a new line (see OnBodyKeyDown).
    bodyBox = new wxTextCtrl(this, ToInt(Id::BodyText), wxEmptyString, at(7, 19), size(309, 185),
                             wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP | wxVSCROLL,
                             wxTextValidator(wxFILTER_NONE, &bodyText));
    resultLine = new wxStaticText(this, ToInt(Id::ResultLine), wxEmptyString, at(7, 210),
                                  size(210, 12), wxALIGN_LEFT | wxST_NO_AUTORESIZE);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOkClicked(); }, ToInt(Id::Ok));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnSysCommand(event.GetId()); },
        ToInt(Id::AboutCommand));
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        // The framework fills the text box from bodyText (empty at first).
        event.Skip();
        // The framework would pick the text box; the first tab stop is OK.
        okButton->SetFocus();
    });
    Bind(wxEVT_CHAR_HOOK, &LengthDialog::OnCharHook, this);
    Bind(wxEVT_CONTEXT_MENU, &LengthDialog::OnContextMenu, this);
    bodyBox->Bind(wxEVT_KEY_DOWN, &LengthDialog::OnBodyKeyDown, this);

    // Only the cancel command ends the dialog: neither Esc nor the close box
    // may fall back to clicking OK, which the framework would otherwise do
    // for a dialog without a Cancel button.
    SetEscapeId(wxID_NONE);
    SetIcons(icon);
    SetClientSize(size(323, 232));
    Centre();
}

void LengthDialog::OnOkClicked()
{
    // A plain-text validator without a filter cannot refuse the text.
    TransferDataFromWindow();
    const std::optional<std::size_t> bytes = AnsiByteLength(bodyText.ToStdWstring());
    const std::string line = bytes ? LengthLine(*bytes) : UnknownCharsetLine(AnsiCharset());
    // The line is ASCII but for a charset name from the environment, which
    // need not be UTF-8.
    wxString text = wxString::FromUTF8(line);
    if (text.empty() && !line.empty())
        text = wxString::From8BitData(line.c_str());
    resultLine->SetLabelText(text);
}

void LengthDialog::OnSysCommand(int command)
{
    if ((command & kSysCommandMask) != ToInt(Id::AboutCommand))
        return;
    AboutDialog about(this);
    about.ShowModal();
}

std::unique_ptr<wxMenu> LengthDialog::CreateWindowMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ToInt(Id::AboutCommand), AboutMenuText());
    return menu;
}

void LengthDialog::ClickOk()
{
    wxCommandEvent click(wxEVT_BUTTON, okButton->GetId());
    click.SetEventObject(okButton);
    okButton->ProcessWindowEvent(click);
}

void LengthDialog::OnBodyKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.AltDown()) {
        event.Skip();
        return;
    }
    // The text box does not want Enter: it presses the default button, and
    // Ctrl+Enter is the way to a line break.
    if (event.ControlDown())
        bodyBox->WriteText("\n");
    else
        ClickOk();
}

void LengthDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        EndDialog(wxID_CANCEL);
        return;
    }
    event.Skip();
}

void LengthDialog::OnContextMenu(wxContextMenuEvent& event)
{
    // The text box keeps its own menu (cut, copy, paste); a right click
    // anywhere else in the dialog offers the About item.
    if (event.GetEventObject() == bodyBox) {
        event.Skip();
        return;
    }
    const std::unique_ptr<wxMenu> menu = CreateWindowMenu();
    PopupMenu(menu.get());
}

}  // namespace tallybox
