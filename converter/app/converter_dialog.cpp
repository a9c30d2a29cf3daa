#include "converter/app/converter_dialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/iconbndl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "converter/app/about_dialog.h"
#include "converter/app/action_summary.h"
#include "converter/app/picture_settings.h"
#include "converter/app/preview_window.h"
#include "converter/app/resources/panelcast16.xpm"
#include "converter/app/resources/panelcast32.xpm"
#include "converter/output/package.h"
#include "converter/platform/file.h"

namespace panelcast {

namespace {
// Every picture and text the program reads, by extension: the formats the
// picture loader knows by their first bytes under their usual names, those
// it knows by name alone (see picture_format.cpp), and texts.
constexpr const char* kReadExtensions[] = {"bmp",  "gif",  "png",  "jpg",  "jpeg", "tif",  "tiff", "ico",
                                           "webp", "heic", "heif", "avif", "svg",  "svgz", "tga",  "xpm",
                                           "xbm",  "pnm",  "ppm",  "pgm",  "pbm",  "icns", "ani",  "txt"};

#ifdef __WXGTK__
// GTK matches patterns case-sensitively: "*.[bB][mM][pP]" matches any case.
wxString AnyCase(const char* extension) {
    wxString pattern = "*.";
    for (const char* c = extension; *c; ++c)
        pattern << '[' << wxString(*c).Lower() << wxString(*c).Upper() << ']';
    return pattern;
}
#else
wxString AnyCase(const char* extension) { return wxString("*.") + wxString(extension).Upper(); }
#endif
}  // namespace

wxString OpenFileFilter() {
    wxString everything;
    for (const char* extension : kReadExtensions)
        everything << (everything.empty() ? "" : ";") << AnyCase(extension);
    return "Pictures and texts|" + everything + "|BMP Files(*.bmp)|" + AnyCase("bmp") + "|GIF Files(*.gif)|" +
           AnyCase("gif") + "|TXT Files(*.txt)|" + AnyCase("txt") +
#ifdef __WXGTK__
           "|All Files (*.*)|*";
#else
           "|All Files (*.*)|*.*";
#endif
}

std::unique_ptr<wxFileDialog> NewOpenFileDialog(wxWindow* parent) {
    auto dialog = std::make_unique<wxFileDialog>(parent, "Select Picture", wxEmptyString, "Gifpic",
                                                 OpenFileFilter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    dialog->SetFilterIndex(0);
    return dialog;
}

namespace {

// Paths are the bytes of the file-name encoding on POSIX, and UTF-8 on
// Windows, where the platform layer widens them for the system.
std::string PathOfText(const wxString& text) {
#ifdef _WIN32
    return text.utf8_string();
#else
    return std::string(text.fn_str());
#endif
}

wxString TextOfPath(const std::string& path) {
#ifdef _WIN32
    return wxString::FromUTF8(path);
#else
    return wxString(path.c_str(), *wxConvFileName);
#endif
}

std::optional<std::string> ChooseFileWithDialog(wxWindow* parent) {
    auto dialog = NewOpenFileDialog(parent);
    if (dialog->ShowModal() != wxID_OK) return std::nullopt;
    return PathOfText(dialog->GetPath());
}

void ShowMessageBox(wxWindow* parent, const MessageBoxText& shown) {
    long icon = wxICON_ERROR;
    if (shown.kind == MessageKind::Warning) icon = wxICON_WARNING;
    if (shown.kind == MessageKind::Information) icon = wxICON_INFORMATION;
    wxRichMessageDialog box(parent, wxString::FromUTF8(shown.text), wxTheApp->GetAppName(), wxOK | icon);
    if (!shown.details.empty()) box.ShowDetailedText(wxString::FromUTF8(shown.details));
    box.ShowModal();
}

void OpenInBrowser(const std::string& address) {
    // A page that cannot be opened is not reported.
    wxLogNull quiet;
    wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}

// Messages hold file names, which are bytes: UTF-8 as a rule, but a name
// in another encoding must not blank the whole message.
wxString ToDisplayText(const std::string& bytes) {
    wxString text = wxString::FromUTF8(bytes);
    if (text.empty() && !bytes.empty()) text = wxString(bytes.c_str(), wxConvISO8859_1);
    return text;
}

std::string CurrentDirectory() {
    platform::SystemError error;
    const std::string path = platform::CurrentFolder(error);
    return path.empty() ? std::string(".") : path;
}

}  // namespace

// How long the start-up progress shows its full bar.
constexpr int kFullBarShownMs = 300;
// How often the start-up batch looks whether it may go on.
constexpr int kBatchPollMs = 10;
// How often a waiting action looks whether the animation has ended.
constexpr int kWaitPollMs = 20;
// Between the preview's room and the buttons below it, in dialog units.
constexpr int kRoomAboveButtons = 8;

// The kind of box a problem asks for.
MessageKind KindOf(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::Failure: return MessageKind::Error;
        case ProblemKind::Warning: return MessageKind::Warning;
        case ProblemKind::Notice: return MessageKind::Information;
    }
    return MessageKind::Error;
}

// Turns a problem into a line of the dialog's message boxes; from any thread.
class ConverterDialog::DialogReporter final : public Reporter {
public:
    // fitOn tells whether pictures are fitted now; it is asked on the GUI
    // thread, where pictures are refused.
    DialogReporter(MessageQueue& messages, std::function<bool()> fitOn)
        : messages(messages), fitOn(std::move(fitOn)) {}

    void Report(const Problem& problem) override {
        std::string line = DescribeProblem(problem);
        // A picture refused for its size goes in once it is fitted.
        if (problem.remedy == Remedy::Fit && wxThread::IsMain() && !fitOn())
            line += "; turn on \"Fit pictures to the panel\" under Options to fit it";
        messages.Post(ToDisplayText(line).utf8_string(), KindOf(problem.kind));
    }

private:
    MessageQueue& messages;
    std::function<bool()> fitOn;
};

StartUpProgress::StartUpProgress(std::size_t total)
    : wxDialog(nullptr, wxID_ANY, "Converting", wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    label =
        new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                         ConvertDialogToPixels(wxSize(200, -1)), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    bar = new wxGauge(this, wxID_ANY, static_cast<int>(total), wxDefaultPosition,
                      ConvertDialogToPixels(wxSize(200, 10)));
    cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    const int margin = ConvertDialogToPixels(wxSize(7, 0)).x;
    column->Add(label, 0, wxEXPAND | wxALL, margin);
    column->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    column->Add(cancel, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    SetSizerAndFit(column);
    // Cancel, Escape and the close box stop the batch after the file under
    // way; the window ends with the batch, not before.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
    Centre();
}

void StartUpProgress::Step(std::size_t number, std::size_t total, const wxString& text) {
    if (static_cast<int>(total) != bar->GetRange()) bar->SetRange(static_cast<int>(total));
    bar->SetValue(number > 0 ? static_cast<int>(number) - 1 : 0);
    label->SetLabel(text);
}

void StartUpProgress::Finish() { bar->SetValue(bar->GetRange()); }

void StartUpProgress::Cancel() {
    if (cancelled) return;
    cancelled = true;
    cancel->Disable();
    label->SetLabel(label->GetLabel() + " (stopping after this file)");
}

ConverterDialog::ConverterDialog(const std::vector<std::string>& givenArguments,
                                 ConverterDialogSeams givenSeams)
    : wxDialog(nullptr, wxID_ANY, "Panelcast", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      seams(std::move(givenSeams)),
      arguments(givenArguments),
      currentDir(CurrentDirectory()) {
    if (!seams.chooseFile) seams.chooseFile = ChooseFileWithDialog;
    if (!seams.showBox) {
        if (seams.showMessage)
            seams.showBox = [show = seams.showMessage](wxWindow* parent, const MessageBoxText& box) {
                show(parent, wxString::FromUTF8(box.text));
            };
        else
            seams.showBox = ShowMessageBox;
    }
    if (!seams.openWebPage) seams.openWebPage = OpenInBrowser;
    if (!seams.popUpMenu)
        seams.popUpMenu = [this](wxWindow* parent, wxMenu& menu) { parent->PopupMenu(&menu, menuAt); };

    std::weak_ptr<int> alive = aliveToken;
    messages = std::make_unique<MessageQueue>([this](const MessageBoxText& box) { ShowBox(box); },
                                              [alive](std::function<void()> work) {
                                                  // Posted to the application, which outlives the dialog.
                                                  wxTheApp->CallAfter([alive, work = std::move(work)] {
                                                      if (alive.lock()) work();
                                                  });
                                              });
    reporter = std::make_unique<DialogReporter>(
        *messages, [this] { return session && session->PictureOptionsInUse().fit; });
    session = std::make_unique<ConverterSession>(currentDir, *reporter);
    // Before the start-up batch, which converts with them too.
    session->SetPictureOptions(LoadPictureSettings());
    session->SetTextOptions(LoadTextSettings());
    waitTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        session->Waiter().RunReady();
        ShowWaiting();
    });
    addedTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (session->Preview().IsPlaying()) return;
        addedTimer.Stop();
        ShowAdded(addedSource, ItemOutcome::Picture);
    });

    CreateControls();
    // GTK shows no system menu of the application's own, so the About item
    // lives on the About button only.
    wxIconBundle icons;
    icons.AddIcon(wxIcon(panelcast32_xpm));
    icons.AddIcon(wxIcon(panelcast16_xpm));
    SetIcons(icons);
}

ConverterDialog::~ConverterDialog() {
    waitTimer.Stop();
    addedTimer.Stop();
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
    // Created in tab order, which is the order they stand in from left to
    // right; the preview takes no focus.
    previewWindow = new PreviewWindow(this, kIdPreview, at(20, 16), sized(44, 36));
    statusLine = new wxStaticText(this, kIdStatusLine, wxEmptyString, at(20, 202), sized(344, 9),
                                  wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    auto* add = new wxButton(this, kIdAdd, "&Add", at(87, 216), sized(48, 15));
    new wxButton(this, kIdDeleteAll, "&DeleteAll", at(139, 216), sized(48, 15));
    new wxButton(this, kIdConvert, "&Convert", at(189, 216), sized(48, 15));
    auto* about = new wxButton(this, kIdAbout, "A&bout", at(241, 215), sized(50, 16));
    new wxButton(this, kIdOptions, "&Options", at(316, 216), sized(48, 15));
    // About stays the default button; the focus starts on Add, the first
    // button, so Enter does not open About by itself.
    about->SetDefault();
    add->SetFocus();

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
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Under the button, as a menu button opens; a right click opens
            // the menu at the mouse.
            const wxRect button = FindWindow(kIdOptions)->GetRect();
            PopUpOptions(button.GetBottomLeft() + wxPoint(0, 1));
        },
        kIdOptions);
    Bind(wxEVT_CHAR_HOOK, &ConverterDialog::OnCharHook, this);
    Bind(wxEVT_CONTEXT_MENU, &ConverterDialog::OnContextMenu, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnOptionsMenu(event.GetId()); }, kIdFitPictures,
        kIdFrameTimesFromGif);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnTextOptionsMenu(event.GetId()); }, kIdWrapWords);
    // An animation still converting plays to its end first.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { AfterPlayback([this] { EndDialog(); }); });
    Centre();
}

void ConverterDialog::EndDialog() {
    closing = true;
    // A box left open must not keep the program alive without its window:
    // About goes at once; a message box is read first, and its end ends us.
    if (openAbout) {
        // The end goes on once the box's own loop has returned (OnAbout):
        // asking again meanwhile would keep that loop from ever seeing its
        // end on Windows.
        openAbout->EndModal(wxID_OK);
        return;
    }
    if (messages->Showing()) return;
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void ConverterDialog::ShowBox(const MessageBoxText& box) {
    seams.showBox(this, box);
    if (closing) CallAfter([this] { EndDialog(); });
}

void ConverterDialog::RunStartUp() {
    // Whatever goes wrong in the batch is told in one box at its end.
    MessageQueue::Gathering gathering(*messages);
    const std::vector<panelcast::ConvertItem> items = session->StartUpItems(arguments);
    if (items.empty()) return;

    StartUpProgress window(items.size());
    progress = &window;
    // The batch goes one step a tick of the window's own event loop, so the
    // window draws, Cancel is heard, and an animation or the pause after a
    // picture never holds it up.
    std::size_t next = 0;
    bool labelShown = false;
    bool pauseAfterPlayback = false;
    bool finished = false;
    auto pauseEnd = std::chrono::steady_clock::now();
    std::size_t converted = 0;
    wxTimer ticks;
    ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (session->Preview().IsPlaying()) return;
        const auto now = std::chrono::steady_clock::now();
        if (pauseAfterPlayback) {
            pauseAfterPlayback = false;
            pauseEnd = now + kBatchPause;
        }
        if (now < pauseEnd) return;
        if (finished) {
            ticks.Stop();
            window.EndModal(wxID_OK);
            return;
        }
        if (next == items.size() || window.Cancelled()) {
            window.Finish();
            finished = true;
            pauseEnd = now + std::chrono::milliseconds(window.Cancelled() ? 0 : kFullBarShownMs);
            return;
        }
        const std::string& path = items[next].path;
        if (!labelShown) {
            // Drawn before the file converts, which holds the loop a moment.
            window.Step(next + 1, items.size(),
                        wxString::Format("File %zu of %zu: %s", next + 1, items.size(),
                                         TextOfPath(FileNameOf(path))));
            labelShown = true;
            return;
        }
        labelShown = false;
        ++next;
        const ItemOutcome outcome = session->ConvertBatchItem(items[next - 1]);
        if (outcome == ItemOutcome::Picture || outcome == ItemOutcome::Text) ++converted;
        if (outcome == ItemOutcome::Picture) pauseAfterPlayback = true;
    });
    ticks.Start(kBatchPollMs);
    window.ShowModal();
    ticks.Stop();
    progress = nullptr;
    const std::string source = FileNameOf(SourceFolderOf(arguments));
    SetStatus("start-up: " + std::to_string(converted) + " of " + std::to_string(items.size()) +
              " files converted from " + (source.empty() ? SourceFolderOf(arguments) : source) +
              (next < items.size() ? " (cancelled)" : ""));
}

wxSize ConverterDialog::PreviewRoom() const {
    const wxPoint corner = ConvertDialogToPixels(wxPoint(20, 16));
    int buttonsTop = GetClientSize().y;
    for (int id : {kIdAbout, kIdAdd, kIdConvert, kIdDeleteAll, kIdOptions, kIdStatusLine})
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
    UpdateButtons();
    if (waiting) {
        wxBeginBusyCursor();
        waitTimer.Start(kWaitPollMs);
    } else {
        waitTimer.Stop();
        wxEndBusyCursor();
    }
}

void ConverterDialog::UpdateButtons() {
    for (int id : {kIdAdd, kIdConvert, kIdDeleteAll})
        if (wxWindow* button = FindWindow(id))
            button->Enable(!waitingShown && !(id == kIdConvert && scriptRunning));
}

wxRect ConverterDialog::LinkArea() const { return previewWindow->LinkArea(); }

wxString ConverterDialog::StatusLine() const { return statusLine->GetLabelText(); }

void ConverterDialog::SetStatus(const std::string& text) { statusLine->SetLabelText(ToDisplayText(text)); }

void ConverterDialog::ShowMessage(const wxString& text) { messages->Post(text.utf8_string()); }

void ConverterDialog::OnAbout() {
    // What goes wrong meanwhile (a frame of an animation) waits for the box
    // to close, as it waits for a message box.
    MessageQueue::Gathering gathering(*messages);
    if (seams.showAbout) {
        seams.showAbout(this);
        return;
    }
    AboutDialog about(this);
    openAbout = &about;
    about.ShowModal();
    openAbout = nullptr;
    if (closing) CallAfter([this] { EndDialog(); });
}

void ConverterDialog::BeginAction() {
    addedTimer.Stop();
    previewWindow->ShowPicture(&session->Preview());
    entriesBefore = ReadPackage(session->OutputFolder()).entries.size();
}

void ConverterDialog::EndAction(const std::string& source, ItemOutcome outcome) {
    if (outcome == ItemOutcome::Refused) {
        LeaveOut(source);
        return;
    }
    if (session->Preview().IsPlaying()) {
        SetStatus(FileNameOf(source) + " is converting");
        addedSource = source;
        addedTimer.Start(kWaitPollMs * 2);
        return;
    }
    ShowAdded(source, outcome);
}

void ConverterDialog::LeaveOut(const std::string& source) {
    // Nothing of it went in: the preview must not look as if it had.
    session->Preview().Unload();
    previewWindow->ShowPicture(&session->Preview());
    const wxSize empty = ConvertDialogToPixels(wxSize(44, 36));
    previewWindow->ResizeTo(empty.x, empty.y);
    SetStatus(FileNameOf(source) + " is left out");
}

void ConverterDialog::ShowAdded(const std::string& source, ItemOutcome outcome) {
    const panelcast::Show show = ReadPackage(session->OutputFolder());
    // A picture that loaded but could not be written (too large for a DOB
    // image, a frame that failed) has been reported and taken out again.
    if (outcome == ItemOutcome::Picture && entriesBefore >= show.entries.size()) {
        LeaveOut(source);
        return;
    }
    SetStatus(SummarizeAction(source, show, entriesBefore));
    if (entriesBefore >= show.entries.size()) return;
    const std::size_t added = show.entries.size() - entriesBefore;
    // A still shows as the control drew it; a text's first page and an
    // animation's frames as the panel shows them, the frames looping.
    if (show.entries[entriesBefore].picture && added == 1) return;
    std::vector<wxImage> images;
    std::vector<std::uint32_t> times;
    for (const PanelFrame& frame : DrawAddedEntries(show, entriesBefore)) {
        wxImage image(frame.picture.width, frame.picture.height, false);
        unsigned char* rgb = image.GetData();
        for (std::size_t i = 0; i < frame.picture.levels.size(); ++i)
            rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = GrayOfLevel(frame.picture.levels[i]);
        images.push_back(std::move(image));
        times.push_back(frame.milliseconds);
    }
    previewWindow->ShowFrames(std::move(images), std::move(times));
}

void ConverterDialog::OnAdd() {
    std::optional<std::string> path;
    {
        MessageQueue::Gathering gathering(*messages);
        path = seams.chooseFile(this);
    }
    if (!path) return;
    AfterPlayback([this, path = *path] {
        MessageQueue::Gathering gathering(*messages);
        ItemOutcome outcome;
        {
            wxBusyCursor busy;
            BeginAction();
            outcome = session->Add(path);
        }
        EndAction(path, outcome);
    });
}

void ConverterDialog::OnDeleteAll() {
    AfterPlayback([this] {
        MessageQueue::Gathering gathering(*messages);
        wxBusyCursor busy;
        BeginAction();
        session->DeleteAll();
        SetStatus("DeleteAll: the output folder is emptied");
    });
}

void ConverterDialog::OnConvert() {
    AfterPlayback([this] {
        MessageQueue::Gathering gathering(*messages);
        BeginAction();
        std::weak_ptr<int> alive = aliveToken;
        ScriptStart start;
        {
            wxBusyCursor busy;
            start = session->Convert([this, alive](const ScriptEnd& end) {
                // A script may outlive the program's window, and the
                // program is on its way out then.
                wxAppConsole* app = wxTheApp;
                if (alive.expired() || app == nullptr) return;
                app->CallAfter([this, alive, end] {
                    if (alive.lock()) ScriptEnded(end);
                });
            });
        }
        if (!start) {
            SetStatus(std::string(kPackagingScriptName) + " did not start");
            messages->Post(std::string(kStartFailed) + "\n" + start.reason);
            return;
        }
        // One script at a time: a second would write the same archive.
        scriptRunning = true;
        UpdateButtons();
        SetStatus(std::string(kPackagingScriptName) + " is running");
    });
}

void ConverterDialog::ScriptEnded(const ScriptEnd& end) {
    scriptRunning = false;
    UpdateButtons();
    if (end.Succeeded()) {
        SetStatus(std::string(kPackagingScriptName) + " has ended");
        return;
    }
    const std::string said = DescribeScriptEnd(end);
    std::string first = said.substr(0, said.find('\n'));
    if (!first.empty() && first.back() == ':') first.pop_back();
    SetStatus(first);
    messages->Post(said);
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
    // One click for what most photos want: fit, luminance and diffusion.
    menu->Append(kIdPhoto, "Photo: fit, gray from luminance, diffusion");
    menu->AppendSeparator();
    menu->AppendCheckItem(kIdFrameTimesFromGif, "Each GIF frame for its own time")
        ->Check(options.frameTimes == FrameTimes::Gif);
    // The text options.
    menu->AppendSeparator();
    menu->AppendCheckItem(kIdWrapWords, "Keep words whole on text pages")
        ->Check(session->TextOptionsInUse().wrap == TextWrap::Words);
    return menu;
}

void ConverterDialog::OnOptionsMenu(int id) {
    if (id < kIdFitPictures || id > kIdFrameTimesFromGif) return;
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
            case kIdPhoto: SetPhotoOptions(options); break;
            case kIdFrameTimesFromGif:
                options.frameTimes =
                    options.frameTimes == FrameTimes::Gif ? FrameTimes::Last : FrameTimes::Gif;
                break;
            default: return;
        }
        session->SetPictureOptions(options);
        if (!SavePictureSettings(options))
            reporter->Report({PictureSettingsPath(),
                              "the picture settings cannot be saved; they hold until the program ends"});
    });
}

void ConverterDialog::OnTextOptionsMenu(int id) {
    if (id != kIdWrapWords) return;
    // Texts are paged on the dialog's thread, so the change holds at once;
    // it waits all the same, as every action does, for a running animation.
    AfterPlayback([this] {
        TextOptions options = session->TextOptionsInUse();
        options.wrap = options.wrap == TextWrap::Words ? TextWrap::Cells : TextWrap::Words;
        session->SetTextOptions(options);
        if (!SaveTextSettings(options))
            reporter->Report({PictureSettingsPath(),
                              "the text settings cannot be saved; they hold until the program ends"});
    });
}

// A right click anywhere on the window, the preview and the buttons
// included: their context-menu events come up to the dialog.
void ConverterDialog::OnContextMenu(wxContextMenuEvent&) { PopUpOptions(wxDefaultPosition); }

void ConverterDialog::PopUpOptions(const wxPoint& at) {
    menuAt = at;
    const std::unique_ptr<wxMenu> menu = CreateOptionsMenu();
    MessageQueue::Gathering gathering(*messages);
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
