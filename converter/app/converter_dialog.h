#pragma once
// The main dialog: the preview, Add, DeleteAll, Convert and About. Building
// it runs the start-up batch, so it is complete before it is first shown.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/app/converter_session.h"
#include "converter/app/message_queue.h"
#include "converter/output/report.h"
#include "converter/picture/picture_ctrl.h"

class wxFileDialog;
class wxGauge;
class wxMenu;
class wxStaticText;

namespace panelcast {

class PreviewWindow;

// Control ids of the main dialog.
enum ConverterDialogId : int {
    kIdAbout = 139,
    kIdAdd = 140,
    kIdPreview = 1000,
    kIdConvert = 1010,
    kIdDeleteAll = 1011,
    // The picture options of the right-click menu.
    kIdFitPictures = 1101,
    kIdGrayFromLuminance = 1102,
    kIdDitherNone = 1103,
    kIdDitherOrdered = 1104,
    kIdDitherDiffusion = 1105,
    kIdInvert = 1106,
};

// The web page a click on the preview opens.
inline constexpr const char* kWebPageAddress = "https://www.example.com/panelcast/";

// What the dialog asks of its user and of the desktop; the tests put their
// own in place of the modal windows. An empty member takes the real one.
struct ConverterDialogSeams {
    // The open-file dialog: the chosen path, or nothing when cancelled.
    std::function<std::optional<std::string>(wxWindow* parent)> chooseFile;
    // A message box with OK and no icon, captioned with the program's name.
    std::function<void(wxWindow* parent, const wxString& text)> showMessage;
    // Opens a web page in the user's browser.
    std::function<void(const std::string& address)> openWebPage;
    // Shows the About box.
    std::function<void(wxWindow* parent)> showAbout;
    // Pops up a menu at the mouse and runs the item chosen.
    std::function<void(wxWindow* parent, wxMenu& menu)> popUpMenu;
};

// The filter of the open-file dialog: four file types, the first selected.
wxString OpenFileFilter();
// The open-file dialog of Add, titled "Select Picture", starting at "Gifpic".
std::unique_ptr<wxFileDialog> NewOpenFileDialog(wxWindow* parent);

// The window that tells which file of the start-up batch is being converted.
// Its bar reaches its end after the last file and stays there a moment.
class StartUpProgress final : public wxDialog {
public:
    explicit StartUpProgress(std::size_t total);
    // Before file number (counted from 1) of total.
    void Step(std::size_t number, std::size_t total, const wxString& text);
    // After the last file: the bar full, shown for a moment.
    void Finish();
    const wxGauge& Bar() const { return *bar; }

private:
    void Paint();

    wxStaticText* label = nullptr;
    wxGauge* bar = nullptr;
};

class ConverterDialog final : public wxDialog {
public:
    // arguments: the command line (program first). Empties the output
    // folder and converts the source folder before it returns.
    explicit ConverterDialog(const std::vector<std::string>& arguments, ConverterDialogSeams seams = {});
    ~ConverterDialog() override;

    // The button handlers, also driven by the tests.
    void OnAbout();
    void OnAdd();
    void OnDeleteAll();
    void OnConvert();

    // The right-click menu of the dialog's free area: the picture options,
    // checked as they are now.
    std::unique_ptr<wxMenu> CreateOptionsMenu() const;
    // A choice from that menu: the option changes for every later picture
    // and is kept for the next run.
    void OnOptionsMenu(int id);

    PictureCtrl& Preview() { return session->Preview(); }
    PreviewWindow& PreviewArea() { return *previewWindow; }
    const std::string& CurrentDir() const { return currentDir; }
    // The preview's rectangle in client coordinates: where the hand shows
    // and a click opens the web page.
    wxRect LinkArea() const;

    // Shown in a message box once the action under way is done, or, from
    // another thread, as soon as the GUI thread gets to it; text that comes
    // in meanwhile joins it (see MessageQueue).
    void ShowMessage(const wxString& text);

    // True while an action waits for the preview's animation to end: the
    // buttons are disabled and the cursor is busy meanwhile.
    bool IsWaitingForPlayback() const { return session && session->Waiter().Waiting(); }
    // The most room the preview may take: down to the buttons, and as far
    // from the right edge as it is from the left.
    wxSize PreviewRoom() const;

private:
    class DialogReporter;

    // Runs action at once when no animation plays, else once it has ended,
    // without blocking meanwhile.
    void AfterPlayback(std::function<void()> action);
    void ShowWaiting();
    void EndDialog();
    void CreateControls();
    void RunStartUp(const std::vector<std::string>& arguments);
    void OnCharHook(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    ConverterDialogSeams seams;
    std::string currentDir;
    std::unique_ptr<MessageQueue> messages;
    std::unique_ptr<DialogReporter> reporter;
    std::unique_ptr<ConverterSession> session;
    // Polls for the animation's end while an action waits.
    wxTimer waitTimer;
    bool waitingShown = false;
    PreviewWindow* previewWindow = nullptr;
    // Lets reports queued from the playback thread find out whether the
    // dialog is still there; lives exactly as long as the dialog.
    const std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
};

}  // namespace panelcast
