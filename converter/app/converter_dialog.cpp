#include "converter/app/converter_dialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

#include "converter/app/about_dialog.h"
#include "converter/app/action_summary.h"
#include "converter/app/file_drop.h"
#include "converter/app/manual_link.h"
#include "converter/app/package_view.h"
#include "converter/app/message_box.h"
#include "converter/app/picture_settings.h"
#include "converter/app/preview_window.h"
#include "converter/app/show_list.h"
#include "converter/app/resources/panelcast16.xpm"
#include "converter/app/resources/panelcast32.xpm"
#include "converter/output/package.h"
#include "converter/platform/file.h"

namespace panelcast {

namespace {

std::string CurrentDirectory() {
    platform::SystemError error;
    const std::string path = platform::CurrentFolder(error);
    return path.empty() ? std::string(".") : path;
}

}  // namespace

// How often a start-up batch that found adv busy looks again.
constexpr int kBusyPollMs = 250;
// How often a waiting action looks whether the animation has ended.
constexpr int kWaitPollMs = 20;

ConverterDialog::ConverterDialog(const std::vector<std::string>& givenArguments,
                                 ConverterDialogSeams givenSeams)
    : wxDialog(nullptr, wxID_ANY, "Panelcast", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      seams(std::move(givenSeams)),
      arguments(givenArguments),
      currentDir(CurrentDirectory()) {
    FillInRealSeams(seams);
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
    reporter = std::make_unique<MessageBoxReporter>(
        *messages, [this] { return session && session->PictureOptionsInUse().fit; });
    session = std::make_unique<ConverterSession>(currentDir, *reporter);
    // Before the start-up batch, which converts with them too.
    session->SetPictureOptions(LoadPictureSettings());
    session->SetTextOptions(LoadTextSettings());
    waitTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        session->Waiter().RunReady();
        ShowWaiting();
    });
    busyTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (session->OutputFolderBusy() || messages->Showing()) return;
        busyTimer.Stop();
        RunStartUp();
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
    busyTimer.Stop();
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

    SetClientSize(sized(kDefaultWidth, kDefaultHeight));
    // Created in tab order, which is the order they stand in from left to
    // right; the preview takes no focus.
    previewWindow = new PreviewWindow(this, kIdPreview, at(20, 16), sized(44, 36));
    showList = new ShowList(this, {[this](std::size_t item) { OnShowItemChosen(item); },
                                   [this](const ShowEdit& edit) { OnShowEdit(edit); }, [this] { OnPlayShow(); }});
    statusLine = new wxStaticText(this, kIdStatusLine, wxEmptyString, at(20, 202), sized(344, 9),
                                  wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    // Panel or original, one click (or Alt+R) away.
    new wxToggleButton(this, kIdOriginal, "O&riginal", at(20, 216), sized(48, 15));
    auto* add = new wxButton(this, kIdAdd, "&Add", at(87, 216), sized(48, 15));
    new wxButton(this, kIdDeleteAll, "&DeleteAll", at(139, 216), sized(48, 15));
    new wxButton(this, kIdConvert, "&Convert", at(189, 216), sized(48, 15));
    auto* about = new wxButton(this, kIdAbout, "A&bout", at(241, 215), sized(50, 16));
    new wxButton(this, kIdOptions, "&Options", at(316, 216), sized(48, 15));
    // About stays the default button; the focus starts on Add, the first
    // button, so Enter does not open About by itself.
    about->SetDefault();
    add->SetFocus();

    // The smallest window still has every button on screen, in its order.
    SetMinClientSize(LeastClientSize(*this));
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        LayOut();
        event.Skip();
    });
    LayOut();
    previewWindow->ShowPicture(&session->Preview());
    previewWindow->SetOnClick([this] { OpenManual(); });
    session->Preview().SetWindow(previewWindow);

    Bind(
        wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) { OnOriginal(event.IsChecked()); }, kIdOriginal);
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
    const WindowSize stored = LoadWindowSize();
    SetClientSize(OpeningClientSize(*this, wxSize(stored.width, stored.height)));
    LayOut();
    Centre();
    AcceptDroppedFiles(*this, [this](const std::vector<std::string>& paths) { OnDrop(paths); });
    view = std::make_unique<PackageView>(*session, *previewWindow, *showList, sized(44, 36));
    view->FillList();
}

void ConverterDialog::LayOut() {
    if (!statusLine) return;
    const DialogPlaces places = PlaceDialog(*this, GetClientSize());
    statusLine->SetSize(places.statusLine);
    for (const auto& [id, place] : places.buttons)
        if (wxWindow* button = FindWindow(id)) button->SetSize(place);
    showList->SetSize(places.showList);
    previewWindow->SetRoom(places.previewRoom.GetSize());
}

void ConverterDialog::EndDialog() {
    if (!closing && GetClientSize() != ConvertDialogToPixels(wxSize(kDefaultWidth, kDefaultHeight)))
        SaveWindowSize({GetClientSize().x, GetClientSize().y});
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
    // The boxes of the start-up batch come before the dialog's modal loop:
    // they come over the window, not over an empty screen.
    if (!IsShown() && !closing) Show();
    seams.showBox(this, box);
    if (closing) CallAfter([this] { EndDialog(); });
}

void ConverterDialog::RunStartUp() {
    // Whatever goes wrong in the batch is told in one box at its end.
    MessageQueue::Gathering gathering(*messages);
    const std::vector<panelcast::ConvertItem> items = session->StartUpItems(arguments);
    if (items.empty()) {
        if (session->StartUpFoundTheFolderBusy()) {
            // Said in the box; the batch runs once the other run lets go.
            SetStatus("start-up: waiting for the other run to leave adv");
            busyTimer.Start(kBusyPollMs);
            return;
        }
        if (session->SourceFolderWasEmpty())
            SetStatus("start-up: " + FileNameOf(SourceFolderOf(arguments)) +
                      " holds no *.bmp or *.txt file; nothing was converted");
        return;
    }

    StartUpProgress window(items.size());
    progress = &window;
    const StartUpBatch batch = window.Run(
        items, [this] { return session->Preview().IsPlaying(); },
        [this](const ConvertItem& item) { return session->ConvertBatchItem(item); },
        [this] {
            const PictureCtrl& preview = session->Preview();
            return std::make_pair(preview.CurrentFrame(), preview.AnimationFrameCount());
        });
    progress = nullptr;
    // The last item of the batch, an animation too, as the panel shows it.
    view->ShowLast();
    const std::string source = FileNameOf(SourceFolderOf(arguments));
    SetStatus("start-up: " + std::to_string(batch.converted) + " of " + std::to_string(items.size()) +
              " files converted from " + (source.empty() ? SourceFolderOf(arguments) : source) +
              (batch.started < items.size() ? " (cancelled)" : ""));
}

wxSize ConverterDialog::PreviewRoom() const { return PlaceDialog(*this, GetClientSize()).previewRoom.GetSize(); }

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
    // Add and DeleteAll would write into the folder the script packs.
    const bool on = !waitingShown && !scriptRunning;
    wxWindow* focus = FindFocus();
    for (int id : {kIdAdd, kIdConvert, kIdDeleteAll}) {
        wxWindow* button = FindWindow(id);
        if (!button) continue;
        // A button turned off loses the focus to the next one (About, the
        // default): it comes back once the button is on again.
        if (!on && button == focus) focusedButton = id;
        button->Enable(on);
    }
    showList->EnableEditing(on);
    if (on && focusedButton != wxID_NONE) {
        if (wxWindow* button = FindWindow(focusedButton)) button->SetFocus();
        focusedButton = wxID_NONE;
    }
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
    view->ShowEmpty();
    SetStatus(FileNameOf(source) + " is left out");
}

void ConverterDialog::OnShowItemChosen(std::size_t item) {
    AfterPlayback([this, item] { view->ShowListItem(item); });
}

void ConverterDialog::OnShowEdit(const ShowEdit& edit) {
    if (session->RefusedWhileScriptRuns("nothing is changed; change it again")) return;
    AfterPlayback([this, edit] {
        MessageQueue::Gathering gathering(*messages);
        wxBusyCursor busy;
        const std::vector<ShowItem> before = showList->Items();
        const bool made = session->EditShow(edit);
        if (const std::string said = view->Edited(edit, before, made); !said.empty()) SetStatus(said);
    });
}

void ConverterDialog::OnPlayShow() {
    AfterPlayback([this] {
        if (const std::string said = view->PlayShow(); !said.empty()) SetStatus(said);
    });
}

void ConverterDialog::OpenManual() {
    const std::string address = ManualAddress();
    if (address.empty()) {
        SetStatus("the manual (window.md) is not installed beside the program");
        return;
    }
    seams.openWebPage(address);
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
    view->ShowAdded(show, entriesBefore);
}

void ConverterDialog::OnDrop(const std::vector<std::string>& paths) {
    if (scriptRunning) {
        session->RefusedWhileScriptRuns("nothing is added; drop it again");
        return;
    }
    std::vector<panelcast::ConvertItem> items;
    {
        MessageQueue::Gathering gathering(*messages);
        items = session->DroppedItems(paths);
    }
    // One after the other, each as Add takes it: an animation goes in whole
    // before the next item begins.
    for (const panelcast::ConvertItem& item : items)
        AfterPlayback([this, item] {
            MessageQueue::Gathering gathering(*messages);
            ItemOutcome outcome;
            {
                wxBusyCursor busy;
                BeginAction();
                outcome = session->AddItem(item);
            }
            EndAction(item.path, outcome);
        });
}

void ConverterDialog::OnOriginal(bool original) {
    if (auto* button = dynamic_cast<wxToggleButton*>(FindWindow(kIdOriginal))) button->SetValue(original);
    previewWindow->SetShowsOriginal(original);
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
        // What stays (a file that could not be deleted) is reported.
        view->ShowLast();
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
        // The package the script packs (or would have packed) stays shown.
        view->ShowLast();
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
    return NewOptionsMenu(session->PictureOptionsInUse(), session->TextOptionsInUse());
}

void ConverterDialog::OnOptionsMenu(int id) {
    if (!IsPictureOptionId(id)) return;
    // A playing animation converts to its end with the options it began
    // with; the change comes after it, as Add does.
    AfterPlayback(
        [this, id] { session->SetPictureOptions(KeepPictureChoice(id, session->PictureOptionsInUse(), *reporter)); });
}

void ConverterDialog::OnTextOptionsMenu(int id) {
    if (!IsTextOptionId(id)) return;
    // Texts are paged on the dialog's thread, so the change holds at once;
    // it waits all the same, as every action does, for a running animation.
    AfterPlayback(
        [this, id] { session->SetTextOptions(KeepTextChoice(id, session->TextOptionsInUse(), *reporter)); });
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
