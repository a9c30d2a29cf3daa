#include "converter/app/converter_dialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/iconbndl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "converter/app/about_dialog.h"
#include "converter/app/preview_window.h"
#include "converter/app/resources/panelcast16.xpm"
#include "converter/app/resources/panelcast32.xpm"

namespace panelcast {

wxString OpenFileFilter() {
#ifdef __WXGTK__
    // GTK matches patterns case-sensitively; these match any case.
    return "BMP Files(*.bmp)|*.[bB][mM][pP]|GIF Files(*.gif)|*.[gG][iI][fF]|"
           "TXT Files(*.txt)|*.[tT][xX][tT]|All Files (*.*)|*";
#else
    return "BMP Files(*.bmp)|*.BMP|GIF Files(*.gif)|*.GIF|TXT Files(*.txt)|*.TXT|All Files (*.*)|*.*";
#endif
}

std::unique_ptr<wxFileDialog> NewOpenFileDialog(wxWindow* parent) {
    auto dialog = std::make_unique<wxFileDialog>(parent, "Select Picture", wxEmptyString, "Gifpic",
                                                 OpenFileFilter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    dialog->SetFilterIndex(0);
    return dialog;
}

namespace {

std::optional<std::string> ChooseFileWithDialog(wxWindow* parent) {
    auto dialog = NewOpenFileDialog(parent);
    if (dialog->ShowModal() != wxID_OK)
        return std::nullopt;
    // Paths are bytes on this platform: take them in the file-name encoding.
    return std::string(dialog->GetPath().fn_str());
}

void ShowMessageBox(wxWindow* parent, const wxString& text) {
    wxMessageDialog box(parent, text, wxTheApp->GetAppName(), wxOK | wxICON_NONE);
    box.ShowModal();
}

void OpenInBrowser(const std::string& address) {
    // A page that cannot be opened is not reported.
    wxLogNull quiet;
    wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}

void ShowAboutBox(wxWindow* parent) {
    AboutDialog about(parent);
    about.ShowModal();
}

// Messages hold file names, which are bytes: UTF-8 as a rule, but a name
// in another encoding must not blank the whole message.
wxString ToDisplayText(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes);
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.c_str(), wxConvISO8859_1);
    return text;
}

std::string CurrentDirectory() {
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

}  // namespace

// Turns a problem into the dialog's message box. The playback thread
// reports too; its reports wait for the GUI thread.
class ConverterDialog::DialogReporter final : public Reporter {
public:
    explicit DialogReporter(ConverterDialog& dialog) : dialog(dialog), alive(dialog.aliveToken) {}

    void Report(const Problem& problem) override {
        const wxString text = ToDisplayText(DescribeProblem(problem));
        if (wxThread::IsMain()) {
            dialog.ShowMessage(text);
            return;
        }
        ConverterDialog* target = &dialog;
        std::weak_ptr<int> token = alive;
        wxTheApp->CallAfter([target, token, text] {
            if (token.lock())
                target->ShowMessage(text);
        });
    }

private:
    ConverterDialog& dialog;
    std::weak_ptr<int> alive;
};

ConverterDialog::ConverterDialog(const std::vector<std::string>& arguments, ConverterDialogSeams givenSeams)
    : wxDialog(nullptr, wxID_ANY, "Panelcast", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      seams(std::move(givenSeams)),
      currentDir(CurrentDirectory()) {
    if (!seams.chooseFile)
        seams.chooseFile = ChooseFileWithDialog;
    if (!seams.showMessage)
        seams.showMessage = ShowMessageBox;
    if (!seams.openWebPage)
        seams.openWebPage = OpenInBrowser;
    if (!seams.showAbout)
        seams.showAbout = ShowAboutBox;

    reporter = std::make_unique<DialogReporter>(*this);
    outputFolder = std::make_unique<OutputFolderWriter>(currentDir);
    preview = std::make_unique<PictureCtrl>(currentDir, *reporter, outputFolder.get());
    session = std::make_unique<ConverterSession>(currentDir, *outputFolder, *preview, *reporter);

    CreateControls();
    // GTK shows no system menu of the application's own, so the About item
    // lives on the About button only.
    wxIconBundle icons;
    icons.AddIcon(wxIcon(panelcast32_xpm));
    icons.AddIcon(wxIcon(panelcast16_xpm));
    SetIcons(icons);

    RunStartUp(arguments);
}

ConverterDialog::~ConverterDialog() {
    // The playback thread paints into the preview window and reports to us:
    // it ends before either goes.
    preview->Stop();
    preview->SetWindow(nullptr);
    previewWindow->ShowPicture(nullptr);
    session.reset();
    preview.reset();
}

void ConverterDialog::CreateControls() {
    // Positions and sizes are in dialog units, so the layout follows the font.
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto sized = [this](int width, int height) { return ConvertDialogToPixels(wxSize(width, height)); };

    SetClientSize(sized(384, 250));
    // Created in tab order.
    auto* about = new wxButton(this, kIdAbout, "About", at(241, 215), sized(50, 16));
    previewWindow = new PreviewWindow(this, kIdPreview, at(20, 16), sized(44, 36));
    new wxButton(this, kIdAdd, "Add", at(87, 216), sized(48, 15));
    new wxButton(this, kIdConvert, "Convert", at(189, 216), sized(48, 15));
    new wxButton(this, kIdDeleteAll, "DeleteAll", at(139, 216), sized(48, 15));
    about->SetDefault();
    about->SetFocus();

    previewWindow->ShowPicture(preview.get());
    previewWindow->SetOnClick([this] { seams.openWebPage(kWebPageAddress); });
    preview->SetWindow(previewWindow);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAbout(); }, kIdAbout);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, kIdAdd);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConvert(); }, kIdConvert);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteAll(); }, kIdDeleteAll);
    Bind(wxEVT_CHAR_HOOK, &ConverterDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
    });
    Centre();
}

void ConverterDialog::RunStartUp(const std::vector<std::string>& arguments) {
    // A batch can take a while: say which file is being converted.
    std::unique_ptr<wxProgressDialog> progress;
    auto tell = [&progress](std::size_t number, std::size_t total, const std::string& path) {
        const int range = static_cast<int>(total);
        const wxString text = wxString::Format("File %zu of %zu: %s", number, total,
                                               wxString(std::filesystem::path(path).filename().c_str(), *wxConvFileName));
        if (!progress)
            progress = std::make_unique<wxProgressDialog>("Converting", text, range, nullptr,
                                                          wxPD_AUTO_HIDE | wxPD_APP_MODAL);
        progress->Update(static_cast<int>(number) - 1, text);
    };
    session->StartUp(arguments, tell);
}

wxRect ConverterDialog::LinkArea() const {
    return previewWindow->LinkArea();
}

void ConverterDialog::ShowMessage(const wxString& text) {
    seams.showMessage(this, text);
}

void ConverterDialog::OnAbout() {
    seams.showAbout(this);
}

void ConverterDialog::OnAdd() {
    const std::optional<std::string> path = seams.chooseFile(this);
    if (!path)
        return;
    wxBusyCursor busy;
    session->Add(*path);
}

void ConverterDialog::OnDeleteAll() {
    wxBusyCursor busy;
    session->DeleteAll();
}

void ConverterDialog::OnConvert() {
    bool started = false;
    {
        wxBusyCursor busy;
        started = session->Convert();
    }
    if (!started)
        ShowMessage(wxString::FromUTF8(kStartFailed));
}

void ConverterDialog::OnCharHook(wxKeyEvent& event) {
    // Escape ends the program, like the close box.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        Close();
        return;
    }
    event.Skip();
}

}  // namespace panelcast
