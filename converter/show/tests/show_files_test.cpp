// What the show writes (render's PNG, preview's GIF and contact sheet), read
// back with the system's own decoders: on Linux GdkPixbuf and giflib, on
// Windows WIC, whose encoders wrote it there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter/show/show_files.h"
#include "converter/show/tests/read_back.h"
#include "tests/support/package_builder.h"
#include "tests/support/test_support.h"

namespace {

using panelcast::ReadShow;
using panelcast::Show;
using testing_support::PackageBuilder;
using testing_support::ReadGif;
using testing_support::ReadPicture;
using testing_support::TempDir;

// The 16 levels run from white to black in steps of 17: level 0 is 255, level 12 is 51 and level
// 15 is 0.
int Gray(int level) { return 255 - 17 * level; }

// A pattern in which every level shows.
int Pattern(int x, int y) { return (x * 3 + y * 5) % 16; }

// The DOB pixels come out as the device shows them, each a scale x scale
// square: on Windows as on Linux.
TEST(ShowFilesTest, RenderDrawsEachDobPixelAsItsGray) {
    // A 7 x 3 DOB at scale 3 must come out as 21 x 9.
    TempDir dir;
    PackageBuilder(dir / "adv").Dob("p.dob", 7, 3, Pattern);
    std::string error;
    ASSERT_TRUE(panelcast::RenderDobToPng((dir.Path() / "adv" / "p.dob").string(), dir / "p.png", 3, &error)) << error;
    ReadPicture png;
    ASSERT_TRUE(testing_support::ReadPng(dir / "p.png", png, &error)) << error;
    ASSERT_EQ(png.width, 21);
    ASSERT_EQ(png.height, 9);
    // Dividing by the scale finds the DOB pixel behind each PNG pixel: (20, 8) belongs to (6, 2),
    // whose level is (18 + 10) % 16 = 12, so gray 51.
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            ASSERT_EQ(png.grays[static_cast<std::size_t>(y) * png.width + x], Gray(Pattern(x / 3, y / 3)))
                << x << "," << y;
}

// Windows takes either slash: "C:/out/p.png" is a file in C:\out there.
TEST(ShowFilesTest, AnOutputNamedWithForwardSlashesIsWritten) {
    TempDir dir;
    PackageBuilder(dir / "adv").Dob("p.dob", 2, 2, Pattern);
    // generic_string() gives forward slashes on Windows as well, and the name is appended with
    // another. The check at the end uses the native path, so both spellings must mean the same
    // file.
    const std::string png = dir.Path().generic_string() + "/p.png";
    std::string error;
    ASSERT_TRUE(panelcast::RenderDobToPng((dir.Path() / "adv" / "p.dob").string(), png, 1, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / "p.png"));
}

// With cells of 16 pixels the page is 176 x 80. "Hi" takes cells 0 and 1, so ink may appear only
// where x < 32 and y < 16.
TEST(ShowFilesTest, RenderDrawsATextPageInGraysOnItsCells) {
    TempDir dir;
    testing_support::WriteFile(dir / "n-01.txt", "Hi");
    std::string error;
    ASSERT_TRUE(panelcast::RenderTextPageToPng(dir / "n-01.txt", dir / "n.png", 16, &error)) << error;
    ReadPicture png;
    ASSERT_TRUE(testing_support::ReadPng(dir / "n.png", png, &error)) << error;
    EXPECT_EQ(png.width, 11 * 16);
    EXPECT_EQ(png.height, 5 * 16);
    int inked = 0;
    for (std::size_t i = 0; i < png.grays.size(); ++i) {
        // ReadPng marks a coloured pixel with -1. Without this check such a pixel would merely
        // count as ink below.
        ASSERT_GE(png.grays[i], 0) << "pixel " << i << " is no gray";
        // Only the first two cells of the first line hold ink.
        const int x = static_cast<int>(i % png.width), y = static_cast<int>(i / png.width);
        if (png.grays[i] != 255) {
            ++inked;
            EXPECT_TRUE(x < 32 && y < 16) << x << "," << y;
        }
    }
    // An entirely white page would pass all the checks in the loop, so some ink is required.
    EXPECT_GT(inked, 0);
}

// A GIF delay holds at most 655.35 s: a longer entry is its frame again.
// Every frame is the canvas with the item centred on white.
TEST(ShowFilesTest, TheGifHasAFrameForEachEntryWithItsDelay) {
    // The canvas is 5 x 4, the size of the larger item. The 3 x 2 item is centred with (5 - 3) / 2
    // = 1 column and (4 - 2) / 2 = 1 row of white before it.
    TempDir dir;
    const std::string adv = dir / "adv";
    // The second picture swaps x and y and inverts the level, so a frame showing the wrong item
    // does not match.
    PackageBuilder(adv)
        .Dob("long.dob", 3, 2, Pattern)
        .Dob("short.dob", 5, 4, [](int x, int y) { return 15 - Pattern(y, x); })
        .Index("long.dob,700000\n\nshort.dob,500\n\n");
    Show show;
    ASSERT_TRUE(ReadShow(adv, show, nullptr));
    std::string error;
    ASSERT_TRUE(panelcast::WriteShowGif(show, {}, dir / "show.gif", nullptr, &error)) << error;

    ReadGif gif;
    ASSERT_TRUE(testing_support::ReadGifFile(dir / "show.gif", gif, &error)) << error;
    // 700000 ms is 70000 hundredths, more than the 65535 a delay can hold, so the entry is split
    // into 65535 and 4465. With the 50 of the second entry that makes three frames.
    ASSERT_EQ(gif.frames.size(), 3u);
    const auto expected = [](int x, int y, bool longOne) {
        if (longOne) return x >= 1 && x < 4 && y >= 1 && y < 3 ? Gray(Pattern(x - 1, y - 1)) : 255;
        return Gray(15 - Pattern(y, x));
    };
    // Frames 0 and 1 both belong to the long entry and must be equal; frame 2 is the short one and
    // fills the canvas.
    for (std::size_t f = 0; f < gif.frames.size(); ++f) {
        const ReadPicture& frame = gif.frames[f];
        ASSERT_EQ(frame.width, 5);
        ASSERT_EQ(frame.height, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(frame.grays[static_cast<std::size_t>(y) * 5 + x], expected(x, y, f < 2))
                    << "frame " << f << " pixel " << x << "," << y;
    }
    // The skip comes after the pixel checks, so size, frame count and content are still tested
    // under Wine.
    if (testing_support::kOnWindows && testing_support::UnderWine() && gif.delays.empty())
        GTEST_SKIP() << "Wine's GIF encoder writes no extensions: no delays, no loop";
    EXPECT_EQ(gif.delays, (std::vector<int>{65535, 4465, 50}));
    EXPECT_TRUE(gif.loops);
}

// The positions come from LayoutSheet itself, called with the number of entries and the largest
// width and height. The test therefore ties the drawing to the layout; it does not check the
// layout's own numbers.
TEST(ShowFilesTest, TheContactSheetHoldsEveryEntryInItsTile) {
    TempDir dir;
    const std::string adv = dir / "adv";
    PackageBuilder(adv)
        .Dob("a.dob", 3, 2, Pattern)
        .Dob("b.dob", 6, 5, [](int x, int y) { return 15 - Pattern(x, y); })
        .Index("a.dob,3000\n\nb.dob,1500\n\n");
    Show show;
    ASSERT_TRUE(ReadShow(adv, show, nullptr));
    std::string error;
    ASSERT_TRUE(panelcast::WriteContactSheet(show, {}, dir / "sheet.png", nullptr, &error)) << error;
    ReadPicture png;
    ASSERT_TRUE(testing_support::ReadPng(dir / "sheet.png", png, &error)) << error;
    const panelcast::SheetLayout sheet = panelcast::LayoutSheet(2, 6, 5);
    ASSERT_EQ(png.width, sheet.width);
    ASSERT_EQ(png.height, sheet.height);
    // The tiles differ in size and have inverted levels, so exchanged or misplaced pictures fail.
    const struct {
        int width, height;
        int (*level)(int, int);
    } tiles[] = {{3, 2, Pattern}, {6, 5, [](int x, int y) { return 15 - Pattern(x, y); }}};
    for (std::size_t i = 0; i < 2; ++i) {
        // A picture's place depends on its own size as well as its index, so both are passed for
        // each tile.
        const int left = sheet.PictureLeft(i, tiles[i].width), top = sheet.PictureTop(i, tiles[i].height);
        for (int y = 0; y < tiles[i].height; ++y)
            for (int x = 0; x < tiles[i].width; ++x)
                ASSERT_EQ(png.grays[static_cast<std::size_t>(top + y) * png.width + left + x],
                          Gray(tiles[i].level(x, y)))
                    << "tile " << i << " pixel " << x << "," << y;
    }
}

// Nothing is left behind where the file cannot be made.
TEST(ShowFilesTest, AnOutputThatCannotBeMadeNamesTheFileAndLeavesNothing) {
    // The directory "missing" is never created, so each of the three writers has to fail when it
    // makes its output.
    TempDir dir;
    const std::string adv = dir / "adv";
    PackageBuilder(adv).Dob("a.dob", 3, 2, Pattern).Index("a.dob,3000\n\n");
    Show show;
    ASSERT_TRUE(ReadShow(adv, show, nullptr));
    const std::string missing = dir / "missing";
    const std::string png = (std::filesystem::path(missing) / "a.png").string();
    const std::string gif = (std::filesystem::path(missing) / "a.gif").string();
    std::string error;
    EXPECT_FALSE(panelcast::RenderDobToPng(adv + "/a.dob", png, 1, &error));
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the file's name and a colon.
    EXPECT_EQ(error.rfind(png + ": ", 0), 0u) << error;
    EXPECT_FALSE(panelcast::WriteShowGif(show, {}, gif, nullptr, &error));
    EXPECT_EQ(error.rfind(gif + ": ", 0), 0u) << error;
    EXPECT_FALSE(panelcast::WriteContactSheet(show, {}, png, nullptr, &error));
    EXPECT_EQ(error.rfind(png + ": ", 0), 0u) << error;
    // The writers must not create the directory to get their file written, nor leave a temporary
    // file beside adv.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // adv alone
}

}  // namespace
