#include "converter/app/converter_dialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/iconbndl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "converter/app/about_dialog.h"
#include "converter/app/picture_settings.h"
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
    if (dialog->ShowModal() != wxID_OK) return std::nullopt;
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
    if (text.empty() && !bytes.empty()) text = wxString(bytes.c_str(), wxConvISO8859_1);
    return text;
}

std::string CurrentDirectory() {
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

}  // namespace

// How long the start-up progress shows its full bar.
constexpr std::chrono::milliseconds kFullBarShown{300};
// How often a waiting action looks whether the animation has ended.
constexpr int kWaitPollMs = 20;
// Between the preview's room and the buttons below it, in dialog units.
constexpr int kRoomAboveButtons = 8;

// Turns a problem into a line of the dialog's message boxes; from any thread.
class ConverterDialog::DialogReporter final : public Reporter {
public:
    explicit DialogReporter(MessageQueue& messages) : messages(messages) {}

    void Report(const Problem& problem) override {
        messages.Post(ToDisplayText(DescribeProblem(problem)).utf8_string());
    }

private:
    MessageQueue& messages;
};

StartUpProgress::StartUpProgress(std::size_t total)
    : wxDialog(nullptr, wxID_ANY, "Converting", wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    label =
        new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                         ConvertDialogToPixels(wxSize(200, -1)), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    bar = new wxGauge(this, wxID_ANY, static_cast<int>(total), wxDefaultPosition,
                      ConvertDialogToPixels(wxSize(200, 10)));
    column->Add(label, 0, wxEXPAND | wxALL, ConvertDialogToPixels(wxSize(7, 0)).x);
    column->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, ConvertDialogToPixels(wxSize(7, 0)).x);
    SetSizerAndFit(column);
    Centre();
}

void StartUpProgress::Step(std::size_t number, std::size_t total, const wxString& text) {
    if (static_cast<int>(total) != bar->GetRange()) bar->SetRange(static_cast<int>(total));
    bar->SetValue(number > 0 ? static_cast<int>(number) - 1 : 0);
    label->SetLabel(text);
    if (!IsShown()) Show();
    Paint();
}

void StartUpProgress::Finish() {
    bar->SetValue(bar->GetRange());
    Paint();
    // Long enough to be seen, short enough not to hold the start up.
    std::this_thread::sleep_for(kFullBarShown);
}

void StartUpProgress::Paint() {
    // The batch runs on the GUI thread: let the window draw itself, and
    // take no input meanwhile.
    Update();
    wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
}

ConverterDialog::ConverterDialog(const std::vector<std::string>& arguments, ConverterDialogSeams givenSeams)
    : wxDialog(nullptr, wxID_ANY, "Panelcast", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      seams(std::move(givenSeams)),
      currentDir(CurrentDirectory()) {
    if (!seams.chooseFile) seams.chooseFile = ChooseFileWithDialog;
    if (!seams.showMessage) seams.showMessage = ShowMessageBox;
    if (!seams.openWebPage) seams.openWebPage = OpenInBrowser;
    if (!seams.showAbout) seams.showAbout = ShowAboutBox;
    if (!seams.popUpMenu) seams.popUpMenu = [](wxWindow* parent, wxMenu& menu) { parent->PopupMenu(&menu); };

    std::weak_ptr<int> alive = aliveToken;
    messages = std::make_unique<MessageQueue>(
        [this](const std::string& text) { seams.showMessage(this, wxString::FromUTF8(text)); },
        [alive](std::function<void()> work) {
            // Posted to the application, which outlives the dialog.
            wxTheApp->CallAfter([alive, work = std::move(work)] {
                if (alive.lock()) work();
            });
        });
    reporter = std::make_unique<DialogReporter>(*messages);
    session = std::make_unique<ConverterSession>(currentDir, *reporter);
    // Before the start-up batch, which converts with them too.
    session->SetPictureOptions(LoadPictureSettings());
    waitTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        session->Waiter().RunReady();
        ShowWaiting();
    });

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
    waitTimer.Stop();
    if (waitingShown) wxEndBusyCursor();
    // The playback thread paints into the preview window and reports to us:
    // it ends before either goes.
    session->Preview().Stop();
    session->Preview().SetWindow(nullptr);
    previewWindow->ShowPicture(nullptr);
    session.reset();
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

    previewWindow->SetRoom(PreviewRoom());
    previewWindow->ShowPicture(&session->Preview());
    previewWindow->SetOnClick([this] { seams.openWebPage(kWebPageAddress); });
    session->Preview().SetWindow(previewWindow);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAbout(); }, kIdAbout);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, kIdAdd);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnConvert(); }, kIdConvert);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteAll(); }, kIdDeleteAll);
    Bind(wxEVT_CHAR_HOOK, &ConverterDialog::OnCharHook, this);
    Bind(wxEVT_CONTEXT_MENU, &ConverterDialog::OnContextMenu, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnOptionsMenu(event.GetId()); }, kIdFitPictures,
        kIdInvert);
    // An animation still converting plays to its end first.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { AfterPlayback([this] { EndDialog(); }); });
    Centre();
}

void ConverterDialog::EndDialog() {
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void ConverterDialog::RunStartUp(const std::vector<std::string>& arguments) {
    // Whatever goes wrong in the batch is told in one box at its end.
    MessageQueue::Gathering gathering(*messages);
    // A batch can take a while: say which file is being converted.
    std::unique_ptr<StartUpProgress> progress;
    auto tell = [&progress](std::size_t number, std::size_t total, const std::string& path) {
        const wxString text =
            wxString::Format("File %zu of %zu: %s", number, total,
                             wxString(std::filesystem::path(path).filename().c_str(), *wxConvFileName));
        if (!progress) progress = std::make_unique<StartUpProgress>(total);
        progress->Step(number, total, text);
    };
    session->StartUp(arguments, tell);
    if (progress) progress->Finish();
}

wxSize ConverterDialog::PreviewRoom() const {
    const wxPoint corner = ConvertDialogToPixels(wxPoint(20, 16));
    int buttonsTop = GetClientSize().y;
    for (int id : {kIdAbout, kIdAdd, kIdConvert, kIdDeleteAll})
        if (const wxWindow* button = FindWindow(id))
            buttonsTop = std::min(buttonsTop, button->GetPosition().y);
    const int gap = ConvertDialogToPixels(wxSize(0, kRoomAboveButtons)).y;
    return wxSize(GetClientSize().x - 2 * corner.x, buttonsTop - gap - corner.y);
}

void ConverterDialog::AfterPlayback(std::function<void()> action) {
    session->Waiter().After(std::move(action));
    ShowWaiting();
}

void ConverterDialog::ShowWaiting() {
    const bool waiting = session->Waiter().Waiting();
    if (waiting == waitingShown) return;
    waitingShown = waiting;
    for (int id : {kIdAdd, kIdConvert, kIdDeleteAll})
        if (wxWindow* button = FindWindow(id)) button->Enable(!waiting);
    if (waiting) {
        wxBeginBusyCursor();
        waitTimer.Start(kWaitPollMs);
    } else {
        waitTimer.Stop();
        wxEndBusyCursor();
    }
}

wxRect ConverterDialog::LinkArea() const { return previewWindow->LinkArea(); }

void ConverterDialog::ShowMessage(const wxString& text) { messages->Post(text.utf8_string()); }

void ConverterDialog::OnAbout() { seams.showAbout(this); }

void ConverterDialog::OnAdd() {
    const std::optional<std::string> path = seams.chooseFile(this);
    if (!path) return;
    AfterPlayback([this, path = *path] {
        MessageQueue::Gathering gathering(*messages);
        wxBusyCursor busy;
        session->Add(path);
    });
}

void ConverterDialog::OnDeleteAll() {
    AfterPlayback([this] {
        MessageQueue::Gathering gathering(*messages);
        wxBusyCursor busy;
        session->DeleteAll();
    });
}

void ConverterDialog::OnConvert() {
    AfterPlayback([this] {
        MessageQueue::Gathering gathering(*messages);
        bool started = false;
        {
            wxBusyCursor busy;
            started = session->Convert();
        }
        if (!started) ShowMessage(wxString::FromUTF8(kStartFailed));
    });
}

std::unique_ptr<wxMenu> ConverterDialog::CreateOptionsMenu() const {
    const PictureOptions& options = session->PictureOptionsInUse();
    auto menu = std::make_unique<wxMenu>();
    menu->AppendCheckItem(kIdFitPictures, "Fit pictures to the panel")->Check(options.fit);
    menu->AppendCheckItem(kIdGrayFromLuminance, "Gray from luminance")
        ->Check(options.tone.gray == GrayMode::Luma);
    menu->AppendSeparator();
    menu->AppendRadioItem(kIdDitherNone, "Dither: none")->Check(options.tone.dither == DitherMode::None);
    menu->AppendRadioItem(kIdDitherOrdered, "Dither: ordered")
        ->Check(options.tone.dither == DitherMode::Ordered);
    menu->AppendRadioItem(kIdDitherDiffusion, "Dither: diffusion")
        ->Check(options.tone.dither == DitherMode::Diffusion);
    menu->AppendSeparator();
    menu->AppendCheckItem(kIdInvert, "Invert")->Check(options.tone.invert);
    return menu;
}

void ConverterDialog::OnOptionsMenu(int id) {
    if (id < kIdFitPictures || id > kIdInvert) return;
    // A playing animation converts to its end with the options it began
    // with; the change comes after it, as Add does.
    AfterPlayback([this, id] {
        PictureOptions options = session->PictureOptionsInUse();
        switch (id) {
            case kIdFitPictures: options.fit = !options.fit; break;
            case kIdGrayFromLuminance:
                options.tone.gray = options.tone.gray == GrayMode::Luma ? GrayMode::Mean : GrayMode::Luma;
                break;
            case kIdDitherNone: options.tone.dither = DitherMode::None; break;
            case kIdDitherOrdered: options.tone.dither = DitherMode::Ordered; break;
            case kIdDitherDiffusion: options.tone.dither = DitherMode::Diffusion; break;
            case kIdInvert: options.tone.invert = !options.tone.invert; break;
            default: return;
        }
        session->SetPictureOptions(options);
        if (!SavePictureSettings(options))
            reporter->Report({PictureSettingsPath(),
                              "the picture settings cannot be saved; they hold until the program ends"});
    });
}

void ConverterDialog::OnContextMenu(wxContextMenuEvent& event) {
    // Only the free area offers the menu: a right click on a button or the
    // preview is theirs.
    if (event.GetEventObject() != this) {
        event.Skip();
        return;
    }
    const std::unique_ptr<wxMenu> menu = CreateOptionsMenu();
    seams.popUpMenu(this, *menu);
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
