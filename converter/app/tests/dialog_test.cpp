// The main dialog in a real window: start-up, Add, DeleteAll, Convert and the
// preview's link area, with the modal windows replaced through seams.
#include <gtest/gtest.h>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif
#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/collpane.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/app/about_dialog.h"
#include "converter/app/converter_dialog.h"
#include "converter/app/file_dialog.h"
#include "converter/app/manual_link.h"
#include "converter/app/message_box.h"
#include "converter/app/options_menu.h"
#include "converter/app/picture_settings.h"
#include "converter/app/preview_fit.h"
#include "converter/app/preview_window.h"
#include "converter/app/show_list.h"
#include "converter/app/tests/gui_test_support.h"
#include "converter/output/package_writer.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::AnimatedGif;
using testing_support::FileNames;
using testing_support::GrayBmp;
using testing_support::ReadFile;
using testing_support::RunUntil;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::kOnWindows;
const std::string kScript = kPackagingScriptName;

// An animation that takes a while to convert (some hundred milliseconds),
// so that an action can come while it does: 200 frames of 200 x 200.
std::string SlowAnimation() {
    std::vector<testing_support::GifFrameSpec> frames;
    for (int k = 0; k < 200; ++k)
        frames.push_back(
            testing_support::FrameSpec(0, 0, 200, 200, std::vector<std::uint8_t>(200 * 200, k % 2), 1, 100, -1));
    const testing_support::Bytes gif = testing_support::BuildGif(200, 200, {0xFFFFFF, 0x000000}, frames);
    return std::string(gif.begin(), gif.end());
}

class DialogTest : public ::testing::Test {
protected:
    // The functions hold a pointer to the fixture, so the dialog that gets them must end before
    // the fixture does; TearDown sees to that.
    ConverterDialogSeams Seams() {
        ConverterDialogSeams seams;
        seams.chooseFile = [this](wxWindow*) -> std::optional<std::string> {
            // An empty queue answers as Cancel does, so a file dialog no test asked for cannot
            // block the run.
            if (choices.empty()) return std::nullopt;
            auto choice = choices.front();
            choices.pop_front();
            return choice;
        };
        seams.showMessage = [this](wxWindow*, const wxString& text) {
            messages.push_back(text.utf8_string());
        };
        seams.openWebPage = [this](const std::string& address) { opened.push_back(address); };
        return seams;
    }

    // arguments is the whole command line: the program's name first, then the folder to convert,
    // if any. choices, messages and opened carry over from one call to the next, so a test that
    // opens several dialogs clears what it counts.
    ConverterDialog& Open(std::vector<std::string> arguments) {
        // A dialog holds the output folder's lock to its end: the one before
        // closes first, as a program ends before the next one starts.
        dialog.reset();
        dialog = std::make_unique<ConverterDialog>(arguments, Seams());
        dialog->RunStartUp();
        return *dialog;
    }
    ConverterDialog& OpenOnSource() { return Open({"panelcast", source.Path().string()}); }

    // Adds path through the Add button's handler, as if chosen in the dialog.
    void Add(const std::optional<std::string>& path) {
        // An empty optional goes into the queue too: it is the user's Cancel, taken in its turn
        // like a file.
        choices.push_back(path);
        dialog->OnAdd();
    }

    std::string Index() const {
        const fs::path index = work.Path() / "adv" / "advertising.index";
        return fs::exists(index) ? ReadFile(index) : std::string();
    }
    std::vector<std::string> Output() const { return FileNames(work.Path() / "adv"); }
    // The size the preview shows a panel picture of width x height at.
    wxSize Shown(int width, int height) const {
        const wxSize room = dialog->PreviewRoom();
        const ShownSize shown = FillWithWholeScale(width, height, room.x, room.y);
        return wxSize(shown.width, shown.height);
    }

    void TearDown() override {
        // An action may still be waiting for an animation when a test ends, also when it ended
        // early on a failed ASSERT. It gets up to 20 seconds of event loop to finish, then
        // playback itself is waited for. Just then may the dialog go, while the folders it writes
        // to and the lists its seams fill still exist.
        if (dialog)
            RunUntil([this] { return !dialog->IsWaitingForPlayback(); }, std::chrono::milliseconds(20000));
        if (dialog) dialog->Preview().WaitForPlayback();
        dialog.reset();
    }

    TempDir work;
    TempDir source;
    // Built from work, so it must be declared after it: members are initialised in the order they
    // are declared, and destroyed in the reverse one.
    testing_support::CurrentDirectory cwd{work.Path()};
    std::deque<std::optional<std::string>> choices;
    std::vector<std::string> messages;
    std::vector<std::string> opened;
    // Last of the members, so that it would be destroyed first even without TearDown: its seams
    // point into the lists above.
    std::unique_ptr<ConverterDialog> dialog;
};

// What the batch converts, and in which order, is the session's; here the
// dialog's argument reaches it and the package is there when the window is.
TEST_F(DialogTest, StartUpRunsTheBatchOfItsArgument) {
    fs::create_directories(work.Path() / "adv");
    // A leftover of an earlier run: the exact list of names expected below shows that the batch
    // removed it.
    WriteFile(work / "adv/old.dob", "old");
    WriteFile(source / "b.txt", "hello");
    // Written after b.txt but expected before it in the index, so the order cannot come from the
    // order in which the files were made.
    WriteFile(source / "a.bmp", GrayBmp(2, 2));

    OpenOnSource();

    EXPECT_EQ(Output(), (std::vector<std::string>{"a.dob", "advertising.index", "b-01.txt"}));
    // A picture's line is followed by an empty line, the line of a text's page is not. The other
    // expected indexes follow the same pattern.
    EXPECT_EQ(Index(), "a.dob,3000\n\nb-01.txt,6000\n");
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, AddHandsTheChosenFileToTheSessionAndCancelDoesNothing) {
    WriteFile(source / "photo.bmp", GrayBmp(4, 3));
    Open({"panelcast"});

    Add(source / "photo.bmp");
    EXPECT_EQ(Index(), "photo.dob,3000\n\n");
    EXPECT_TRUE(RunUntil([this] { return dialog->LinkArea().GetSize() == Shown(4, 3); }))
        << "the preview shows the picture added, filling its room";

    Add(std::nullopt);
    EXPECT_EQ(Output(), (std::vector<std::string>{"advertising.index", "photo.dob"}));
    EXPECT_EQ(Index(), "photo.dob,3000\n\n");
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, AddLetsARunningAnimationFinishBeforeTheNextFile) {
    WriteFile(source / "first.gif", AnimatedGif(4, 0));
    WriteFile(source / "second.txt", "next");
    Open({"panelcast"});
    Add(source / "first.gif");
    // Called while the first file's animation may still be playing. The call can return before the
    // text is converted, so the index is read after the wait below.
    Add(source / "second.txt");
    ASSERT_TRUE(RunUntil([this] { return !dialog->IsWaitingForPlayback(); }));
    // Four frames in their order, with 1500 for the last against 500 for the others, and the text
    // after the whole animation: no line of second.txt may stand between two frames.
    EXPECT_EQ(Index(),
              "first-01.dob,500\nfirst-02.dob,500\nfirst-03.dob,500\nfirst-04.dob,1500\n\n"
              "second-01.txt,6000\n");
}

TEST_F(DialogTest, AddReportsAFileThatCannotBeRead) {
    Open({"panelcast"});
    Add(source / "missing.txt");
    ASSERT_EQ(messages.size(), 1u);
    // The reason and the name are looked for one by one, which leaves the wording and the rest of
    // the path between them open.
    EXPECT_NE(messages[0].find("Cant find file!"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("missing.txt"), std::string::npos) << messages[0];
}

TEST_F(DialogTest, AReportNamesAFileWhoseNameIsNoUtf8) {
    Open({"panelcast"});
    // The full stop ends the hex escape; a letter from a to f in its place would be read as a
    // further digit of it.
    Add(source / "caf\xe9.txt");  // Latin-1 bytes, and no such file
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Cant find file!"), std::string::npos) << messages[0];
    // Looks no further than "caf": the byte after it is no UTF-8 by itself, and how the message
    // shows it is left open. What counts is that the text is not lost as a whole in the
    // conversion.
    EXPECT_NE(messages[0].find("caf"), std::string::npos) << messages[0];
}

// That DeleteAll acts at once after an animation is
// ActionsAfterAnAnimationActAtOnce.
TEST_F(DialogTest, DeleteAllReachesTheSession) {
    WriteFile(source / "photo.bmp", GrayBmp(2, 2));
    Open({"panelcast"});
    Add(source / "photo.bmp");
    // Without this the check after DeleteAll would also pass if Add had written nothing.
    ASSERT_FALSE(Output().empty());

    dialog->OnDeleteAll();
    EXPECT_TRUE(Output().empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, ConvertWithoutAScriptSaysWhy) {
    Open({"panelcast"});
    dialog->OnConvert();
    EXPECT_EQ(messages, std::vector<std::string>{"启动出错!\n" + kScript + ": no such file in " +
                                                 work.Path().string()});
    EXPECT_FALSE(dialog->IsScriptRunning());
    EXPECT_TRUE(dialog->FindWindow(kIdConvert)->IsEnabled());
}

TEST_F(DialogTest, ConvertIsOffWhileTheScriptRunsAndAFailedScriptSaysHowItEnded) {
    // cmd's echo keeps a space before >&2, and takes a digit there for a
    // stream: the lines are words.
    WriteFile(work / kScript,
              kOnWindows ? "@echo started>>runs\r\n@echo first>&2\r\n@echo second>&2\r\n@echo third>&2\r\n"
                           "@echo fourth>&2\r\n@echo fifth>&2\r\n@echo sixth>&2\r\n@exit 3\r\n"
                         : "echo started >> runs\nsleep 0.5\n"
                           "for w in first second third fourth fifth sixth; do echo $w >&2; done\nexit 3\n");
    Open({"panelcast"});
    dialog->OnConvert();
    EXPECT_TRUE(dialog->IsScriptRunning());
    EXPECT_FALSE(dialog->FindWindow(kIdConvert)->IsEnabled()) << "one script at a time";
    EXPECT_FALSE(dialog->FindWindow(kIdAdd)->IsEnabled()) << "nothing is written while the script packs";
    EXPECT_FALSE(dialog->FindWindow(kIdDeleteAll)->IsEnabled());
    ASSERT_TRUE(RunUntil([this] { return !dialog->IsScriptRunning(); }));
    for (int id : {kIdAdd, kIdDeleteAll, kIdConvert}) EXPECT_TRUE(dialog->FindWindow(id)->IsEnabled()) << id;
    EXPECT_EQ(ReadFile(work.Path() / "runs"), kOnWindows ? "started\r\n" : "started\n");
    EXPECT_EQ(
        messages,
        std::vector<std::string>{kScript + " ended with exit status 3:\nsecond\nthird\nfourth\nfifth\nsixth"})
        << "the status and the last lines of its standard error";
    EXPECT_EQ(dialog->StatusLine().utf8_string(), kScript + " ended with exit status 3");
}

TEST_F(DialogTest, ConvertStartsTheScript) {
    WriteFile(work / kScript,
              kOnWindows ? "@copy adv\\advertising.index packed.tmp >nul && move packed.tmp packed >nul\r\n"
                         : "cat adv/advertising.index > packed.tmp && mv packed.tmp packed\n");
    WriteFile(source / "photo.bmp", GrayBmp(2, 2));
    Open({"panelcast"});
    Add(source / "photo.bmp");

    dialog->OnConvert();
    EXPECT_TRUE(messages.empty());
    ASSERT_TRUE(RunUntil([this] { return fs::exists(work.Path() / "packed"); })) << "the script did not run";
    EXPECT_EQ(ReadFile(work.Path() / "packed"), "photo.dob,3000\n\n");
}

TEST_F(DialogTest, ThePreviewLinkAreaFollowsThePictureSize) {
    WriteFile(source / "small.bmp", GrayBmp(10, 8));
    Open({"panelcast"});
    dialog->Show();
    ASSERT_TRUE(RunUntil([this] { return dialog->IsShownOnScreen(); }));
    testing_support::RunFor(std::chrono::milliseconds(300));

    wxUIActionSimulator mouse;
    auto clickAt = [&](wxPoint client) {
        mouse.MouseMove(dialog->ClientToScreen(client));
        testing_support::RunFor(std::chrono::milliseconds(100));
        mouse.MouseClick();
        testing_support::RunFor(std::chrono::milliseconds(200));
    };

    const wxRect empty = dialog->LinkArea();
    EXPECT_EQ(empty, wxRect(dialog->ConvertDialogToPixels(wxPoint(20, 16)),
                            dialog->ConvertDialogToPixels(wxSize(44, 36))));
    clickAt(empty.GetPosition() + wxPoint(empty.width - 2, empty.height - 2));
    EXPECT_EQ(opened, std::vector<std::string>{ManualAddress()}) << "a click opens the manual with no picture";

    Add(source / "small.bmp");
    testing_support::RunFor(std::chrono::milliseconds(100));
    const wxRect area = dialog->LinkArea();
    EXPECT_EQ(area, wxRect(empty.GetPosition(), Shown(10, 8)));
    EXPECT_GT(area.width, empty.width) << "a whole-number scale fills the room";
    clickAt(area.GetPosition() + wxPoint(area.width - 1, area.height - 1));
    EXPECT_EQ(opened.size(), 2u) << "inside the picture";
    clickAt(area.GetPosition() + wxPoint(area.width + 1, area.height - 1));
    EXPECT_EQ(opened.size(), 2u) << "outside the picture";
    dialog->Hide();
}

TEST_F(DialogTest, ReportsFromThePlaybackThreadComeOneBoxAtATimeInTheirOrder) {
    // Frame 3 cannot be written (a folder in its way): the playback thread
    // reports it, takes the animation out again and says so. An animation
    // goes in whole or not at all, so these are its only reports; how lines
    // arriving while a box is open share the next box is MessageQueue's.
    WriteFile(source / "anim.gif", AnimatedGif(8, 0));
    int open = 0;
    int mostOpen = 0;
    ConverterDialogSeams seams = Seams();
    // Counts how many boxes are open at a time. ++open comes before the nested event loop and
    // --open after it, so a box opened from inside that loop would raise mostOpen to 2.
    seams.showMessage = [&](wxWindow*, const wxString& text) {
        messages.push_back(text.utf8_string());
        mostOpen = std::max(mostOpen, ++open);
        // The user reads the box for a while; its event loop runs meanwhile.
        testing_support::RunFor(std::chrono::milliseconds(250));
        --open;
    };
    dialog = std::make_unique<ConverterDialog>(std::vector<std::string>{"panelcast"}, seams);
    dialog->RunStartUp();
    // Made after the start-up, which has to leave the adv folder behind: create_directory makes
    // one level and fails where the parent is missing.
    fs::create_directory(work.Path() / "adv" / "anim-03.dob");

    Add(source / "anim.gif");
    ASSERT_TRUE(RunUntil([this] { return !dialog->Preview().IsPlaying(); }));
    // Playback has ended, but its reports may still be on their way or on show. Two boxes of 250
    // ms each, one after the other, fit in these 600 ms.
    testing_support::RunFor(std::chrono::milliseconds(600));

    EXPECT_EQ(mostOpen, 1) << "no box opens inside another";
    // Joined into one text, because whether the two reports share a box or come in two is not what
    // is tested here.
    std::string all;
    for (const std::string& box : messages) all += box + "\n";
    const std::size_t failed = all.find("anim-03.dob: cannot create the file");
    ASSERT_NE(failed, std::string::npos) << all;
    // The search starts where the first report was found, so it also proves the order: the failure
    // first, the removal after it.
    EXPECT_NE(all.find("anim.gif: is left out: the 2 frame(s) written before are removed again", failed),
              std::string::npos)
        << all;
    // anim-03.dob is the folder put in the way, not a frame. It was there before the animation and
    // must survive its removal.
    EXPECT_EQ(Output(), (std::vector<std::string>{"advertising.index", "anim-03.dob"}))
        << "frames 1 and 2 are gone again";
    EXPECT_EQ(Index(), "");
}

TEST_F(DialogTest, TheProblemsOfOneActionShareOneBoxWithAllOfThemInItsDetails) {
    // Folders named like texts cannot be paged: seven problems in one batch.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"})
        fs::create_directories(source.Path() / name);
    std::vector<MessageBoxText> boxes;
    ConverterDialogSeams seams = Seams();
    // This seam gets the box in its parts, text, details and kind, where showMessage gets one
    // string. The details can be checked through it without opening a window.
    seams.showBox = [&](wxWindow*, const MessageBoxText& box) { boxes.push_back(box); };
    dialog = std::make_unique<ConverterDialog>(std::vector<std::string>{"panelcast", source.Path().string()},
                                               seams);
    dialog->RunStartUp();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& box = boxes[0].text;
    EXPECT_NE(box.find("a.txt"), std::string::npos) << box;
    // Seven problems: a to e are shown in their order, f is the first one left out, and 7 - 5
    // gives the "2 more".
    EXPECT_LT(box.find("a.txt"), box.find("e.txt")) << box;
    EXPECT_EQ(box.find("f.txt"), std::string::npos) << box;
    EXPECT_NE(box.find("and 2 more"), std::string::npos) << box;
    EXPECT_NE(boxes[0].details.find("g.txt"), std::string::npos) << "every line behind the box's details";
    EXPECT_EQ(boxes[0].kind, MessageKind::Error);
}

// What the start-up batch could not take is said in the box after it.
TEST_F(DialogTest, StartUpSaysWhatItCouldNotConvert) {
    WriteFile(work / "plain-file", "x");
    fs::create_directories(source.Path() / "photos");
    WriteFile(source / "photos/a.png", "p");
    WriteFile(source / "photos/b.jpg", "j");
    WriteFile(source / "photos/c.txt", "text");
    struct Case {
        fs::path argument;
        std::string said;
    };
    // The folder that has something to convert comes last: each round starts a new batch, and the
    // check after the loop reads the index of the final one.
    const Case cases[] = {
        {source.Path() / "missing", (source.Path() / "missing").string() + ": no such folder"},
        {work.Path() / "plain-file", (work.Path() / "plain-file").string() + ": is no folder"},
        {source.Path() / "photos", (source.Path() / "photos").string() +
                                       ": left out 2 files that are neither *.bmp nor *.txt: a.png, b.jpg "
                                       "(add them with Add)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Open does not empty the list, and the count below is for this round alone.
        messages.clear();
        Open({"panelcast", c.argument.string()});
        ASSERT_EQ(messages.size(), 1u);
        // Compares the beginning only, so that the box may say more after it.
        EXPECT_EQ(messages[0].substr(0, c.said.size()), c.said);
    }
    EXPECT_EQ(Index(), "c-01.txt,6000\n") << "the text of the last folder is converted";
}

// The real message box: captioned with the program's name, an icon for the
// kind of its weightiest line, its first lines and "and N more" in the text
// and every line under its details.
TEST_F(DialogTest, TheMessageBoxHasTheIconOfItsKindAndEveryLineInItsDetails) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"})
        fs::create_directories(source.Path() / "seven" / name);
    fs::create_directories(source.Path() / "photos");
    WriteFile(source / "photos/a.png", "p");
    struct Seen {
        wxString caption, text, details;
        long style = 0;
        bool iconShown = false;
        bool detailsPane = false;
    };
    struct Case {
        const char* folder;
        long icon;
        bool details;
    };
    const Case cases[] = {{"seven", wxICON_ERROR, true}, {"photos", wxICON_WARNING, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::vector<Seen> seen;
        wxTimer reader;
        reader.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* box = dynamic_cast<MessageBoxWindow*>(window);
                if (!box || !box->IsModal()) continue;
                Seen one{box->GetTitle(), wxString::FromUTF8(box->Box().text), wxString::FromUTF8(box->Box().details),
                         box->Box().kind == MessageKind::Error ? wxICON_ERROR : wxICON_WARNING};
                std::function<void(wxWindow*)> look = [&](wxWindow* parent) {
                    for (wxWindow* child : parent->GetChildren()) {
                        if (dynamic_cast<wxStaticBitmap*>(child) && child->IsShown()) one.iconShown = true;
                        if (dynamic_cast<wxCollapsiblePane*>(child) && child->IsShown())
                            one.detailsPane = true;
                        look(child);
                    }
                };
                look(box);
                seen.push_back(one);
                box->EndModal(wxID_OK);
            }
        });
        reader.Start(100);
        ConverterDialogSeams seams = Seams();
        seams.showMessage = nullptr;  // the real box
        dialog.reset();
        dialog = std::make_unique<ConverterDialog>(
            std::vector<std::string>{"panelcast", (source.Path() / c.folder).string()}, seams);
        dialog->RunStartUp();
        reader.Stop();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, wxTheApp->GetAppName());
        EXPECT_TRUE(seen[0].style & c.icon);
        EXPECT_TRUE(seen[0].iconShown) << "an icon for its kind";
        EXPECT_EQ(seen[0].detailsPane, c.details);
        if (c.details) {
            EXPECT_NE(seen[0].text.Find("and 2 more"), wxNOT_FOUND) << seen[0].text;
            for (const char* name : {"a.txt", "e.txt", "f.txt", "g.txt"})
                EXPECT_NE(seen[0].details.Find(name), wxNOT_FOUND) << name;
        } else {
            EXPECT_NE(seen[0].text.Find("a.png (add it with Add)"), wxNOT_FOUND) << seen[0].text;
        }
    }
}

TEST_F(DialogTest, FilesThatStayAfterDeleteAllGiveOneBox) {
    // A folder without write permission keeps its files from anyone but
    // root; from root only a read-only disk does. It is the output folder
    // itself: one mounted inside it would be left alone as another file
    // system's.
    testing_support::ScratchMount disk(work.Path() / "adv", 64 * 1024);
    Open({"panelcast"});
    const fs::path locked = work.Path() / "adv" / "locked";
    fs::create_directories(locked);
    for (const char* name : {"a.dob", "b.dob", "c.dob"}) WriteFile(locked / name, "x");
#ifdef _WIN32
    // Windows deletes no file that another program holds open without
    // sharing its deletion.
    std::vector<HANDLE> held;
    for (const char* name : {"a.dob", "b.dob", "c.dob"})
        held.push_back(::CreateFileW((locked / name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    dialog->OnDeleteAll();
    for (HANDLE file : held) ::CloseHandle(file);
#else
    if (disk.Mounted())
        ASSERT_TRUE(disk.MakeReadOnly());
    else
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    dialog->OnDeleteAll();
    if (!disk.Mounted()) fs::permissions(locked, fs::perms::owner_all);
#endif
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("3 files could not be deleted"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find((fs::path("locked") / "").string()), std::string::npos) << messages[0];
}

// An animation goes into the package at once and the preview plays the
// package on its own: the next action acts at once, never after a play.
TEST_F(DialogTest, ActionsAfterAnAnimationActAtOnce) {
    WriteFile(source / "anim.gif", AnimatedGif(20, 65535));  // a play would take 20 x 655 s
    Open({"panelcast"});
    dialog->Show();
    ASSERT_TRUE(RunUntil([this] { return dialog->IsShownOnScreen(); }));
    testing_support::RunFor(std::chrono::milliseconds(300));
    Add(source / "anim.gif");
    ASSERT_TRUE(RunUntil([this] { return dialog->PreviewArea().FrameCount() == 20; }))
        << "the preview plays the package";
    EXPECT_NE(Index().find("anim-20.dob,1500\n\n"), std::string::npos) << "the whole animation is in";

    wxUIActionSimulator mouse;
    wxWindow* deleteAll = dialog->FindWindow(kIdDeleteAll);
    mouse.MouseMove(deleteAll->GetScreenRect().GetPosition() + wxPoint(5, 5));
    testing_support::RunFor(std::chrono::milliseconds(100));
    mouse.MouseClick();
    ASSERT_TRUE(RunUntil([this] { return Output().empty(); }, std::chrono::milliseconds(2000)))
        << "DeleteAll acts at once";
    EXPECT_TRUE(deleteAll->IsEnabled());
    EXPECT_EQ(dialog->PreviewArea().FrameCount(), 0u) << "the preview stops playing";
    testing_support::RunFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(wxIsBusy());

    // Closing acts at once too, with the package whole.
    Add(source / "anim.gif");
    dialog->Close();
    ASSERT_TRUE(RunUntil([this] { return !dialog->IsShown(); }, std::chrono::milliseconds(2000)));
    EXPECT_NE(Index().find("anim-20.dob,1500\n\n"), std::string::npos);
    EXPECT_EQ(Output().size(), 21u) << "the frames and the index, no journal";
}

// An action that waits for an animation still converting turns the buttons
// off; the focus then comes back to the button that had it, so Escape and
// Enter do what they did before.
TEST_F(DialogTest, TheFocusComesBackToTheButtonThatHadItAfterAWait) {
    WriteFile(source / "anim.gif", SlowAnimation());
    int chosen = 0;
    int abouts = 0;
    ConverterDialogSeams seams = Seams();
    seams.chooseFile = [&](wxWindow*) -> std::optional<std::string> {
        ++chosen;
        return chosen == 1 ? std::optional<std::string>(source / "anim.gif") : std::nullopt;
    };
    seams.showAbout = [&](wxWindow*) { ++abouts; };
    dialog = std::make_unique<ConverterDialog>(std::vector<std::string>{"panelcast"}, seams);
    dialog->RunStartUp();
    dialog->Show();
    ASSERT_TRUE(RunUntil([this] { return dialog->IsShownOnScreen(); }));
    wxWindow* add = dialog->FindWindow(kIdAdd);
    add->SetFocus();
    ASSERT_TRUE(RunUntil([&] { return wxWindow::FindFocus() == add; }));

    dialog->OnAdd();
    dialog->OnDeleteAll();
    ASSERT_TRUE(dialog->IsWaitingForPlayback()) << "the animation converted before DeleteAll came";
    EXPECT_FALSE(add->IsEnabled());
    ASSERT_TRUE(RunUntil([this] { return !dialog->IsWaitingForPlayback(); }));
    EXPECT_TRUE(Output().empty()) << "DeleteAll ran once the animation was in";
    testing_support::RunFor(std::chrono::milliseconds(100));

    // Enter presses the button with the focus, not the default one.
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(RunUntil([&] { return chosen == 2; })) << "Enter did not press Add";
    EXPECT_EQ(abouts, 0) << "Enter opened About";
    EXPECT_EQ(wxWindow::FindFocus(), add);
}

// A picture too large for a DOB image is refused unless it is fitted
// (ARefusedPictureLeavesThePreviewAndNamesTheFitOption); fitted, it shows as
// written, inside the room above the buttons. Whatever the preview is asked
// to show, it never grows past that room.
TEST_F(DialogTest, ALargePictureShowsAboveTheButtonsAndThePreviewKeepsToItsRoom) {
    WriteFile(source / "photo.bmp", GrayBmp(1600, 1200));
    Open({"panelcast"});
    PictureOptions fitted = dialog->Preview().Options();
    fitted.fit = true;
    dialog->Preview().SetOptions(fitted);
    Add(source / "photo.bmp");
    testing_support::RunFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Index(), "photo.dob,3000\n\n");

    const wxSize room = dialog->PreviewRoom();
    auto checkInside = [&](const char* what) {
        SCOPED_TRACE(what);
        const wxRect area = dialog->LinkArea();
        EXPECT_LE(area.width, room.x);
        EXPECT_LE(area.height, room.y);
        EXPECT_NEAR(static_cast<double>(area.width) / area.height, 4.0 / 3.0, 0.02) << "its shape kept";
        EXPECT_TRUE(wxRect(wxPoint(0, 0), dialog->GetClientSize()).Contains(area));
        for (int id : {kIdAbout, kIdAdd, kIdConvert, kIdDeleteAll, kIdOptions, kIdStatusLine})
            EXPECT_FALSE(area.Intersects(dialog->FindWindow(id)->GetRect())) << id;
    };
    checkInside("the fitted photo");
    EXPECT_EQ(dialog->LinkArea().GetSize(), wxSize(255, 191)) << "as written";

    dialog->PreviewArea().ResizeTo(1600, 1200);
    checkInside("a picture larger than the room");
    const wxRect area = dialog->LinkArea();
    EXPECT_TRUE(area.width == room.x || area.height == room.y) << "as large as the room allows";
}

// The share of a window's pixels that are not black, as the display has
// them: what the user sees.
#ifdef __WXGTK__
double LitShare(wxWindow& window) {
    GdkWindow* shown = gtk_widget_get_window(window.GetHandle());
    const int width = gdk_window_get_width(shown), height = gdk_window_get_height(shown);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(shown, 0, 0, width, height);
    if (!shot) return 0;
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* bytes = gdk_pixbuf_get_pixels(shot);
    std::size_t lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const guchar* pixel = bytes + y * stride + x * channels;
            if (pixel[0] > 32 || pixel[1] > 32 || pixel[2] > 32) ++lit;
        }
    g_object_unref(shot);
    return width * height > 0 ? static_cast<double>(lit) / (width * height) : 0;
}
#else
double LitShare(wxWindow& window) {
    const wxSize size = window.GetClientSize();
    if (size.x <= 0 || size.y <= 0) return 0;
    wxBitmap shot(size);
    {
        wxClientDC shown(&window);
        wxMemoryDC copy(shot);
        copy.Blit(0, 0, size.x, size.y, &shown, 0, 0);
    }
    const wxImage image = shot.ConvertToImage();
    const unsigned char* pixel = image.GetData();
    std::size_t lit = 0;
    for (int i = 0; i < size.x * size.y; ++i, pixel += 3)
        if (pixel[0] > 32 || pixel[1] > 32 || pixel[2] > 32) ++lit;
    return static_cast<double>(lit) / (size.x * size.y);
}
#endif

// The batch runs in the progress window's own event loop: the window draws
// while an animation of the batch plays, and Cancel ends the batch after the
// file under way, leaving only whole items.
TEST_F(DialogTest, TheStartUpProgressDrawsAndCancelStopsAfterTheFileUnderWay) {
    WriteFile(source / "a.bmp", GrayBmp(4, 4));
    WriteFile(source / "b.bmp", AnimatedGif(12, 0));  // an animation named like a picture
    WriteFile(source / "c.bmp", GrayBmp(4, 4));
    WriteFile(source / "d.txt", "text");
    dialog = std::make_unique<ConverterDialog>(std::vector<std::string>{"panelcast", source.Path().string()},
                                               Seams());
    std::string labelDuring;
    double litDuring = 0;
    wxTheApp->CallAfter([&] {
        // Said before the file converts; the window has been up since a.bmp.
        RunUntil([&] {
            return dialog->Progress() &&
                   dialog->Progress()->Label().GetLabel().utf8_string().find("File 2 of 4") == 0;
        });
        StartUpProgress* window = dialog->Progress();
        if (!window) return;
        labelDuring = window->Label().GetLabel().utf8_string();
        litDuring = LitShare(*window);
        window->Cancel();
    });
    dialog->RunStartUp();
    EXPECT_EQ(dialog->Progress(), nullptr);
    EXPECT_EQ(labelDuring, "File 2 of 4: b.bmp");
    EXPECT_GT(litDuring, 0.3) << "the window is drawn, not a black box";
    // b converts in the tick after its name is shown: the cancel came
    // before it began, or it ended whole; nothing after it starts.
    const std::string index = Index();
    EXPECT_TRUE(index == "a.dob,3000\n\n" ||
                index == "a.dob,3000\n\nb-01.dob,500\nb-02.dob,500\nb-03.dob,500\nb-04.dob,500\nb-05.dob,500\n"
                         "b-06.dob,500\nb-07.dob,500\nb-08.dob,500\nb-09.dob,500\nb-10.dob,500\nb-11.dob,500\n"
                         "b-12.dob,1500\n\n")
        << index;
    EXPECT_NE(dialog->StatusLine().utf8_string().find("(cancelled)"), std::string::npos);
}

// A box fits on the screen: a long line wraps at a readable width, and
// three hundred lines of details scroll instead of pushing OK off it.
// Assistive technologies find the preview as an image with a name.
TEST_F(DialogTest, ThePreviewHasAnAccessibleNameAndRole) {
    Open({"panelcast"});
    EXPECT_EQ(dialog->PreviewArea().GetName(), kPreviewAccessibleName);
#ifdef __WXGTK__
    AtkObject* accessible = gtk_widget_get_accessible(dialog->PreviewArea().GetHandle());
    ASSERT_NE(accessible, nullptr);
    EXPECT_STREQ(atk_object_get_name(accessible), kPreviewAccessibleName);
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_IMAGE);
#endif
}

TEST(MessageBoxWindowLayout, WrapsAndScrollsToStayOnTheScreen) {
    const wxRect screen = wxDisplay(0u).GetClientArea();
    std::string line = "/work/photos/big.bmp: big.dob is not written: the picture is 30000 x 20000 pixels, and a DOB "
                       "image holds at most 255 x 255; turn on \"Fit pictures to the panel\" under Options to fit it";
    std::string details;
    for (int k = 0; k < 300; ++k) details += "/work/photos/p" + std::to_string(k) + ".txt: cannot be read\n";
    MessageBoxWindow box(nullptr, MessageBoxText{line, details, MessageKind::Error});
    EXPECT_LE(box.GetSize().x, screen.width);
    EXPECT_LT(box.WrapWidth(), box.GetTextExtent(wxString::FromUTF8(line)).x) << "the line wraps";
    for (wxWindow* child : box.GetChildren())
        if (auto* pane = dynamic_cast<wxCollapsiblePane*>(child)) pane->Expand();
    box.Fit();
    EXPECT_LE(box.GetSize().y, screen.height) << "the details scroll";
    wxWindow* ok = box.FindWindow(wxID_OK);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(wxRect(wxPoint(0, 0), box.GetClientSize()).Contains(ok->GetRect()));
}

// The bar moves while an animation of the batch converts, and an empty
// source folder is said on the line under the preview.
TEST_F(DialogTest, TheStartUpProgressCountsTheFramesAndAnEmptyFolderIsSaid) {
    WriteFile(source / "anim.bmp", SlowAnimation());  // an animation named like a picture
    dialog = std::make_unique<ConverterDialog>(std::vector<std::string>{"panelcast", source.Path().string()},
                                               Seams());
    std::string labelDuring;
    wxTheApp->CallAfter([&] {
        RunUntil([&] {
            return dialog->Progress() &&
                   dialog->Progress()->Label().GetLabel().utf8_string().find(", frame ") != std::string::npos;
        });
        if (dialog->Progress()) labelDuring = dialog->Progress()->Label().GetLabel().utf8_string();
    });
    dialog->RunStartUp();
    EXPECT_EQ(labelDuring.rfind("File 1 of 1: anim.bmp, frame ", 0), 0u) << labelDuring;
    EXPECT_NE(labelDuring.find(" of 200"), std::string::npos) << labelDuring;

    fs::create_directories(work.Path() / "empty");
    Open({"panelcast", (work.Path() / "empty").string()});
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "start-up: empty holds no *.bmp or *.txt file; nothing was converted");
}

// A start-up batch that finds adv locked by another run says so and
// converts once the lock is free.
TEST_F(DialogTest, AStartUpBatchThatFoundAdvLockedConvertsOnceItIsFree) {
    WriteFile(source / "a.bmp", GrayBmp(4, 4));
    fs::create_directories(work.Path() / "adv");
    auto other = std::make_unique<OutputFolderWriter>(work.Path().string());
    ASSERT_TRUE(other->Open(false, nullptr));
    ASSERT_EQ(other->Lock(false, nullptr), OutputFolderWriter::LockResult::Taken);
    OpenOnSource();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("another run is writing into the output folder"), std::string::npos) << messages[0];
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "start-up: waiting for the other run to leave adv");
    EXPECT_EQ(Index(), "");
    testing_support::RunFor(std::chrono::milliseconds(600));
    EXPECT_EQ(Index(), "") << "nothing while the other run holds it";

    other.reset();
    EXPECT_TRUE(RunUntil([this] { return Index() == "a.dob,3000\n\n"; })) << "the batch runs once adv is free";
    EXPECT_NE(dialog->StatusLine().utf8_string().find("1 of 1 files converted"), std::string::npos)
        << dialog->StatusLine().utf8_string();
}

// Files and folders dropped onto the window: each file as Add takes it, a
// folder as the start-up batch takes one, with its left-out list; adv is
// not emptied first.
TEST_F(DialogTest, DroppedFilesAndFoldersAreConvertedInTheirOrder) {
    WriteFile(work / "first.txt", "first");
    fs::create_directories(source.Path() / "sub");
    WriteFile(source / "b.txt", "bee");
    WriteFile(source / "a.bmp", GrayBmp(4, 4));
    WriteFile(source / "c.png", "not converted from a folder");
    WriteFile(source / "anim.bmp", AnimatedGif(3, 0));
    Open({"panelcast"});
    Add(work / "first.txt");
    dialog->OnDrop({source / "anim.bmp", source.Path().string()});
    ASSERT_TRUE(RunUntil([this] { return Index().find("b-01.txt") != std::string::npos; }));
    EXPECT_EQ(Index(),
              "first-01.txt,6000\nanim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n"
              "a.dob,3000\n\nanim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\nb-01.txt,6000\n");
    std::string all;
    for (const std::string& box : messages) all += box + "\n";
    EXPECT_NE(all.find("c.png (add it with Add)"), std::string::npos) << all;
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "b.txt → 1 page");
}

TEST(StartUpProgressWindow, CancelIsSaidAndTheBarEndsFull) {
    StartUpProgress progress(3);
    progress.Step(2, 3, "File 2 of 3: b.bmp");
    EXPECT_EQ(progress.Bar().GetValue(), StartUpProgress::kStepsPerFile);
    progress.StepFrame(2, 120, 500);
    EXPECT_EQ(progress.Label().GetLabel(), "File 2 of 3: b.bmp, frame 120 of 500");
    EXPECT_EQ(progress.Bar().GetValue(), StartUpProgress::kStepsPerFile * 124 / 100) << "a quarter into the file";
    progress.Step(2, 3, "File 2 of 3: b.bmp");
    EXPECT_FALSE(progress.Cancelled());
    progress.Close();  // the close box cancels, as Cancel does
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_EQ(progress.Label().GetLabel(), "File 2 of 3: b.bmp (stopping after this file)");
    progress.Finish();
    EXPECT_EQ(progress.Bar().GetValue(), progress.Bar().GetRange());
}

// Closing while an animation converts waits for its end (it is written as
// fast as the command-line tool writes it), and then ends the dialog even
// with the About box open over it.
TEST_F(DialogTest, ClosingEndsTheDialogOnceTheAnimationHasEndedWithAboutOpen) {
    WriteFile(source / "anim.gif", SlowAnimation());
    dialog = std::make_unique<ConverterDialog>(std::vector<std::string>{"panelcast"}, Seams());
    dialog->RunStartUp();
    bool aboutWasOpen = false;
    bool timedOut = false;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timedOut = true;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<wxDialog*>(window); box && box->IsModal())
                box->EndModal(wxID_CANCEL);
    });
    wxTheApp->CallAfter([&] {
        Add(source / "anim.gif");
        dialog->Close();
        wxTheApp->CallAfter([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (window->GetLabel() == "About Panelcast") aboutWasOpen = true;
        });
        dialog->OnAbout();  // the real box, until the close ends it
    });
    watchdog.StartOnce(15000);
    dialog->ShowModal();
    watchdog.Stop();
    EXPECT_TRUE(aboutWasOpen);
    EXPECT_FALSE(timedOut) << "the dialog did not end by itself";
    EXPECT_NE(Index().find("anim-200.dob"), std::string::npos) << "the animation is in whole";
}

TEST_F(DialogTest, ProblemsWaitWhileTheAboutBoxIsOpen) {
    WriteFile(source / "anim.gif", AnimatedGif(4, 0));
    // Any number but 0: if OnAbout did not call the seam, the check for 0 would fail and not pass
    // by chance.
    std::size_t shownDuring = 99;
    ConverterDialogSeams seams = Seams();
    // Stands for the About box: it is open for as long as this function runs. It lets the
    // animation fail and then waits 200 ms more, time enough for a report that is not held back to
    // show up.
    seams.showAbout = [&](wxWindow*) {
        RunUntil([&] { return !dialog->Preview().IsPlaying(); });
        testing_support::RunFor(std::chrono::milliseconds(200));
        shownDuring = messages.size();
    };
    dialog = std::make_unique<ConverterDialog>(std::vector<std::string>{"panelcast"}, seams);
    dialog->RunStartUp();
    fs::create_directory(work.Path() / "adv" / "anim-02.dob");  // frame 2 cannot be written
    Add(source / "anim.gif");
    dialog->OnAbout();
    EXPECT_EQ(shownDuring, 0u) << "no box over About";
    // The report held back is delivered through the event loop once About has closed.
    testing_support::RunFor(std::chrono::milliseconds(200));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("anim-02.dob"), std::string::npos) << messages[0];
}

// The line under the preview says what the last action did, and the preview
// shows it as the panel does: a text's first page, an animation's frames
// looping at their times.
TEST_F(DialogTest, ThePreviewAndTheLineUnderItShowWhatWasAdded) {
    WriteFile(source / "photo.bmp", GrayBmp(4, 3));
    WriteFile(source / "notes.txt", std::string(60, 'x'));
    WriteFile(source / "anim.gif", AnimatedGif(4, 0));
    Open({"panelcast"});

    Add(source / "photo.bmp");
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "photo.bmp → photo.dob, 4 × 3");
    EXPECT_EQ(dialog->PreviewArea().FrameCount(), 1u) << "a still shows as the panel shows it";

    dialog->Show();
    ASSERT_TRUE(RunUntil([this] { return dialog->IsShownOnScreen(); }));
    Add(source / "notes.txt");
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "notes.txt → 2 pages");
    EXPECT_EQ(dialog->PreviewArea().FrameCount(), 1u);
    EXPECT_TRUE(RunUntil([this] { return dialog->LinkArea().GetSize() == Shown(11 * 16, 5 * 16); }))
        << "the first page, 11 x 5 cells, filling the room";
    testing_support::RunFor(std::chrono::milliseconds(200));
    const double lit = LitShare(dialog->PreviewArea());
    // Dark letters on the panel's light ground: neither a black box nor a
    // blank one.
    EXPECT_GT(lit, 0.5) << "the page is drawn";
    EXPECT_LT(lit, 0.99) << "with its letters";

    Add(source / "anim.gif");
    ASSERT_TRUE(RunUntil([this] { return dialog->PreviewArea().FrameCount() == 4; }));
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "anim.gif → 4 frames (2 s)");
    // Each frame stays for its time in the index, 500 ms.
    ASSERT_TRUE(RunUntil([this] { return dialog->PreviewArea().ShownFrame() == 1; }));
    const auto second = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunUntil([this] { return dialog->PreviewArea().ShownFrame() == 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - second, std::chrono::milliseconds(450));
    EXPECT_TRUE(RunUntil([this] { return dialog->PreviewArea().ShownFrame() == 3; }));
    EXPECT_TRUE(RunUntil([this] { return dialog->PreviewArea().ShownFrame() == 0; })) << "it loops";
    dialog->Hide();

    dialog->OnDeleteAll();
    EXPECT_EQ(dialog->PreviewArea().FrameCount(), 0u) << "until the next action";
    EXPECT_TRUE(Output().empty());
}

// After each action the preview shows what adv then holds: the batch's
// last item (an animation playing), the page Convert packs, and after
// DeleteAll the empty panel, not the picture deleted.
TEST_F(DialogTest, AfterEachActionThePreviewShowsWhatThePackageHolds) {
    WriteFile(source / "a.bmp", GrayBmp(4, 3));
    WriteFile(source / "b.bmp", AnimatedGif(3, 0));  // the batch takes .bmp names
    WriteFile(work / "notes.txt", std::string(60, 'x'));  // not in the batch
    WriteFile(work / kScript, kOnWindows ? "@exit 0\r\n" : "exit 0\n");
    OpenOnSource();
    EXPECT_EQ(dialog->PreviewArea().FrameCount(), 3u) << "the batch's animation, looping";

    dialog->Show();
    ASSERT_TRUE(RunUntil([this] { return dialog->IsShownOnScreen(); }));
    Add(work / "notes.txt");
    ASSERT_EQ(dialog->PreviewArea().FrameCount(), 1u);
    dialog->OnConvert();
    EXPECT_EQ(dialog->PreviewArea().FrameCount(), 1u) << "the page stays shown";
    testing_support::RunFor(std::chrono::milliseconds(200));
    EXPECT_GT(LitShare(dialog->PreviewArea()), 0.5) << "the page, not a black box";
    ASSERT_TRUE(RunUntil([this] { return !dialog->IsScriptRunning(); }));

    Add(source / "a.bmp");
    dialog->OnDeleteAll();
    EXPECT_EQ(dialog->PreviewArea().FrameCount(), 0u);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_FALSE(dialog->Preview().CopyMemoryPicture(pixels, width, height)) << "the deleted picture is gone";
    dialog->Hide();
}

// The preview shows the panel's picture, in its 16 grays with the options
// in force (here inverted), and Original shows the picture as it was read.
TEST_F(DialogTest, ThePreviewShowsThePanelsGraysAndOriginalTheColours) {
    const testing_support::Bytes red = testing_support::BuildBmp(4, 2, std::vector<std::uint32_t>(8, 0xFF0000));
    WriteFile(source / "red.bmp", std::string(red.begin(), red.end()));
    Open({"panelcast"});
    dialog->OnOptionsMenu(kIdInvert);
    Add(source / "red.bmp");
    const wxImage panel = dialog->PreviewArea().ShownImage();
    ASSERT_TRUE(panel.IsOk());
    EXPECT_EQ(panel.GetSize(), wxSize(4, 2));
    EXPECT_EQ(panel.GetRed(0, 0), panel.GetGreen(0, 0)) << "a gray";
    EXPECT_EQ(panel.GetRed(0, 0), panel.GetBlue(0, 0));
    EXPECT_GT(panel.GetRed(0, 0), 128) << "red is dark; inverted, the panel shows it light";

    dialog->OnOriginal(true);
    const wxImage original = dialog->PreviewArea().ShownImage();
    ASSERT_TRUE(original.IsOk());
    EXPECT_EQ(original.GetRed(0, 0), 255);
    EXPECT_EQ(original.GetGreen(0, 0), 0);
    EXPECT_EQ(dialog->LinkArea().GetSize(), Shown(4, 2));
    dialog->OnOriginal(false);
    EXPECT_EQ(dialog->PreviewArea().ShownImage().GetRed(0, 0), panel.GetRed(0, 0));
    dialog->OnOptionsMenu(kIdInvert);  // the settings file is the user's
}

// The window can be made larger (the preview grows with it) or narrower
// (the buttons close up, in their order, on screen); its size is kept for
// the next run.
TEST_F(DialogTest, TheWindowResizesKeepsItsButtonsInOrderAndRemembersItsSize) {
    WriteFile(source / "photo.bmp", GrayBmp(16, 8));
    Open({"panelcast"});
    Add(source / "photo.bmp");
    const wxSize first = dialog->LinkArea().GetSize();
    auto expectButtonsInOrder = [this](const char* when) {
        SCOPED_TRACE(when);
        const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
        const wxRect preview = dialog->FindWindow(kIdPreview)->GetRect();
        int left = -1;
        for (int id : {kIdOriginal, kIdAdd, kIdDeleteAll, kIdConvert, kIdAbout, kIdOptions}) {
            const wxRect button = dialog->FindWindow(id)->GetRect();
            EXPECT_TRUE(client.Contains(button)) << id;
            EXPECT_GT(button.GetLeft(), left) << id;
            EXPECT_GT(button.GetTop(), preview.GetBottom()) << id;
            left = button.GetRight();
        }
    };
    expectButtonsInOrder("at first");

    dialog->SetClientSize(wxSize(1100, 900));
    testing_support::RunFor(std::chrono::milliseconds(100));
    expectButtonsInOrder("larger");
    EXPECT_GT(dialog->LinkArea().GetWidth(), first.x) << "the preview grows";
    EXPECT_EQ(dialog->LinkArea().GetSize(), Shown(16, 8));
    EXPECT_GT(dialog->FindWindow(kIdAdd)->GetPosition().y, 800) << "the buttons stay at the bottom";

    dialog->SetClientSize(dialog->GetMinClientSize());
    testing_support::RunFor(std::chrono::milliseconds(100));
    expectButtonsInOrder("narrowest");

    dialog->SetClientSize(wxSize(900, 700));
    dialog->Close();
    ASSERT_TRUE(RunUntil([this] { return !dialog->IsShown(); }));
    Open({"panelcast"});
    EXPECT_EQ(dialog->GetClientSize(), wxSize(900, 700)) << "kept in the settings";
    EXPECT_TRUE(SaveWindowSize({}));  // the next tests open at the first size
}

TEST_F(DialogTest, ARefusedPictureLeavesThePreviewAndNamesTheFitOption) {
    WriteFile(source / "big.bmp", GrayBmp(300, 200));
    Open({"panelcast"});
    // Taken before the Add, so that the comparison below shows the refused picture has changed
    // neither place nor size.
    const wxRect empty = dialog->LinkArea();
    Add(source / "big.bmp");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"Fit pictures to the panel\" under Options"), std::string::npos)
        << messages[0];
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "big.bmp is left out");
    testing_support::RunFor(std::chrono::milliseconds(100));
    EXPECT_EQ(dialog->LinkArea(), empty);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // The control has no memory picture to give, so the old area is not just a preview that failed
    // to follow a new one.
    EXPECT_FALSE(dialog->Preview().CopyMemoryPicture(pixels, width, height)) << "no picture is shown";
    // Whether a refused file leaves an empty output folder or one with an index is left open; a
    // DOB file must not be there.
    EXPECT_TRUE(Output() == std::vector<std::string>{} ||
                Output() == std::vector<std::string>{"advertising.index"});
}

TEST(DialogPaths, FoldersOfAnyLengthWork) {
    if (kOnWindows && testing_support::UnderWine())
        GTEST_SKIP() << "Wine's GetFinalPathNameByHandleW takes no path longer than MAX_PATH";
    TempDir root;
    fs::path work = root.Path();
    while (work.string().size() < 400) work /= std::string(60, 'w');
    const fs::path source = work / std::string(120, 's');
    fs::create_directories(source);
    WriteFile(source / "notes.txt", "words");
    WriteFile(work / kScript, kOnWindows ? "@type nul > packed\r\n" : "touch packed\n");
    testing_support::CurrentDirectory cwd(work);
    std::vector<std::string> messages;
    ConverterDialogSeams seams;
    seams.showMessage = [&](wxWindow*, const wxString& text) { messages.push_back(text.utf8_string()); };

    ConverterDialog dialog({"panelcast", source.string()}, seams);
    dialog.RunStartUp();
    EXPECT_EQ(dialog.CurrentDir(), work.string());
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(ReadFile(work / "adv" / "advertising.index"), "notes-01.txt,6000\n");
    dialog.OnConvert();
    EXPECT_TRUE(RunUntil([&] { return fs::exists(work / "packed"); }));
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, WindowHasItsCaptionButtonsAndLayout) {
    Open({"panelcast"});
    EXPECT_EQ(dialog->GetTitle(), "Panelcast");
    EXPECT_EQ(dialog->GetClientSize(), dialog->ConvertDialogToPixels(wxSize(384, 250)));
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(dialog->HasFlag(wxMINIMIZE_BOX));
    EXPECT_TRUE(dialog->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(dialog->GetIcons().GetIcon(wxSize(32, 32)).IsOk());
    EXPECT_TRUE(dialog->GetIcons().GetIcon(wxSize(16, 16)).IsOk());

    // What a user meets: the controls in their tab order with their labels,
    // the buttons at the size they have always had, all inside the window,
    // none over another, and Add, DeleteAll, Convert, About from left to
    // right below the preview. Where exactly each stands is the code's.
    struct Control {
        int id;
        const char* label;
        wxSize size;  // in dialog units; none for the preview, which follows its picture
    };
    const Control controls[] = {
        {kIdPreview, "", {}},
        {kIdShowList, "", {}},
        {kIdStatusLine, "", {}},
        {kIdOriginal, "O&riginal", {48, 15}},
        {kIdAdd, "&Add", {48, 15}},
        {kIdDeleteAll, "&DeleteAll", {48, 15}},
        {kIdConvert, "&Convert", {48, 15}},
        {kIdAbout, "A&bout", {50, 16}},
        {kIdOptions, "&Options", {48, 15}},
    };
    const wxWindowList& children = dialog->GetChildren();
    ASSERT_EQ(children.size(), std::size(controls));
    const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
    std::size_t order = 0;
    for (const Control& control : controls) {
        SCOPED_TRACE(control.id);
        wxWindow* window = children[order++];
        EXPECT_EQ(window->GetId(), control.id) << "tab order";
        // A plain window's label is its name on Windows ("panel").
        if (!kOnWindows || *control.label) {
            EXPECT_EQ(window->GetLabel(), control.label);
        }
        if (control.size != wxSize()) {
            EXPECT_EQ(window->GetSize(), dialog->ConvertDialogToPixels(control.size));
        }
        EXPECT_TRUE(client.Contains(window->GetRect())) << "inside the client area";
        for (wxWindow* other : children) {
            if (other != window) {
                EXPECT_FALSE(window->GetRect().Intersects(other->GetRect())) << other->GetId();
            }
        }
    }
    const wxRect preview = dialog->FindWindow(kIdPreview)->GetRect();
    int left = client.GetLeft() - 1;
    for (int id : {kIdOriginal, kIdAdd, kIdDeleteAll, kIdConvert, kIdAbout, kIdOptions}) {
        const wxRect button = dialog->FindWindow(id)->GetRect();
        EXPECT_GT(button.GetLeft(), left) << id << ": the buttons stand in their order";
        EXPECT_GT(button.GetTop(), preview.GetBottom()) << id << ": below the preview";
        left = button.GetRight();
    }
    auto* about = dynamic_cast<wxButton*>(dialog->FindWindow(kIdAbout));
    ASSERT_NE(about, nullptr);
#ifdef __WXMSW__
    // Windows makes the focused button the default while it has the focus.
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->FindWindow(kIdAdd)) << "Add, which has the focus";
#else
    EXPECT_EQ(dialog->GetDefaultItem(), about) << "About stays the default button";
#endif
    dialog->Show();
    ASSERT_TRUE(RunUntil([this] { return dialog->IsShownOnScreen(); }));
    EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(kIdAdd)) << "so Enter does not open About at once";
    dialog->Hide();
    EXPECT_FALSE(dialog->PreviewArea().AcceptsFocus());
    EXPECT_TRUE(dialog->PreviewArea().GetCursor().IsOk()) << "the hand over the preview";
    EXPECT_FALSE(dialog->GetCursor().IsOk()) << "the default cursor elsewhere";
}

// The manual a click opens is the program's own: installed with it, else
// the source tree's, as a file URL.
TEST(Manual, IsTheInstalledPageElseTheProjectsAsAFileAddress) {
    TempDir prefix;
    const fs::path bin = prefix.Path() / "bin";
    fs::create_directories(bin);
    EXPECT_EQ(FindManual(bin.string(), (prefix.Path() / "none").string()), "") << "none is there";
    const std::string docs = PANELCAST_PROJECT_DOCS;
    const fs::path page = (fs::path(docs) / "window.md").lexically_normal();
    EXPECT_EQ(fs::path(FindManual(bin.string(), docs)).lexically_normal(), page) << "the source tree's";
    const fs::path installed = fs::path(InstalledManualFrom(bin.string())).lexically_normal();
    EXPECT_EQ(installed, prefix.Path() / "share" / "doc" / "panelcast" / "window.md");
    fs::create_directories(installed.parent_path());
    WriteFile(installed, "# manual");
    EXPECT_EQ(fs::path(FindManual(bin.string(), docs)).lexically_normal(), installed) << "the installed first";

    const std::string address = FileAddress(page.string());
    EXPECT_EQ(address.rfind("file:", 0), 0u) << address;
    EXPECT_NE(address.find("docs/window.md"), std::string::npos) << address;
    EXPECT_EQ(ManualAddress(), address) << "the test program is in the build tree";
}

// The boxes of the start-up batch come once the window is shown, so they
// stand over it and not over an empty screen.
TEST_F(DialogTest, StartUpBoxesComeOverTheShownWindow) {
    bool shownUnderTheBox = false;
    ConverterDialogSeams seams = Seams();
    seams.showMessage = [&](wxWindow* parent, const wxString& text) {
        messages.push_back(text.utf8_string());
        shownUnderTheBox = parent == dialog.get() && parent->IsShown();
    };
    dialog = std::make_unique<ConverterDialog>(
        std::vector<std::string>{"panelcast", (source.Path() / "missing").string()}, seams);
    EXPECT_FALSE(dialog->IsShown());
    dialog->RunStartUp();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(shownUnderTheBox);
    dialog->Hide();
}

TEST(PreviewCursor, IsOurOwnHandWithItsHotSpotAtTheFingerTip) {
    const wxImage hand = HandCursorImage();
    ASSERT_TRUE(hand.IsOk());
    EXPECT_EQ(hand.GetSize(), wxSize(32, 32));
    EXPECT_EQ(hand.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 12);
    EXPECT_EQ(hand.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), 1);
    // The hot spot is on the finger, and nothing of the hand lies above it.
    EXPECT_FALSE(hand.IsTransparent(12, 1));
    // The hot spot is in row 1, so an empty row 0 makes it the topmost row of the hand.
    for (int x = 0; x < 32; ++x) EXPECT_TRUE(hand.IsTransparent(x, 0)) << x;
    EXPECT_TRUE(MakeHandCursor().IsOk());
}

TEST(OpenFileDialog, OffersEverythingItReadsFirstThenFourCaseBlindFileTypesAndStartsAtGifpic) {
    const auto dialog = NewOpenFileDialog(nullptr);
    EXPECT_EQ(dialog->GetMessage(), "Select Picture");
    EXPECT_EQ(dialog->GetFilename(), "Gifpic");
    EXPECT_EQ(dialog->GetFilterIndex(), 0);

#ifdef __WXGTK__
    GSList* list = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog->GetHandle()));
    std::vector<GtkFileFilter*> filters;
    for (GSList* item = list; item; item = item->next) filters.push_back(GTK_FILE_FILTER(item->data));
    g_slist_free(list);
    ASSERT_EQ(filters.size(), 5u);

    auto shownName = [&](std::size_t filter) {
        return std::string(gtk_file_filter_get_name(filters[filter]));
    };
    auto passes = [&](std::size_t filter, const char* name) {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name;
        return gtk_file_filter_filter(filters[filter], &info) != FALSE;
    };
#else
    // The system's dialog matches the patterns without regard to case.
    const wxArrayString parts = wxSplit(dialog->GetWildcard(), '|', 0);
    ASSERT_EQ(parts.size(), 10u);
    auto shownName = [&](std::size_t filter) { return parts[2 * filter].utf8_string(); };
    auto passes = [&](std::size_t filter, const char* name) {
        // "*.*" is every file there, a name without a dot too.
        for (const wxString& pattern : wxSplit(parts[2 * filter + 1], ';', 0))
            if (pattern == "*.*" || wxMatchWild(pattern.Lower(), wxString(name).Lower())) return true;
        return false;
    };
#endif
    struct Case {
        std::size_t filter;
        const char* shown;
        std::vector<const char*> matching;
        std::vector<const char*> other;
    };
    const Case cases[] = {
        {0,
         "Pictures and texts",
         {"a.bmp",  "b.GIF", "c.png",  "d.JPG",  "e.jpeg", "f.tif", "g.tiff", "h.ico",
          "i.webp", "j.Txt", "k.heic", "l.HEIF", "m.avif", "n.svg", "o.svgz", "p.tga",
          "q.xpm",  "r.xbm", "s.pnm",  "t.ppm",  "u.pgm",  "v.pbm", "w.icns", "x.ani"},
         {"README", "a.pdf", "a.bmp.zip"}},
        {1, "BMP Files(*.bmp)", {"a.bmp", "B.BMP", "c.Bmp"}, {"a.gif", "bmp", "a.bmp.txt"}},
        {2, "GIF Files(*.gif)", {"a.gif", "B.GIF", "c.gIf"}, {"a.bmp"}},
        {3, "TXT Files(*.txt)", {"a.txt", "B.TXT"}, {"a.text"}},
        {4, "All Files (*.*)", {"a.bmp", "README", "x.y.z"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shownName(c.filter), c.shown);
        for (const char* name : c.matching) EXPECT_TRUE(passes(c.filter, name)) << name;
        for (const char* name : c.other) EXPECT_FALSE(passes(c.filter, name)) << name;
    }
}

#ifdef __WXGTK__
TEST(OpenFileDialog, OpensAndClosesWithoutGtkComplaints) {
    // GTK's criticals and warnings (a filter or default name it cannot take)
    // are gathered for the time the dialog is open.
    std::vector<std::string> complaints;
    const guint handler = g_log_set_handler(
        "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
            static_cast<std::vector<std::string>*>(data)->push_back(message);
        },
        &complaints);
    testing_support::TempDir folder;
    WriteFile(folder / "a.bmp", testing_support::GrayBmp(2, 2));
    WriteFile(folder / "b.txt", "b");
    {
        testing_support::CurrentDirectory cwd(folder.Path());
        wxDialog owner(nullptr, wxID_ANY, "Panelcast");
        owner.Show();
        const auto dialog = NewOpenFileDialog(&owner);
        wxTheApp->CallAfter([&] {
            testing_support::RunFor(std::chrono::milliseconds(500));
            dialog->EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    }
    g_log_remove_handler("Gtk", handler);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}
#endif

TEST(AboutBox, HasItsCaptionAndAnOkButton) {
    AboutDialog about(nullptr);
    EXPECT_EQ(about.GetTitle(), "About Panelcast");
    EXPECT_EQ(about.GetClientSize(), about.ConvertDialogToPixels(wxSize(235, 86)));
    // PROJECT_VERSION is a string literal from the build, joined to the text by the compiler, so
    // the label is compared with the version being built.
    EXPECT_NE(about.FindWindowByLabel("Panelcast Version " PROJECT_VERSION), nullptr);
    auto* ok = dynamic_cast<wxButton*>(about.FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), "OK");
}

}  // namespace
}  // namespace panelcast
