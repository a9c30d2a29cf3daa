// panelcast-cli from end to end on pictures: the whole package, byte for
// byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "converter/picture/tests/picture_bytes.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testdata::BuildBmp;
using testdata::BuildGif;
using testdata::Bytes;
using testdata::GifFrameSpec;
using testdata::FrameSpec;
using testing_support::TempDir;

testing_support::CommandResult RunCli(const TempDir& dir, const std::string& args) {
    return testing_support::RunIn(dir, PANELCAST_CLI, args);
}

// Every file of the package with its bytes.
std::map<std::string, std::string> Package(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& name : testing_support::FileNames(folder))
        files[name] = testing_support::ReadFile(folder / name);
    return files;
}

std::string Str(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

constexpr std::uint8_t kWhite = 0, kBlack = 1, kRed = 2, kClear = 3;

// A 3 x 2 animation: a checker; a red dot over its top right, taken back
// (disposal 3); a red dot in the bottom row, cleared to the background
// (disposal 2); and a fully transparent frame that shows what is left.
Bytes Blink() {
    return BuildGif(3, 2, {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00},
                    {FrameSpec(0, 0, 3, 2, {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}, 1, 60),
                     FrameSpec(1, 0, 2, 1, {kRed, kClear}, 3, 5),
                     FrameSpec(0, 1, 3, 1, {kClear, kRed, kClear}, 2, 5),
                     FrameSpec(0, 0, 3, 2, std::vector<std::uint8_t>(6, kClear), 1, 80)},
                    true);
}

// Top row white, black, red; bottom row green, blue, mid gray.
Bytes Photo() {
    return BuildBmp(3, 2, {0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080});
}

TEST(PictureCli, FolderOfAnAnimationAPictureAndATextGivesTheWholePackage) {
    TempDir dir;
    fs::create_directory(dir / "in");
    // The folder takes its *.bmp entries first, by name; the GIF test looks
    // at the content, so blink.bmp plays as an animation, and plays through
    // before photo.bmp is loaded.
    testdata::WriteFile(dir / "in/blink.bmp", Blink());
    testdata::WriteFile(dir / "in/photo.bmp", Photo());
    testing_support::WriteFile(dir / "in/notes.txt", "Hi there");
    testdata::WriteFile(dir / "in/skipped.gif", Blink());

    const auto run = RunCli(dir, "convert --clear in");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "panelcast-cli: warning: in: left out 1 file that is neither *.bmp nor *.txt: "
                       "skipped.gif (pass it by name to convert it)\n");

    // Levels: 0 white (and the 240 gray background), 15 black, 10 red.
    const std::map<std::string, std::string> expected = {
        {"advertising.index",
         "blink-01.dob,800\nblink-02.dob,800\nblink-03.dob,800\nblink-04.dob,1500\n\n"
         "photo.dob,3000\n\n"
         "notes-01.txt,6000\n"},
        {"blink-01.dob", Str({0x03, 0x02, 0x0F, 0x0F, 0x0F})},  // the checker
        {"blink-02.dob", Str({0x02, 0x01, 0xFA})},              // red over black
        {"blink-03.dob", Str({0x03, 0x01, 0xA0, 0x00})},        // white, red, white
        {"blink-04.dob", Str({0x03, 0x02, 0x0F, 0x0F, 0x00})},  // top row back, bottom row cleared
        {"photo.dob", Str({0x03, 0x02, 0xF0, 0xAA, 0x7A})},
        {"notes-01.txt", "Hi there"},
    };
    EXPECT_EQ(Package(dir.Path() / "adv"), expected);
}

TEST(PictureCli, FileArgumentsConvertAsPictureOrElseAsText) {
    TempDir dir;
    testdata::WriteFile(dir / "blink.gif", Blink());
    testing_support::WriteFile(dir / "a.bmp", "no picture at all");
    testing_support::WriteFile(dir / "advTimeSetting.ini", "[IntervalTime]\nDynamicGifLastPicPlayTime=2000\n");

    const auto run = RunCli(dir, "convert blink.gif a.bmp");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/advertising.index"),
              "blink-01.dob,800\nblink-02.dob,800\nblink-03.dob,800\nblink-04.dob,2000\n\n"
              "a-01.txt,6000\n");
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/a-01.txt"), "no picture at all")
        << "a file that is no picture is paged";
}

TEST(PictureCli, PictureThatCannotBeWrittenFailsTheRun) {
    TempDir dir;
    fs::create_directory(dir / "in");
    testdata::WriteFile(dir / "in/wide.bmp", BuildBmp(300, 1, std::vector<std::uint32_t>(300, 0xFF000000)));
    testing_support::WriteFile(dir / "in/broken.bmp", "BM but nothing more");

    const auto run = RunCli(dir, "convert in");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("wide.bmp: wide.dob is not written: the picture is 300 x 1 pixels"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("broken.bmp: is no picture"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "adv/advertising.index"));
}

}  // namespace
}  // namespace panelcast
