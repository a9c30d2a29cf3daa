// The show list in the real dialog: it lists what adv holds, an item chosen
// previews it, Remove, Up, Down and a time set rewrite the index into one
// that check calls sound, and Play show plays the whole package.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/app/converter_dialog.h"
#include "converter/app/preview_window.h"
#include "converter/app/show_list.h"
#include "converter/app/tests/gui_test_support.h"
#include "converter/output/package_check.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::AnimatedGif;
using testing_support::GrayBmp;
using testing_support::ReadFile;
using testing_support::RunUntil;
using testing_support::TempDir;
using testing_support::WriteFile;

// Every test starts from the same package of three items. The converter writes to adv under the
// current directory, so cwd makes work that directory while the inputs lie apart in source. cwd is
// built from work.Path(), so work must stay declared before it.
class ShowListTest : public ::testing::Test {
protected:
    // The start-up batch of a still, an animation of three frames (the batch
    // takes .bmp names) and a text of two pages.
    void SetUp() override {
        WriteFile(source / "a.bmp", GrayBmp(8, 4));
        WriteFile(source / "b.bmp", AnimatedGif(3, 0));
        // A page holds 5 lines of 11 cells, 55 in all, so 60 characters need a sixth line and with
        // it a second page.
        WriteFile(source / "notes.txt", std::string(60, 'x'));
        ConverterDialogSeams seams;
        // Recording the text instead of opening a box keeps the test from waiting for a click, and
        // lets it count the messages.
        seams.showMessage = [this](wxWindow*, const wxString& text) {
            messages.push_back(text.utf8_string());
        };
        // One queued path answers one call: the list is emptied with it, so the next call gets
        // nullopt unless the test queues another.
        seams.chooseFile = [this](wxWindow*) -> std::optional<std::string> {
            if (choices.empty()) return std::nullopt;
            std::string choice = choices.back();
            choices.clear();
            return choice;
        };
        seams.openWebPage = [](const std::string&) {};
        dialog = std::make_unique<ConverterDialog>(
            std::vector<std::string>{"panelcast", source.Path().string()}, seams);
        dialog->RunStartUp();
        dialog->Show();
        // A failure here skips the test body but still runs TearDown, which needs the dialog; it
        // has been created by this point.
        ASSERT_TRUE(RunUntil([this] { return dialog->IsShownOnScreen(); }));
    }
    void TearDown() override {
        // Playback must end before the dialog goes. The event loop runs first so that the dialog
        // can finish its own waiting, then the preview's playback is waited for. The reset comes
        // last, while the members that the seams reach through this are still alive.
        RunUntil([this] { return !dialog->IsWaitingForPlayback(); });
        dialog->Preview().WaitForPlayback();
        dialog.reset();
    }

    // Reads the file anew at each call, so the tests compare what is on disk and not what the list
    // believes.
    std::string Index() const { return ReadFile(work.Path() / "adv" / "advertising.index"); }
    ShowList& List() { return dialog->ShowItems(); }
    // The list's rows as they read: kind, name, length and time.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        wxListCtrl& list = List().List();
        for (long row = 0; row < list.GetItemCount(); ++row) {
            std::string text;
            // An empty column still gets its separator: the still has no length and reads
            // "still|a||3000 ms".
            for (int column = 0; column < list.GetColumnCount(); ++column)
                text += (column ? "|" : "") + list.GetItemText(row, column).utf8_string();
            rows.push_back(text);
        }
        return rows;
    }
    void ExpectSound() {
        const PackageCheck check = CheckPackage((work.Path() / "adv").string());
        EXPECT_TRUE(check.Sound());
        // Counted apart from Sound(), so that a rewrite which leaves a mere warning fails too.
        EXPECT_EQ(check.Count(ProblemKind::Warning), 0u);
    }

    TempDir work;
    TempDir source;
    testing_support::CurrentDirectory cwd{work.Path()};
    std::vector<std::string> messages;
    std::vector<std::string> choices;
    std::unique_ptr<ConverterDialog> dialog;
};

TEST_F(ShowListTest, ListsTheItemsOfAdvAndAChosenItemPreviewsIt) {
    // The animation's row gives its last frame's time, 1500 of 500, 500 and 1500; the text's row
    // gives the time that both pages share.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"still|a||3000 ms", "animation|b|3 frames|1500 ms last",
                                                "text|notes|2 pages|6000 ms each"}));
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(List().List().GetImageList(wxIMAGE_LIST_SMALL), nullptr);
    EXPECT_EQ(List().List().GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount(), 3) << "a thumbnail each";

    List().Select(2);
    // The preview fills while events are handled, hence the wait. The three items have different
    // frame counts (2, 3, 1), so what the previous choice left cannot satisfy the next wait.
    EXPECT_TRUE(RunUntil([this] { return dialog->PreviewArea().FrameCount() == 2u; }))
        << "the text page by page";
    List().Select(1);
    EXPECT_TRUE(RunUntil([this] { return dialog->PreviewArea().FrameCount() == 3u; }))
        << "the animation's frames";
    List().Select(0);
    EXPECT_TRUE(RunUntil([this] { return dialog->PreviewArea().FrameCount() == 1u; }));
    EXPECT_EQ(dialog->PreviewArea().ShownImage().GetSize(), wxSize(8, 4))
        << "the still as the panel shows it";

    // An Add is in the list at once.
    WriteFile(work / "memo.txt", "memo");
    // Queued before OnAdd, which gets its path from the chooseFile seam.
    choices.push_back((work.Path() / "memo.txt").string());
    dialog->OnAdd();
    EXPECT_EQ(Rows().back(), "text|memo|1 page|6000 ms each");
}

TEST_F(ShowListTest, RemoveMoveAndATimeRewriteTheIndexIntoASoundPackage) {
    const std::string before = Index();
    EXPECT_EQ(
        before,
        "a.dob,3000\n\nb-01.dob,500\nb-02.dob,500\nb-03.dob,1500\n\nnotes-01.txt,6000\nnotes-02.txt,6000\n");

    List().Select(2);
    List().MoveUp();
    // An item moves with the blank line that follows it. The one after a stays, b takes its own to
    // the end of the index, and notes, which had none, now stands directly before b-01. This is
    // also why moving back down restores the index byte for byte.
    EXPECT_EQ(
        Index(),
        "a.dob,3000\n\nnotes-01.txt,6000\nnotes-02.txt,6000\nb-01.dob,500\nb-02.dob,500\nb-03.dob,1500\n\n");
    ExpectSound();
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "notes moved up to 2 of 3");
    // Rows count from 0 and the status line from 1, so row 1 is "2 of 3". MoveDown and SetTime
    // below rely on this selection and select nothing themselves.
    EXPECT_EQ(List().Selected(), std::optional<std::size_t>(1)) << "the moved item stays selected";

    List().MoveDown();
    EXPECT_EQ(Index(), before);
    List().SetTime("2500");
    EXPECT_EQ(
        Index(),
        "a.dob,3000\n\nb-01.dob,500\nb-02.dob,500\nb-03.dob,1500\n\nnotes-01.txt,2500\nnotes-02.txt,2500\n");
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "notes: 2500 ms each");
    EXPECT_EQ(Rows()[2], "text|notes|2 pages|2500 ms each");
    ExpectSound();

    List().SetTime("soon");
    // The first message of the whole test, so the moves and the valid time raised none. The ASSERT
    // guards messages[0].
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"soon\" is no display time"), std::string::npos) << messages[0];
    EXPECT_EQ(Rows()[2], "text|notes|2 pages|2500 ms each") << "nothing changed";

    List().Select(1);
    List().Remove();
    EXPECT_EQ(Index(), "a.dob,3000\n\nnotes-01.txt,2500\nnotes-02.txt,2500\n");
    // Remove takes the item's files out of adv as well as its index lines.
    EXPECT_FALSE(fs::exists(work.Path() / "adv" / "b-01.dob"));
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "removed b (3 frames)");
    ExpectSound();
    EXPECT_EQ(Rows().size(), 2u);

    // Delete in the list works Remove.
    List().Select(0);
    List().List().SetFocus();
    // A simulated key goes to the window that has the focus, so the focus must have arrived before
    // Delete is sent.
    ASSERT_TRUE(RunUntil([this] { return wxWindow::FindFocus() == &List().List(); }));
    wxUIActionSimulator().Char(WXK_DELETE);
    // The key is handled in the event loop, unlike the direct calls above, so the index is polled
    // until a's line and its blank line are gone.
    EXPECT_TRUE(RunUntil([this] { return Index() == "notes-01.txt,2500\nnotes-02.txt,2500\n"; })) << Index();
    List().Select(0);
    List().Remove();
    EXPECT_EQ(Index(), "");
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(dialog->PreviewArea().FrameCount(), 0u) << "the empty panel";
    EXPECT_FALSE(dialog->FindWindow(kIdPlayShow)->IsEnabled());
}

TEST_F(ShowListTest, TheButtonsFollowTheSelectionAndPlayShowPlaysEveryEntry) {
    auto enabled = [this](int id) { return dialog->FindWindow(id)->IsEnabled(); };
    EXPECT_FALSE(enabled(kIdItemRemove)) << "nothing selected";
    // Play show needs items but no selection; the test above sees it disabled once the list is
    // empty.
    EXPECT_TRUE(enabled(kIdPlayShow));
    List().Select(0);
    EXPECT_FALSE(enabled(kIdItemUp));
    EXPECT_TRUE(enabled(kIdItemDown));
    EXPECT_TRUE(enabled(kIdItemRemove));
    // The field holds the bare number, in the form SetTime accepts, without the row's " ms".
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog->FindWindow(kIdItemTime))->GetValue(), "3000");
    List().Select(2);
    EXPECT_TRUE(enabled(kIdItemUp));
    EXPECT_FALSE(enabled(kIdItemDown));

    List().Play();
    // 1 + 3 + 2 frames, more than any single item has, so a preview of one item cannot pass for
    // the show.
    EXPECT_TRUE(RunUntil([this] { return dialog->PreviewArea().FrameCount() == 6u; }))
        << "the still, three frames, two pages";
    // 3000 + 500 + 500 + 1500 + 6000 + 6000 ms make 17.5 s, given as 18 s.
    EXPECT_EQ(dialog->StatusLine().utf8_string(), "playing the show: 3 items, 18 s");
}

// The list stands beside the preview and leaves it a useful room at any
// size the window can be made.
TEST_F(ShowListTest, StandsBesideThePreviewAndLeavesItRoom) {
    // The sizes are read before the first resize: the one the dialog opened with, its minimum and
    // a larger one.
    for (const wxSize size : {dialog->GetClientSize(), dialog->GetMinClientSize(), wxSize(1200, 900)}) {
        SCOPED_TRACE(size.x);
        dialog->SetClientSize(size);
        testing_support::RunFor(std::chrono::milliseconds(100));
        const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
        const wxRect list = List().GetRect();
        const wxSize room = dialog->PreviewRoom();
        EXPECT_TRUE(client.Contains(list));
        // The least width is in dialog units, which follow the font, so it is converted to pixels
        // before comparing.
        EXPECT_GE(room.x, dialog->ConvertDialogToPixels(wxSize(kPreviewLeastWidth, 0)).x);
        EXPECT_GT(list.GetLeft(), dialog->LinkArea().GetLeft() + room.x) << "right of the preview's room";
        EXPECT_LT(list.GetBottom(), dialog->FindWindow(kIdStatusLine)->GetRect().GetTop());
        // The list's controls stand inside it, in its client coordinates.
        const wxRect inside(wxPoint(0, 0), List().GetClientSize());
        // FindWindow searches nested children too, so the dialog finds controls that belong to the
        // list.
        for (int id : {kIdItemUp, kIdItemDown, kIdItemRemove, kIdItemTime, kIdItemSetTime, kIdPlayShow}) {
            const wxRect control = dialog->FindWindow(id)->GetRect();
            EXPECT_TRUE(inside.Contains(control))
                << id << ": " << control.x << "," << control.y << " " << control.width << "x" << control.height
                << " in " << inside.width << "x" << inside.height;
        }
    }
}

}  // namespace
}  // namespace panelcast
