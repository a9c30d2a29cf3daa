// The picture and text options of the dialog's right-click menu: what it offers,
// that a choice is kept for the next run and that the start-up batch and
// the preview use it.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/app/converter_dialog.h"
#include "converter/app/picture_settings.h"
#include "converter/app/tests/gui_test_support.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Drives ConverterDialog in-process, with its settings, working folder and source files in
// temporary folders. Open builds a dialog whose seams record into messages and offered and answer
// from chosen instead of showing windows, then runs the start-up batch, which writes to adv below
// the working folder. Choices go straight to the dialog's menu handlers, and a second Open stands
// for the next run, finding what the first one stored under config. The tests then compare the
// recorded labels and messages, the written files and the preview.
class OptionsMenuTest : public ::testing::Test {
protected:
    // Waits out a running playback, then destroys the dialog while the members its seams reach
    // through this still exist. The pointer is null when a test ends before Open.
    void TearDown() override {
        if (dialog) dialog->Preview().WaitForPlayback();
        dialog.reset();
    }

    ConverterDialog& Open(std::vector<std::string> arguments) {
        // The assignment below would build the new dialog before destroying the old one; resetting
        // first keeps two from being alive at once over the same settings and working folder.
        dialog.reset();
        ConverterDialogSeams seams;
        seams.showMessage = [this](wxWindow*, const wxString& text) {
            messages.push_back(text.utf8_string());
        };
        seams.chooseFile = [this](wxWindow*) -> std::optional<std::string> { return chosen; };
        // Returns without picking an item, so no test waits on a real menu. Labels are appended,
        // so a test that opens the menu again must clear offered first.
        seams.popUpMenu = [this](wxWindow*, wxMenu& menu) {
            for (const wxMenuItem* item : menu.GetMenuItems())
                if (!item->IsSeparator())
                    offered.push_back(item->GetItemLabelText().utf8_string() +
                                      (item->IsCheckable() && item->IsChecked() ? " [x]" : ""));
        };
        dialog = std::make_unique<ConverterDialog>(arguments, seams);
        // Tests read the files in adv right after Open, so they rely on the batch being over when
        // this returns.
        dialog->RunStartUp();
        return *dialog;
    }

    // Context menu events are command events: one that a child window does not handle travels up
    // through its parents to the dialog.
    void RightClick(wxWindow* on) {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, on->GetId(), wxDefaultPosition);
        event.SetEventObject(on);
        on->GetEventHandler()->ProcessEvent(event);
    }

    TempDir config;
    // Members are built in this order and destroyed in reverse: config must exist before its path
    // is put in the environment, and work before it becomes the current directory, which is given
    // up again before the folder goes.
    testing_support::ScopedEnv configHome{kSettingsHomeVariable, config.Path().string().c_str()};
    TempDir work;
    TempDir source;
    testing_support::CurrentDirectory cwd{work.Path()};
    std::vector<std::string> messages;
    std::vector<std::string> offered;
    std::string chosen;  // what Add's file dialog answers
    std::unique_ptr<ConverterDialog> dialog;
};

TEST_F(OptionsMenuTest, TheOptionsButtonAndARightClickAnywhereOfferTheOptions) {
    Open({"panelcast"});
    const std::vector<std::string> all{"Fit pictures to the panel",
                                       "Gray from luminance",
                                       "Dither: none [x]",
                                       "Dither: ordered",
                                       "Dither: diffusion",
                                       "Invert",
                                       "Photo: fit, gray from luminance, diffusion",
                                       "Each frame for its own time",
                                       "Keep words whole on text pages"};
    wxCommandEvent click(wxEVT_BUTTON, kIdOptions);
    click.SetEventObject(dialog->FindWindow(kIdOptions));
    dialog->FindWindow(kIdOptions)->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(offered, all) << "the Options button";
    // The cast gives the braced list one element type; ConverterDialog* and wxWindow* together
    // would not deduce.
    for (wxWindow* on :
         {static_cast<wxWindow*>(dialog.get()), dialog->FindWindow(kIdPreview), dialog->FindWindow(kIdAdd)}) {
        offered.clear();
        RightClick(on);
        EXPECT_EQ(offered, all) << on->GetId();
    }
    EXPECT_FALSE(fs::exists(PictureSettingsPath())) << "nothing is stored before a choice";
}

TEST_F(OptionsMenuTest, AChoiceIsKeptAndTheNextStartUpBatchConvertsWithIt) {
    Open({"panelcast"});
    dialog->OnOptionsMenu(kIdFitPictures);
    dialog->OnOptionsMenu(kIdGrayFromLuminance);
    dialog->OnOptionsMenu(kIdDitherOrdered);
    dialog->OnOptionsMenu(kIdInvert);
    dialog->OnOptionsMenu(kIdInvert);  // and off again
    ASSERT_EQ(fs::path(PictureSettingsPath()), config.Path() / "panelcast" / "panelcast.conf");
    ASSERT_TRUE(fs::exists(PictureSettingsPath()));

    // Too large for a DOB image unless it is fitted; a mid gray between two
    // levels, which the ordered dither mixes of both.
    WriteFile(source / "big.bmp", testing_support::GrayBmp(300, 200));
    Open({"panelcast", source.Path().string()});
    offered.clear();
    RightClick(dialog.get());
    // Invert was chosen twice and so is unticked again, and picking the ordered dither has taken
    // the tick from "none".
    EXPECT_EQ(offered, (std::vector<std::string>{"Fit pictures to the panel [x]", "Gray from luminance [x]",
                                                 "Dither: none", "Dither: ordered [x]", "Dither: diffusion",
                                                 "Invert", "Photo: fit, gray from luminance, diffusion",
                                                 "Each frame for its own time",
                                                 "Keep words whole on text pages"}));
    const std::string dob = ReadFile(work.Path() / "adv/big.dob");
    // Both sides shrink by 0.85: 300 to 255 and 200 to 170. Two bytes hold the size, then each
    // byte holds two 4-bit pixels: 43350 pixels give 21675 bytes, 21677 in all. The + 1 rounds up
    // an odd pixel count.
    ASSERT_EQ(dob.size(), 2 + (255u * 170u + 1) / 2);
    EXPECT_EQ(std::uint8_t(dob[0]), 255);
    EXPECT_EQ(std::uint8_t(dob[1]), 170);
    // Either order of the two levels within a byte will do.
    EXPECT_TRUE(dob.find("\x78") != std::string::npos || dob.find("\x87") != std::string::npos)
        << "levels 8 and 7 side by side";
    EXPECT_TRUE(messages.empty());

    // The preview shows the picture as written: fitted, and in the panel's grays.
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(dialog->Preview().CopyMemoryPicture(pixels, width, height));
    EXPECT_EQ(width, 255);
    EXPECT_EQ(height, 170);
    // A 4-bit level fills eight bits by repeating its digit: 7 becomes 0x77 and 8 becomes 0x88, in
    // all three channels.
    for (std::uint32_t pixel : pixels)
        ASSERT_TRUE(pixel == 0x777777u || pixel == 0x888888u) << std::hex << pixel;
}

TEST_F(OptionsMenuTest, KeepingWordsWholeIsKeptAndTheNextStartUpBatchPagesWithIt) {
    Open({"panelcast"});
    dialog->OnTextOptionsMenu(kIdWrapWords);
    // Without the option the line ends after "Pr"; with it "Price" opens the
    // next line.
    WriteFile(source / "notes.txt", "\xEF\xBB\xBFThe best Price in town");
    Open({"panelcast", source.Path().string()});
    offered.clear();
    RightClick(dialog.get());
    // Calling back() on an empty vector is undefined, so the test stops here if no menu was
    // recorded.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.back(), "Keep words whole on text pages [x]");
    // A line has 11 cells. "The best " takes 9, so "Price" would end at 14 and moves down; "Price
    // in " takes 9 again, so "town" moves too. The space before each break stays, and the byte
    // order mark is dropped.
    EXPECT_EQ(ReadFile(work.Path() / "adv/notes-01.txt"), "The best \nPrice in \ntown");

    // Off again: the next text is cut at the 11th cell as before.
    dialog->OnTextOptionsMenu(kIdWrapWords);
    WriteFile(source / "more.txt", "\xEF\xBB\xBFThe best Price in town");
    // OnAdd gets this path through the chooseFile seam.
    chosen = source / "more.txt";
    dialog->OnAdd();
    // With the option off no line breaks are written into the page.
    EXPECT_EQ(ReadFile(work.Path() / "adv/more-01.txt"), "The best Price in town");
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsMenuTest, SettingsThatCannotBeSavedAreReportedAndStillHold) {
    // The configuration folder is a file: nothing can be saved below it.
    WriteFile(config / "panelcast", "in the way");
    Open({"panelcast"});
    dialog->OnOptionsMenu(kIdDitherDiffusion);
    // The report may come only once events are handled, so the test lets them run.
    EXPECT_TRUE(testing_support::RunUntil([this] { return !messages.empty(); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("panelcast.conf"), std::string::npos) << messages[0];
    // The choice applies in the running dialog although it could not be stored.
    EXPECT_EQ(dialog->Preview().Options().tone.dither, DitherMode::Diffusion);
}

TEST_F(OptionsMenuTest, PhotoIsOneClickForFitLuminanceAndDiffusion) {
    Open({"panelcast"});
    // Starting from another dither shows that Photo replaces it.
    dialog->OnOptionsMenu(kIdDitherOrdered);
    dialog->OnOptionsMenu(kIdPhoto);
    offered.clear();
    RightClick(dialog.get());
    EXPECT_EQ(offered, (std::vector<std::string>{"Fit pictures to the panel [x]", "Gray from luminance [x]",
                                                 "Dither: none", "Dither: ordered", "Dither: diffusion [x]",
                                                 "Invert", "Photo: fit, gray from luminance, diffusion",
                                                 "Each frame for its own time",
                                                 "Keep words whole on text pages"}));
    PictureOptions photo;
    SetPhotoOptions(photo);
    // The whole struct is compared, so an option that Photo should leave at its default would show
    // up too.
    EXPECT_EQ(LoadPictureSettings(), photo) << "kept for the next run";
}

TEST_F(OptionsMenuTest, FrameTimesFromTheGifAreKeptAndTheStartUpBatchUsesThem) {
    Open({"panelcast"});
    dialog->OnOptionsMenu(kIdFrameTimesFromGif);
    // Four frames of 80 ms and a 1 s hold, named as a bitmap so that the
    // batch takes it.
    std::vector<testing_support::GifFrameSpec> frames;
    // Delays are in hundredths of a second: 8 is 80 ms and 100 is 1 s. The pixel's colour
    // alternates, so neighbouring frames differ.
    for (int k = 0; k < 5; ++k)
        frames.push_back(
            testing_support::FrameSpec(0, 0, 1, 1, {std::uint8_t(k % 2)}, 1, k < 4 ? 8 : 100, -1));
    WriteFile(source / "clip.bmp", testing_support::BuildGif(1, 1, {0xFFFFFF, 0x000000}, frames));
    Open({"panelcast", source.Path().string()});
    offered.clear();
    RightClick(dialog.get());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Each frame for its own time [x]"),
              offered.end());
    // The four short frames give their time to the last: 4 x 80 + 1000 = 1320 ms, in a single
    // image.
    EXPECT_EQ(ReadFile(work.Path() / "adv/advertising.index"), "clip-01.dob,1320\n\n");
    ASSERT_TRUE(testing_support::RunUntil([this] { return !messages.empty(); }));
    EXPECT_NE(messages[0].find("4 of its 5 frames are merged into later ones"), std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find("the animation lasts 1.32 s in 1 frame"), std::string::npos) << messages[0];

    // Off again: every frame but the last for the last one's time.
    dialog->OnOptionsMenu(kIdFrameTimesFromGif);
    // Read back from the settings file, so switching off is shown to be stored as well.
    EXPECT_EQ(LoadPictureSettings().frameTimes, FrameTimes::Last);
}

TEST_F(OptionsMenuTest, ColoursThatBecomeOneGrayAreHintedUntilLuminanceIsChosen) {
    // In the window's words: its menu item, not the command line's option.
    const std::string hint =
        "red and blue areas became the same gray; \"Gray from luminance\" under Options keeps them apart";
    std::vector<std::uint32_t> pixels(4, 0xFFFF0000u);
    // resize fills only the new places: four red pixels, then four blue, one row of each in the 4
    // x 2 picture.
    pixels.resize(8, 0xFF0000FFu);
    WriteFile(source / "rb.bmp", testing_support::BuildBmp(4, 2, pixels));
    Open({"panelcast", source.Path().string()});
    ASSERT_TRUE(testing_support::RunUntil([this] { return !messages.empty(); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("rb.bmp"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(hint), std::string::npos) << messages[0];
    // Kept for comparison, because the second batch writes the same file name again.
    const std::string hinted = ReadFile(work.Path() / "adv/rb.dob");

    dialog->OnOptionsMenu(kIdGrayFromLuminance);
    messages.clear();
    Open({"panelcast", source.Path().string()});
    // That no message comes can only be shown by waiting a while, so running out of time is the
    // expected end and the result is not checked.
    testing_support::RunUntil([this] { return !messages.empty(); }, std::chrono::milliseconds(300));
    // The text after << is evaluated only on failure, when messages has a first element.
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_NE(ReadFile(work.Path() / "adv/rb.dob"), hinted) << "luminance keeps red and blue apart";
}

}  // namespace
}  // namespace panelcast
