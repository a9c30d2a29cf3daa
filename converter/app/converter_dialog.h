#pragma once
// The main dialog: the preview, the show list beside it, the line under them
// that says what the last action did, Add, DeleteAll, Convert, About and
// Options. Its handlers are thin: the session acts, PackageView shows what
// adv then holds, dialog_layout places the controls. RunStartUp runs the
// start-up batch before the dialog is first shown, in a progress window of
// its own that keeps answering.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/app/converter_session.h"
#include "converter/app/dialog_layout.h"
#include "converter/app/dialog_seams.h"
#include "converter/app/message_queue.h"
#include "converter/app/options_menu.h"
#include "converter/app/picture_settings.h"
#include "converter/app/startup_progress.h"
#include "converter/output/report.h"
#include "converter/picture/picture_ctrl.h"

class wxMenu;
class wxStaticText;

namespace panelcast {

class MessageBoxReporter;
class PackageView;
class PreviewWindow;
class ShowList;

// Control ids of the main dialog (those of its options menu are in
// options_menu.h).
enum ConverterDialogId : int {
    kIdAbout = 139,
    kIdAdd = 140,
    kIdPreview = 1000,
    kIdConvert = 1010,
    kIdDeleteAll = 1011,
    kIdOptions = 1012,
    kIdStatusLine = 1013,
    kIdOriginal = 1014,
};

class ConverterDialog final : public wxDialog {
public:
    // arguments: the command line (program first), for RunStartUp.
    explicit ConverterDialog(const std::vector<std::string>& arguments, ConverterDialogSeams seams = {});
    ~ConverterDialog() override;

    // Empties the output folder and converts the source folder, showing a
    // progress window while files convert; returns when the batch is done
    // or cancelled, and what it had to say has been shown. Run once, before
    // the dialog is shown. When another run holds adv, the batch runs again
    // once it is free, from the dialog's event loop.
    void RunStartUp();
    // The progress window while RunStartUp runs, else null.
    StartUpProgress* Progress() { return progress; }

    // The button handlers, also driven by the tests.
    void OnAbout();
    void OnAdd();
    void OnDeleteAll();
    void OnConvert();
    // Files and folders dropped onto the window, converted one after the
    // other (see ConverterSession::DroppedItems).
    void OnDrop(const std::vector<std::string>& paths);
    // The show list: an item chosen previews it (a text page by page, an
    // animation at its times); an edit (Remove, Up, Down, a time set) goes
    // into the package once a converting animation is in; Play show plays
    // the whole package as the panel does.
    void OnShowItemChosen(std::size_t item);
    void OnShowEdit(const ShowEdit& edit);
    void OnPlayShow();
    ShowList& ShowItems() { return *showList; }

    // The Original button: the preview shows the picture in its own colours
    // while it is pressed, else as the panel shows it.
    void OnOriginal(bool original);

    // The menu of the Options button and of a right click anywhere on the
    // window: the picture options, then the text options, checked as they
    // are now.
    std::unique_ptr<wxMenu> CreateOptionsMenu() const;
    // A choice from that menu: the option changes for every later picture
    // and is kept for the next run.
    void OnOptionsMenu(int id);
    // The same for a text option, for every later text.
    void OnTextOptionsMenu(int id);

    PictureCtrl& Preview() { return session->Preview(); }
    PreviewWindow& PreviewArea() { return *previewWindow; }
    // The line under the preview: what the last action did.
    wxString StatusLine() const;
    const std::string& CurrentDir() const { return currentDir; }
    // The preview's rectangle in client coordinates: where the hand shows
    // and a click opens the manual.
    wxRect LinkArea() const;

    // Shown in a message box once the action under way is done, or, from
    // another thread, as soon as the GUI thread gets to it; text that comes
    // in meanwhile joins it (see MessageQueue).
    void ShowMessage(const wxString& text);

    // True while an action waits for the preview's animation to end: the
    // buttons are disabled and the cursor is busy meanwhile.
    bool IsWaitingForPlayback() const { return session && session->Waiter().Waiting(); }
    // True from Convert until the packaging script has ended; Add, DeleteAll
    // and Convert are off meanwhile.
    bool IsScriptRunning() const { return scriptRunning; }
    // The most room the preview may take: down to the buttons, and up to
    // the show list beside it.
    wxSize PreviewRoom() const;

private:
    // Runs action at once when no animation plays, else once it has ended,
    // without blocking meanwhile.
    void AfterPlayback(std::function<void()> action);
    void ShowWaiting();
    void UpdateButtons();
    void EndDialog();
    void CreateControls();
    // Places the line and the buttons for the window's size and gives the
    // preview the room above them.
    void LayOut();
    void ShowBox(const MessageBoxText& box);
    void ShowAbout();
    void OnCharHook(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // at: in client coordinates, or wxDefaultPosition for the mouse.
    void PopUpOptions(const wxPoint& at);
    // The start of an action that may add to the package: the preview goes
    // back to the control's picture and the package's entries are counted.
    void BeginAction();
    // After it: once its animation (if any) has ended, the line under the
    // preview says what it added and the preview shows it as the panel does.
    void EndAction(const std::string& source, ItemOutcome outcome);
    void ShowAdded(const std::string& source, ItemOutcome outcome);
    // source was refused: the preview goes back to empty and the line says so.
    void LeaveOut(const std::string& source);
    void OpenManual();
    void SetStatus(const std::string& text);
    void ScriptEnded(const ScriptEnd& end);

    ConverterDialogSeams seams;
    std::vector<std::string> arguments;
    std::string currentDir;
    std::unique_ptr<MessageQueue> messages;
    std::unique_ptr<MessageBoxReporter> reporter;
    std::unique_ptr<ConverterSession> session;
    // Polls for the animation's end while an action waits.
    wxTimer waitTimer;
    // Polls for the lock of adv after a start-up batch found it busy.
    wxTimer busyTimer;
    bool waitingShown = false;
    // Polls for the end of the animation an action started.
    wxTimer addedTimer;
    std::string addedSource;  // the file that animation came from
    std::size_t entriesBefore = 0;
    bool scriptRunning = false;
    // The button that had the focus when the buttons went off, until they
    // are on again.
    int focusedButton = wxID_NONE;
    // Set once the dialog is to close; boxes still open end first.
    bool closing = false;
    wxDialog* openAbout = nullptr;
    StartUpProgress* progress = nullptr;
    wxPoint menuAt = wxDefaultPosition;  // where the options menu pops up next
    PreviewWindow* previewWindow = nullptr;
    ShowList* showList = nullptr;
    // The preview and the list, read from adv.
    std::unique_ptr<PackageView> view;
    wxStaticText* statusLine = nullptr;
    // Lets reports queued from the playback thread find out whether the
    // dialog is still there; lives exactly as long as the dialog.
    const std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
};

}  // namespace panelcast
