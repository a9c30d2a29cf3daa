#include "converter/app/message_box.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/collpane.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

#include <algorithm>

namespace panelcast {

MessageKind KindOf(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::Failure: return MessageKind::Error;
        case ProblemKind::Warning: return MessageKind::Warning;
        case ProblemKind::Notice: return MessageKind::Information;
    }
    return MessageKind::Error;
}

wxString ToDisplayText(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes);
    if (text.empty() && !bytes.empty()) text = wxString(bytes.c_str(), wxConvISO8859_1);
    return text;
}

namespace {

wxArtID ArtOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error: return wxART_ERROR;
        case MessageKind::Warning: return wxART_WARNING;
        case MessageKind::Information: return wxART_INFORMATION;
    }
    return wxART_ERROR;
}

// About 70 characters of the dialog font: a line that can be read in one go.
constexpr int kReadableWidthDu = 280;
// The details show this many lines before they scroll.
constexpr int kDetailsHeightDu = 100;

}  // namespace

MessageBoxWindow::MessageBoxWindow(wxWindow* parent, const MessageBoxText& shown)
    : wxDialog(parent, wxID_ANY, wxTheApp->GetAppName(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      box(shown) {
    const int display = wxDisplay::GetFromWindow(parent ? parent : this);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // Readable, and never wider than two thirds of the screen.
    wrapWidth = std::min(ConvertDialogToPixels(wxSize(kReadableWidthDu, 0)).x, screen.width * 2 / 3);
    const int margin = ConvertDialogToPixels(wxSize(7, 0)).x;

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(ArtOf(box.kind), wxART_MESSAGE_BOX)), 0,
             wxALL, margin);
    auto* text = new wxStaticText(this, wxID_ANY, ToDisplayText(box.text));
    text->Wrap(wrapWidth);
    row->Add(text, 1, wxTOP | wxRIGHT | wxBOTTOM, margin);
    column->Add(row, 0, wxEXPAND);
    if (!box.details.empty()) {
        auto* pane = new wxCollapsiblePane(this, wxID_ANY, "&Details");
        // A fixed height: three hundred lines scroll instead of pushing OK
        // off the screen.
        auto* lines = new wxTextCtrl(pane->GetPane(), wxID_ANY, ToDisplayText(box.details), wxDefaultPosition,
                                     wxSize(wrapWidth, std::min(ConvertDialogToPixels(wxSize(0, kDetailsHeightDu)).y,
                                                                screen.height / 3)),
                                     wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
        auto* paneSizer = new wxBoxSizer(wxVERTICAL);
        paneSizer->Add(lines, 1, wxEXPAND);
        pane->GetPane()->SetSizer(paneSizer);
        pane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent&) { Fit(); });
        column->Add(pane, 1, wxEXPAND | wxLEFT | wxRIGHT, margin);
    }
    column->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, margin);
    SetSizerAndFit(column);
    // Over the window it is about, or over the middle of the screen.
    CentreOnParent();
}

void ShowMessageBox(wxWindow* parent, const MessageBoxText& shown) {
    MessageBoxWindow box(parent, shown);
    box.ShowModal();
}

void MessageBoxReporter::Report(const Problem& problem) {
    std::string line = DescribeProblem(problem);
    // A picture refused for its size goes in once it is fitted.
    if (problem.remedy == Remedy::Fit && wxThread::IsMain() && !fitOn())
        line += "; turn on \"Fit pictures to the panel\" under Options to fit it";
    // The window's words for the way out, not the command line's.
    if (problem.remedy == Remedy::GrayFromLuminance)
        line += "; \"Gray from luminance\" under Options keeps them apart";
    messages.Post(ToDisplayText(line).utf8_string(), KindOf(problem.kind));
}

}  // namespace panelcast
