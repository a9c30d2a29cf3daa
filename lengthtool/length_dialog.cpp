#include "lengthtool/length_dialog.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "lengthtool/about_dialog.h"
#include "lengthtool/ansi_length.h"
#include "lengthtool/app_icon.h"
#include "lengthtool/dialog_font.h"
#include "lengthtool/long_body.h"

#include <algorithm>
#include <string_view>

namespace tallybox {
namespace {

constexpr int kSysCommandMask = 0xFFF0;

int ToInt(LengthDialog::Id id) { return static_cast<int>(id); }

// The window-menu item that opens the About box.
wxString AboutMenuText() { return wxString::FromUTF8("关于 Tallybox(&A)..."); }

// The characters of `text` without a copy (wxString holds wchar_t here).
std::wstring_view View(const wxString& text) { return {text.wc_str(), text.length()}; }

// The text on the clipboard, or on the primary selection (what a middle click
// pastes); none when it holds no text.
std::optional<wxString> ClipboardText(bool primary)
{
    wxTheClipboard->UsePrimarySelection(primary);
    std::optional<wxString> text;
    {
        wxClipboardLocker locker;
        wxTextDataObject data;
        if (!!locker && wxTheClipboard->GetData(data))
            text = data.GetText();
    }
    wxTheClipboard->UsePrimarySelection(false);
    return text;
}

// Gives `label` the text and a size that shows all of it: at least
// `designed`, at most `maxWidth` wide (a longer text wraps between words) and
// as tall as the text needs.
void ShowAll(wxStaticText* label, const wxString& text, wxSize designed, int maxWidth)
{
    label->SetLabelText(text);
    label->InvalidateBestSize();
    if (label->GetBestSize().x > maxWidth) {
        label->Wrap(maxWidth);
        label->InvalidateBestSize();
    }
    const wxSize best = label->GetBestSize();
    label->SetSize(std::max(designed.x, std::min(best.x, maxWidth)), std::max(designed.y, best.y));
}

}  // namespace

LengthDialog::LengthDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Tallybox", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDIALOG_NO_PARENT),
      icon(AppIcons())
{
    SetFont(DialogFont());
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    // Creation order is tab order: the OK button is the first tab stop, the
    // text box the second.
    okButton =
        new wxButton(this, ToInt(Id::Ok), wxString::FromUTF8("确定"), at(245, 209), size(50, 16));
    okButton->SetDefault();
    // No wxTE_PROCESS_ENTER: Enter belongs to the default button and
    // Ctrl+Enter starts a new line (see OnBodyKeyDown).
    bodyBox = new wxTextCtrl(this, ToInt(Id::BodyText), wxEmptyString, at(7, 19), size(309, 185),
                             wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP | wxVSCROLL,
                             wxTextValidator(wxFILTER_NONE, &bodyText));
    // What a screen reader says for the box: it has no label of its own.
    bodyBox->SetName(kBodyAccessibleName);
#ifdef __WXGTK__
    // The text view inside the box's scrolled window is what ATK reads.
    if (AtkObject* accessible = gtk_widget_get_accessible(bodyBox->GetConnectWidget())) {
        atk_object_set_name(accessible, kBodyAccessibleName);
        atk_object_set_role(accessible, ATK_ROLE_TEXT);
    }
#endif
    resultLine = new wxStaticText(this, ToInt(Id::ResultLine), wxEmptyString, at(7, 210),
                                  size(210, 12), wxALIGN_LEFT | wxST_NO_AUTORESIZE);
    // Above the text box, where there is room for two lines.
    partNotice = new wxStaticText(this, wxID_ANY, wxEmptyString, at(7, 2), size(309, 16),
                                  wxALIGN_LEFT | wxST_NO_AUTORESIZE);
    partNotice->Hide();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOkClicked(); }, ToInt(Id::Ok));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnSysCommand(event.GetId()); },
        ToInt(Id::AboutCommand));
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        // The framework fills the text box from bodyText (empty at first).
        event.Skip();
        // The text box has the focus, so that a paste needs no click first.
        bodyBox->SetFocus();
    });
    Bind(wxEVT_CHAR_HOOK, &LengthDialog::OnCharHook, this);
    Bind(wxEVT_CONTEXT_MENU, &LengthDialog::OnContextMenu, this);
    bodyBox->Bind(wxEVT_KEY_DOWN, &LengthDialog::OnBodyKeyDown, this);
    bodyBox->Bind(wxEVT_TEXT_PASTE, &LengthDialog::OnBodyPaste, this);
    bodyBox->Bind(wxEVT_MIDDLE_DOWN, &LengthDialog::OnBodyMiddleDown, this);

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
    if (longBody)
        bodyText = *longBody;
    else
        TransferDataFromWindow();  // a validator without a filter refuses nothing
    const std::optional<std::size_t> bytes = AnsiByteLength(View(bodyText));
    const std::string line = bytes ? LengthLine(*bytes) : UnknownCharsetLine(AnsiCharset());
    // The line is ASCII but for a charset name from the environment, which
    // need not be UTF-8.
    wxString text = wxString::FromUTF8(line);
    if (text.empty() && !line.empty())
        text = wxString::From8BitData(line.c_str());
    ShowResult(text);
}

void LengthDialog::ShowResult(const wxString& text)
{
    // The line may take the room up to the OK button, and more lines where
    // even that is too narrow; the window grows if they reach its bottom.
    const int gap = ConvertDialogToPixels(wxSize(4, 4)).x;
    const int maxWidth = okButton->GetPosition().x - gap - resultLine->GetPosition().x;
    ShowAll(resultLine, text, ConvertDialogToPixels(wxSize(210, 12)), maxWidth);
    const int bottom = resultLine->GetRect().GetBottom() + 1 + gap;
    if (bottom > GetClientSize().y)
        SetClientSize(GetClientSize().x, bottom);
}

bool LengthDialog::PasteLong(bool primary, long from, long to)
{
    const std::optional<wxString> pasted = ClipboardText(primary);
    if (!pasted)
        return longBody.has_value();  // nothing to paste; a long body stays
    // The body as the text box would hold it after the paste; a long body
    // cannot be edited in part, so a paste replaces it whole.
    wxString body = *pasted;
    if (!longBody) {
        const wxString value = bodyBox->GetValue();
        body = value.Left(from) + *pasted + value.Mid(to);
    }
    if (!FitsTextBox(View(body))) {
        HoldLongBody(std::move(body));
        return true;
    }
    if (!longBody)
        return false;  // an ordinary paste, which the text box does itself
    DropLongBody();
    bodyBox->ChangeValue(body);
    bodyBox->SetInsertionPointEnd();
    return true;
}

void LengthDialog::HoldLongBody(wxString body)
{
    longBody = std::move(body);
    bodyBox->ChangeValue(wxString(ShownPart(View(*longBody))));
    bodyBox->SetEditable(false);
    bodyBox->SetInsertionPoint(0);
    const wxString notice = wxString::Format(
        "The box shows the start of this body of %zu characters; OK measures all of it. "
        "Delete clears it, a paste replaces it.",
        longBody->length());
    ShowAll(partNotice, notice, ConvertDialogToPixels(wxSize(309, 16)),
            ConvertDialogToPixels(wxSize(309, 16)).x);
    partNotice->Show();
}

void LengthDialog::DropLongBody()
{
    longBody.reset();
    bodyBox->ChangeValue(wxEmptyString);
    bodyBox->SetEditable(true);
    partNotice->Hide();
}

void LengthDialog::OnBodyPaste(wxClipboardTextEvent& event)
{
    // Ctrl+V, Shift+Insert and the text box's own menu.
    long from = 0;
    long to = 0;
    bodyBox->GetSelection(&from, &to);
    if (!PasteLong(false, from, to))
        event.Skip();
}

void LengthDialog::OnBodyMiddleDown(wxMouseEvent& event)
{
    // A middle click pastes the primary selection where it is clicked.
    long at = 0;
    if (bodyBox->HitTest(event.GetPosition(), &at) == wxTE_HT_UNKNOWN)
        at = bodyBox->GetLastPosition();
    if (!PasteLong(true, at, at))
        event.Skip();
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
    if (longBody && (key == WXK_DELETE || key == WXK_NUMPAD_DELETE || key == WXK_BACK)) {
        DropLongBody();
        return;
    }
#ifdef _WIN32
    // Windows' read-only text box takes no paste at all, so the one over a
    // long body (which the box shows read-only) is made here.
    const int modifiers = event.GetModifiers();
    if (longBody && ((key == 'V' && modifiers == wxMOD_CONTROL) ||
                     (key == WXK_INSERT && modifiers == wxMOD_SHIFT))) {
        PasteLong(false, 0, 0);
        return;
    }
#endif
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.AltDown()) {
        event.Skip();
        return;
    }
    // The text box does not want Enter: it presses the default button, and
    // Ctrl+Enter is the way to a line break.
    if (!event.ControlDown())
        ClickOk();
    else if (!longBody)  // no line break into the part of a long body shown
        bodyBox->WriteText("\n");
}

void LengthDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        EndDialog(wxID_CANCEL);
        return;
    }
#ifdef _WIN32
    // Windows' dialog takes Ctrl+Enter for itself before the text box sees
    // it: the line break is made here.
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_CONTROL &&
        FindFocus() == bodyBox) {
        if (!longBody)
            bodyBox->WriteText("\n");
        return;
    }
#endif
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
