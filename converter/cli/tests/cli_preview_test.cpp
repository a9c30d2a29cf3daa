/*
 * Runs the command line's preview and render on small packages and checks the GIF, contact sheet
 * or page picture they write. Most tests build a package in a temporary folder, run preview,
 * decode its output and look in it for the picture that render draws of the same entry, so render
 * is the reference and no expected images are stored. The package writer, the entry names and the
 * list of times describe one show and have to be changed together. Refusals are checked by exit
 * status, 1 for bad content and 2 for bad arguments, and by the absence of an output file.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "converter/cli/tests/gray_png.h"
#include "converter/output/show_edit.h"
#include "converter/show/show_files.h"
#include "tests/support/cli_run.h"
#include "tests/support/package_builder.h"
#include "tests/support/picture_bytes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadGrayPng;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteFile;

using Gray = testing_support::GrayPng;

// A decoded GIF reduced to what the tests compare. frames and delays run in parallel, one element
// of each per image; a file that could not be read leaves both empty.
struct Gif {
    int width = 0, height = 0;
    std::vector<Gray> frames;
    std::vector<int> delays;  // hundredths
    bool loops = false;
};

// Reads the whole file with giflib and turns palette indices into gray values. A failure is
// recorded without ending the test and gives an empty Gif, so callers must assert the number of
// frames before they index them.
Gif DecodeGif(const std::string& path) {
    int code = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &code);
    if (!file) {
        ADD_FAILURE() << path << ": " << GifErrorString(code);
        return {};
    }
    Gif gif;
    // The saved images are there only after a successful slurp. When it fails, the handle is still
    // open and has to be closed before returning.
    if (DGifSlurp(file) != GIF_OK) {
        ADD_FAILURE() << path << ": " << GifErrorString(file->Error);
        DGifCloseFile(file, &code);
        return {};
    }
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The eleven bytes are the identifier of the application extension that makes viewers
            // repeat a GIF. Its loop count sits in a later block and is not read, so loops says
            // only that the extension is present.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                gif.loops = true;
        }
        GraphicsControlBlock control{};
        // giflib reports an error for an image without a graphics control block, so this also
        // demands that each frame carries a delay of its own.
        EXPECT_EQ(DGifSavedExtensionToGCB(file, i, &control), GIF_OK);
        gif.delays.push_back(control.DelayTime);
        // An image's own colour map takes precedence over the one shared by the file.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
        // Each frame must cover the whole canvas. This lets the decoder take the pixels as they
        // are, without composing a frame over the one before it.
        EXPECT_EQ(image.ImageDesc.Width, gif.width);
        EXPECT_EQ(image.ImageDesc.Height, gif.height);
        Gray frame{image.ImageDesc.Width, image.ImageDesc.Height, {}};
        for (int k = 0; k < frame.width * frame.height; ++k) {
            // The raster holds palette indices, not colours. Once the three channels are known to
            // be equal, red alone serves as the gray value.
            const GifColorType colour = map->Colors[image.RasterBits[k]];
            EXPECT_TRUE(colour.Red == colour.Green && colour.Green == colour.Blue);
            frame.pixels.push_back(colour.Red);
        }
        gif.frames.push_back(std::move(frame));
    }
    // Closing frees the images and colour maps, so it has to come after the loop has copied the
    // pixels out.
    DGifCloseFile(file, &code);
    return gif;
}

// Levels that run in a pattern of their own per picture.
testing_support::DobLevels Pattern(int seed) {
    // Gives blocks 7 wide and 5 high with levels from 0 to 15. With seed 3, pixel (14, 5) has
    // level 2 + 1 + 3 = 6. Different seeds keep a frame shown in the wrong place from matching.
    return [seed](int x, int y) { return (x / 7 + y / 5 + seed) % 16; };
}

// A still, a three-frame animation and two text pages.
const std::vector<std::string> kEntries = {"still.dob",   "anim-01.dob",  "anim-02.dob",
                                           "anim-03.dob", "notes-01.txt", "notes-02.txt"};

// The blank lines in the index separate the still, the animation and the text. The animation's
// frames differ in size, 30 x 20, 21 x 20 and 9 x 9, so each one has to be centred by its own
// measure.
void WritePackage(const TempDir& dir) {
    testing_support::PackageBuilder(dir / "adv")
        .Dob("still.dob", 100, 50, Pattern(0))
        .Dob("anim-01.dob", 30, 20, Pattern(3))
        .Dob("anim-02.dob", 21, 20, Pattern(6))
        .Dob("anim-03.dob", 9, 9, Pattern(9))
        .File("notes-01.txt", "中文\nab")
        .File("notes-02.txt", "x")
        .Index("still.dob,3000\n\nanim-01.dob,333\nanim-02.dob,333\nanim-03.dob,1500\n\n"
               "notes-01.txt,6000\nnotes-02.txt,6000\n");
}

// The display times of the index in WritePackage, in the order of kEntries. They are used for the
// sum against which the GIF's length is checked.
const std::vector<int> kMilliseconds = {3000, 333, 333, 1500, 6000, 6000};

// What render draws for entry i.
Gray Rendered(const TempDir& dir, const std::string& entry, const std::string& options) {
    // Each call overwrites the same rendered.png, which is harmless because the pixels are read
    // back before the function returns.
    const auto run = RunCli(dir, "render adv/" + entry + " -o rendered.png " + options);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadGrayPng(dir / "rendered.png");
}

// picture equals the part of canvas at left, top; on a mismatch names the pixel.
::testing::AssertionResult Holds(const Gray& canvas, const Gray& picture, int left, int top) {
    // An empty picture would match anywhere, so it is refused like one that sticks out. The bounds
    // also keep the pixel reads below inside the canvas.
    if (picture.width == 0 || left < 0 || top < 0 || left + picture.width > canvas.width ||
        top + picture.height > canvas.height)
        return ::testing::AssertionFailure() << "does not fit at " << left << "," << top;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (canvas.At(left + x, top + y) != picture.At(x, y))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << canvas.At(left + x, top + y)
                       << ", render drew " << picture.At(x, y);
    return ::testing::AssertionSuccess();
}

TEST(CliPreviewTest, GifHasAFramePerEntryForItsDisplayTime) {
    TempDir dir;
    WritePackage(dir);
    const auto run = RunCli(dir, "preview -o show.gif --scale 2");
    ASSERT_EQ(run.status, 0) << run.err;
    const Gif gif = DecodeGif(dir / "show.gif");
    // The still at scale 2 (200 x 100) is the largest item.
    EXPECT_EQ(gif.width, 200);
    EXPECT_EQ(gif.height, 100);
    // This must be an ASSERT, since the checks below index frames up to number 4.
    ASSERT_EQ(gif.frames.size(), kEntries.size());
    EXPECT_TRUE(gif.loops);
    // 333 ms twice: 33 then 34 hundredths, so the show keeps its length.
    EXPECT_EQ(gif.delays, (std::vector<int>{300, 33, 34, 150, 600, 600}));
    // The entries add up to 17166 ms and the delays to 1717 hundredths, or 17170 ms. The
    // difference of 4 ms is within half a hundredth, so rounding must not pile up from frame to
    // frame.
    const int total = std::accumulate(kMilliseconds.begin(), kMilliseconds.end(), 0);
    EXPECT_LE(std::abs(10 * std::accumulate(gif.delays.begin(), gif.delays.end(), 0) - total), 5);

    EXPECT_TRUE(Holds(gif.frames[0], Rendered(dir, "still.dob", "--scale 2"), 0, 0));
    // Smaller items sit in the middle of a white canvas.
    const Gray frame = Rendered(dir, "anim-02.dob", "--scale 2");
    // At scale 2 the 21 x 20 frame is 42 x 40, which puts its corner at 79, 30 on the 200 x 100
    // canvas.
    EXPECT_TRUE(Holds(gif.frames[2], frame, (200 - 42) / 2, (100 - 40) / 2));
    // The corner lies outside this frame but inside the still shown first, so white here also
    // means that nothing of the earlier picture is left.
    EXPECT_EQ(gif.frames[2].At(0, 0), 255);
    // --scale does not touch text pages: the page keeps the default cell of 16 and measures 11 *
    // 16 by 5 * 16, that is 176 x 80.
    EXPECT_TRUE(Holds(gif.frames[4], Rendered(dir, "notes-01.txt", ""), (200 - 176) / 2, (100 - 80) / 2));
}

// The window's show list rewrites the index a convert wrote: check calls the
// result sound and preview plays it in the new order at the new times.
TEST(CliPreviewTest, PlaysAShowEditedAfterAConvertInItsNewOrder) {
    TempDir dir;
    WriteFile(dir / "still.bmp", testing_support::GrayBmp(20, 10));
    WriteFile(dir / "anim.gif", testing_support::AnimatedGif(3, 0));
    // Sixty characters are more than the 55 a page holds, so the text becomes two pages that must
    // move together as one item.
    WriteFile(dir / "notes.txt", std::string(60, 'x'));
    auto run = RunCli(dir, "convert still.bmp anim.gif notes.txt");
    ASSERT_EQ(run.status, 0) << run.err;

    using Action = panelcast::ShowEdit::Action;
    // The items are read from disk again before each edit, because the previous edit may have
    // changed their positions. item therefore counts in the list as it stands at that moment. A
    // failed ASSERT leaves only this lambda, not the test.
    auto edit = [&](Action action, std::size_t item, const std::string& time = {}) {
        std::vector<panelcast::ShowItem> items;
        std::string reason;
        ASSERT_TRUE(panelcast::ReadShowItems(dir / "adv", items, &reason)) << reason;
        EXPECT_TRUE(panelcast::EditShowAt(dir.Path().string(), panelcast::ShowEdit::Of(action, items, item, time),
                                          &reason))
            << reason;
    };
    // The show starts as still, anim, notes. The two moves give still, notes, anim and then notes,
    // still, anim. Item 1 is now the still, which gets 2000 ms, and item 2 is the animation, which
    // is removed.
    edit(Action::MoveUp, 2);
    edit(Action::MoveUp, 1);
    edit(Action::SetTime, 1, "2000");
    edit(Action::Remove, 2);
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/advertising.index"),
              "notes-01.txt,6000\nnotes-02.txt,6000\nstill.dob,2000\n\n");

    run = RunCli(dir, "check");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    run = RunCli(dir, "preview -o show.gif");
    ASSERT_EQ(run.status, 0) << run.err;
    const Gif gif = DecodeGif(dir / "show.gif");
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.delays, (std::vector<int>{600, 600, 200}));
    // The 176 x 80 page is the largest item left, so it fills the canvas from 0, 0 and the 20 x 10
    // still has to be centred in it.
    EXPECT_TRUE(Holds(gif.frames[0], Rendered(dir, "notes-01.txt", ""), 0, 0));
    EXPECT_TRUE(Holds(gif.frames[2], Rendered(dir, "still.dob", ""), (gif.width - 20) / 2, (gif.height - 10) / 2));
}

TEST(CliPreviewTest, ContactSheetHasATilePerEntryAndRulesBetweenItems) {
    TempDir dir;
    WritePackage(dir);
    const auto run = RunCli(dir, "preview adv -o sheet.png --scale 2 --cell 20");
    ASSERT_EQ(run.status, 0) << run.err;
    const Gray sheet = ReadGrayPng(dir / "sheet.png");
    // The largest tile is 220 wide, a page of 11 cells of 20, and 100 high, which both that page
    // and the still at scale 2 reach. The layout comes from the program's own LayoutSheet, so the
    // test checks the drawing against the layout and not the layout itself.
    const panelcast::SheetLayout layout = panelcast::LayoutSheet(kEntries.size(), 220, 100);
    EXPECT_EQ(sheet.width, layout.width);
    EXPECT_EQ(sheet.height, layout.height);
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        const bool page = kEntries[i].ends_with(".txt");
        // Pages follow --cell and images follow --scale, so each reference picture gets only the
        // option that applies to it.
        const Gray tile = Rendered(dir, kEntries[i], page ? "--cell 20" : "--scale 2");
        EXPECT_TRUE(Holds(sheet, tile, layout.PictureLeft(i, tile.width), layout.PictureTop(i, tile.height)))
            << kEntries[i];
    }
    // A rule stands in the gap after the still, after the animation, and
    // nowhere between an animation's frames or a text's pages.
    const std::vector<bool> rules = {true, false, false, true, false};
    // Six tiles have five gaps, and rules[i] belongs to the gap after tile i.
    for (std::size_t i = 0; i + 1 < kEntries.size(); ++i) {
        const int gapLeft = layout.TileLeft(i) + layout.tileWidth;
        bool inked = false;
        // Looks along one row at half the height of the picture box. The first and last columns of
        // the gap are left out, so ink at a tile's edge is not taken for a rule.
        for (int x = gapLeft + 1; x < gapLeft + panelcast::SheetLayout::kGap - 1; ++x)
            inked = inked || sheet.At(x, layout.TileTop(i) + layout.boxHeight / 2) != 255;
        EXPECT_EQ(inked, rules[i]) << "after " << kEntries[i];
    }
}

TEST(CliPreviewTest, RefusesAPackageWithErrorsAndListsThem) {
    TempDir dir;
    WritePackage(dir);
    fs::remove(dir / "adv/anim-02.dob");
    for (const char* out : {"show.gif", "sheet.png"}) {
        const auto run = RunCli(dir, std::string("preview -o ") + out);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("adv/advertising.index:4: error: anim-02.dob: is not in the package folder"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(dir / out));
    }
}

TEST(CliRenderPageTest, DrawsAPageOfElevenByFiveCells) {
    TempDir dir;
    WriteFile(dir / "page.txt", "中文");
    // Without --cell the page is drawn with cells of 16; the second round shows that the picture's
    // size follows the option.
    for (const auto& [options, cell] : {std::pair{"", 16}, std::pair{" --cell 24", 24}}) {
        const auto run = RunCli(dir, std::string("render page.txt -o page.png") + options);
        ASSERT_EQ(run.status, 0) << run.err;
        const Gray page = ReadGrayPng(dir / "page.png");
        EXPECT_EQ(page.width, 11 * cell);
        EXPECT_EQ(page.height, 5 * cell);
        // Ink in the first two cells of the first line, and nowhere else.
        int inked[2] = {0, 0};
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                if (page.At(x, y) != 255) {
                    // The assertion also guards the next line: with x below 2 * cell, x / cell is
                    // 0 or 1 and stays inside the array.
                    ASSERT_TRUE(y < cell && x < 2 * cell) << x << "," << y;
                    ++inked[x / cell];
                }
            }
        }
        EXPECT_GT(inked[0], 0);
        EXPECT_GT(inked[1], 0);
    }
}

TEST(CliRenderPageTest, RefusesAPageTheDeviceCannotShow) {
    TempDir dir;
    // In the first page, C3 opens a two-byte UTF-8 sequence and 28 cannot continue it. The second
    // has 56 one-unit letters, just one more than the 11 x 5 = 55 that fit.
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"\xC3\x28", "is not valid UTF-8"},
        {std::string(56, 'a'), "holds 56 UTF-16 units; a page holds at most 55"}};
    for (const auto& [bytes, why] : pages) {
        WriteFile(dir / "page.txt", bytes);
        const auto run = RunCli(dir, "render page.txt -o page.png");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("page.txt: " + why), std::string::npos) << run.err;
        // The folder is fresh for the test and both rounds must fail, so a page.png here could
        // only come from a refused page.
        EXPECT_FALSE(fs::exists(dir / "page.png"));
    }
}

// One faulty argument list. name becomes the suffix of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct UsageCase {
    const char* name;
    const char* args;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of UsageCase. It
// makes a failure show the case's name instead of the raw struct.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CliPreviewUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(CliPreviewUsageTest, IsAUsageError) {
    TempDir dir;
    // The package is sound, so a status of 2 can only come from the arguments and not from the
    // content.
    WritePackage(dir);
    const auto run = RunCli(dir, std::string("preview ") + GetParam().args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("preview"), std::string::npos) << run.err;
    // The package folder must be the only entry left, which rules out an output under any name.
    EXPECT_EQ(testing_support::FileNames(dir.Path()), (std::vector<std::string>{"adv"}));
}

INSTANTIATE_TEST_SUITE_P(Arguments, CliPreviewUsageTest,
                         testing::Values(UsageCase{"NoOutput", "adv"},
                                         UsageCase{"NeitherGifNorPng", "-o show.jpg"},
                                         UsageCase{"ScaleZero", "-o show.gif --scale 0"},
                                         UsageCase{"ScaleTooLarge", "-o show.gif --scale 33"},
                                         UsageCase{"CellTooSmall", "-o show.gif --cell 2"},
                                         UsageCase{"TwoFolders", "adv adv -o show.gif"},
                                         UsageCase{"UnknownOption", "-o show.gif --fast"}),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                             return std::string(info.param.name);
                         });

// The index's display times, and their sum.
std::pair<std::vector<std::string>, long long> IndexTimes(const fs::path& index) {
    // Collects the index's entry lines whole, names included, so that two packages can be compared
    // by them.
    std::vector<std::string> lines;
    long long total = 0;
    std::istringstream text(testing_support::ReadFile(index));
    for (std::string line; std::getline(text, line);) {
        // Blank lines only separate items and hold no time; std::stoll would throw on them.
        if (line.empty()) continue;
        lines.push_back(line);
        // The time follows the first comma, so "clip-01.dob,1000" adds 1000. This relies on file
        // names without commas.
        total += std::stoll(line.substr(line.find(',') + 1));
    }
    return {lines, total};
}

// A screencast's clip: nine 80 ms frames and a 1 s hold. By default every
// frame but the last shows for the last one's 1000 ms, the last for the
// settings' 1500 ms; with --frame-times=own (or gif, its other name) the clip keeps its 1.72 s, and
// the preview plays it so.
TEST(CliPreviewTest, FrameTimesFromTheGifKeepTheClipsLength) {
    // Delays are in hundredths of a second: 8 for the first nine frames and 100 for the last. Even
    // and odd frames swap the two pixels, so neighbouring frames differ.
    std::vector<testing_support::GifFrameSpec> frames;
    for (int k = 0; k < 10; ++k)
        frames.push_back(testing_support::FrameSpec(
            0, 0, 2, 1, {std::uint8_t(k % 2), std::uint8_t(1 - k % 2)}, 1, k < 9 ? 8 : 100, -1));
    // Frame 7 becomes all black, unlike the other nine. The check on clip-01.dob further down
    // would fail if any other frame were kept for its run.
    frames[6].indices = {1, 1};
    const auto gif = testing_support::BuildGif(2, 1, {0xFFFFFF, 0x000000}, frames);
    TempDir plain, own;
    testing_support::WriteFile(plain / "clip.gif", gif);
    testing_support::WriteFile(own / "clip.gif", gif);

    auto run = RunCli(plain, "convert clip.gif");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto [plainLines, plainTotal] = IndexTimes(plain / "adv/advertising.index");
    EXPECT_EQ(plainLines.size(), 10u);
    EXPECT_EQ(plainLines.front(), "clip-01.dob,1000");
    EXPECT_EQ(plainTotal, 9 * 1000 + 1500);
    EXPECT_EQ(RunCli(plain, "convert --frame-times=last clip.gif --clear").status, 0);
    EXPECT_EQ(IndexTimes(plain / "adv/advertising.index").first, plainLines) << "last is the default";

    // The second round runs with two jobs and must give the same warning and index. It meets the
    // package of the first round, hence --clear.
    for (const char* jobs : {"-j 1", "-j 2"}) {
        // Both names of the value.
        const std::string value = std::string(jobs) == "-j 1" ? "own" : "gif";
        run = RunCli(own, std::string("convert --clear ") + jobs + " --frame-times=" + value + " clip.gif");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err,
                  "panelcast-cli: warning: clip.gif: 8 of its 10 frames are merged into later ones (the "
                  "panel shows none shorter than 500 ms); the animation lasts 1.72 s in 2 frames\n")
            << jobs;
        // Six frames last 480 ms, short of the 500 ms minimum, so the seventh is added and the
        // entry shows for 560 ms. The remaining frames give 2 * 80 + 1000 = 1160 ms.
        EXPECT_EQ(testing_support::ReadFile(own / "adv/advertising.index"),
                  "clip-01.dob,560\nclip-02.dob,1160\n\n");
    }
    EXPECT_EQ(IndexTimes(own / "adv/advertising.index").second, 9 * 80 + 1000);
    // Each entry is the last frame of its run, as composed then.
    EXPECT_EQ(testing_support::ReadFile(own / "adv/clip-01.dob"),
              testing_support::ReadFile(plain / "adv/clip-07.dob"));
    EXPECT_EQ(testing_support::ReadFile(own / "adv/clip-02.dob"),
              testing_support::ReadFile(plain / "adv/clip-10.dob"));
    // The ten frames must leave just two images, so the merged ones may not stay behind as files
    // without an index line.
    EXPECT_FALSE(fs::exists(own / "adv/clip-03.dob"));

    run = RunCli(own, "preview -o show.gif");
    ASSERT_EQ(run.status, 0) << run.err;
    // Both times are whole hundredths, so preview passes them on without rounding.
    EXPECT_EQ(DecodeGif(own / "show.gif").delays, (std::vector<int>{56, 116}));
}

}  // namespace
