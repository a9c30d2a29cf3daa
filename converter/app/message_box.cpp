#include "converter/app/message_box.h"

#include <wx/app.h>
#include <wx/richmsgdlg.h>
#include <wx/thread.h>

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

void ShowMessageBox(wxWindow* parent, const MessageBoxText& shown) {
    long icon = wxICON_ERROR;
    if (shown.kind == MessageKind::Warning) icon = wxICON_WARNING;
    if (shown.kind == MessageKind::Information) icon = wxICON_INFORMATION;
    wxRichMessageDialog box(parent, wxString::FromUTF8(shown.text), wxTheApp->GetAppName(), wxOK | icon);
    if (!shown.details.empty()) box.ShowDetailedText(wxString::FromUTF8(shown.details));
    box.ShowModal();
}

void MessageBoxReporter::Report(const Problem& problem) {
    std::string line = DescribeProblem(problem);
    // A picture refused for its size goes in once it is fitted.
    if (problem.remedy == Remedy::Fit && wxThread::IsMain() && !fitOn())
        line += "; turn on \"Fit pictures to the panel\" under Options to fit it";
    messages.Post(ToDisplayText(line).utf8_string(), KindOf(problem.kind));
}

}  // namespace panelcast
