// The DOB image writer: the file, its index line and what happens when
// either cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include "converter/output/package.h"
#include "converter/picture/tests/picture_fixture.h"
#include "tests/support/recording_writer.h"

namespace panelcast {
namespace {

using testing_support::BuildBmp;
using testing_support::BuildGif;
using testing_support::Bytes;
using testing_support::GifFrameSpec;

// Top row white, black, red; bottom row green, blue, mid gray.
const std::vector<std::uint32_t> kWorkedExample = {0xFFFFFFFF, 0xFF000000, 0xFFFF0000,
                                                   0xFF00FF00, 0xFF0000FF, 0xFF808080};
// Width and height take a byte each, then each pixel a nibble from 0 (white) to F (black), the
// first in the low half. White and black make F0. Rows are not padded: red, the end of the top
// row, shares AA with green, the start of the bottom one; blue and gray make 7A.
const Bytes kWorkedExampleDob = {0x03, 0x02, 0xF0, 0xAA, 0x7A};

class DobWriter : public testing::Test, public testing_support::PictureTest {
protected:
    // Without this file the tests expect the defaults: 3000 ms for a still picture, 1500 ms for an
    // animation's last frame.
    void WriteSettings(const std::string& text) {
        testing_support::WriteFile(dir.Path() / "advTimeSetting.ini", text);
    }
    // Checks with EXPECT because ASSERT returns without a value and cannot stand in a function
    // that returns a string. The fixed source name makes the image photo.dob.
    std::string LoadPhoto(const std::vector<std::uint32_t>& pixels, int width, int height) {
        const std::string path = Source("photo.bmp", BuildBmp(width, height, pixels));
        EXPECT_EQ(control.Load(path), 1);
        return path;
    }
};

TEST_F(DobWriter, StillPictureGetsItsImageAndAClosedLine) {
    LoadPhoto(kWorkedExample, 3, 2);
    EXPECT_EQ(control.Draw(), 1);
    EXPECT_EQ(OutputBytes("photo.dob"), kWorkedExampleDob);
    EXPECT_EQ(Index(), "photo.dob,3000\n\n");
    EXPECT_EQ(window.invalidations, 1);
    EXPECT_TRUE(reporter.Problems().empty());
}

// The picture is loaded once and drawn twice, so the second line can take 777 only if Draw reads
// the settings anew; it is appended after the first.
TEST_F(DobWriter, SettingsAreReadAgainForEveryLine) {
    LoadPhoto(kWorkedExample, 3, 2);
    WriteSettings("[IntervalTime]\nStaticGifPlayTime=1234\n");
    control.Draw();
    WriteSettings("[IntervalTime]\nStaticGifPlayTime=777\n");
    control.Draw();
    EXPECT_EQ(Index(), "photo.dob,1234\n\nphoto.dob,777\n\n");
}

TEST_F(DobWriter, FramesTakeTheShowTimeAndTheLastOneTheSetting) {
    std::vector<GifFrameSpec> frames(3);
    for (auto& frame : frames) {
        frame.indices = {1};
        // GIF delays count hundredths of a second, so 75 is 750 ms.
        frame.delay = 75;
    }
    ASSERT_EQ(control.Load(Source("anim.gif", BuildGif(1, 1, {0xFFFFFF, 0x000000}, frames))), 1);
    ASSERT_EQ(control.FrameShowTime(), 750u);
    WriteSettings("[IntervalTime]\nDynamicGifLastPicPlayTime=99\n");
    control.Draw();
    // The index is complete only once playback has ended, so it is read after this wait.
    control.WaitForPlayback();
    // Only the last line is followed by an empty one: the three frames are one item.
    EXPECT_EQ(Index(), "anim-01.dob,750\nanim-02.dob,750\nanim-03.dob,99\n\n");
    EXPECT_EQ(OutputBytes("anim-03.dob"), (Bytes{0x01, 0x01, 0x0F}));
}

// With a single frame there is no number in the name, no playback to wait for, and the time is a
// still picture's.
TEST_F(DobWriter, OneFrameGifIsAStillPicture) {
    GifFrameSpec frame;
    frame.indices = {0};
    ASSERT_EQ(control.Load(Source("one.gif", BuildGif(1, 1, {0xFFFFFF, 0x000000}, {frame}))), 1);
    EXPECT_EQ(control.Draw(), 1);
    EXPECT_EQ(Index(), "one.dob,3000\n\n");
    EXPECT_EQ(OutputBytes("one.dob"), (Bytes{0x01, 0x01, 0x00}));
}

// The control writes only through the writer it is handed: an animation is
// one item, and a frame that fails takes the item out and ends its writing.
TEST(DobWriterHandedAWriter, AnimationIsOneItemAndAFailedFrameDropsIt) {
    testing_support::TempDir dir;
    testing_support::RecordingReporter reporter;
    std::vector<GifFrameSpec> frames(3);
    for (auto& frame : frames) frame.indices = {1};
    const std::string gif = dir / "anim.gif";
    ASSERT_TRUE(testing_support::WriteFile(gif, BuildGif(1, 1, {0xFFFFFF, 0x000000}, frames)));
    // -1 wraps to the largest size, so nothing fails; 3 makes the writing of anim-02.dob the first
    // call to fail. Each round has its own writer and control, so the recorded calls do not mix.
    for (const std::size_t failFrom : {std::size_t(-1), std::size_t(3)}) {
        testing_support::RecordingWriter writer;
        writer.failFrom = failFrom;
        PictureCtrl control(dir.Path().string(), reporter, &writer);
        ASSERT_EQ(control.Load(gif), 1);
        control.Draw();
        control.WaitForPlayback();
        const std::vector<std::string> whole = {"begin",
                                                "file anim-01.dob 3",
                                                "line anim-01.dob,500\n",
                                                "file anim-02.dob 3",
                                                "line anim-02.dob,500\n",
                                                "file anim-03.dob 3",
                                                "line anim-03.dob,1500\n\n"};
        const std::vector<std::string> dropped = {"begin", "file anim-01.dob 3", "line anim-01.dob,500\n",
                                                  "file anim-02.dob 3", "drop"};
        EXPECT_EQ(writer.Calls(), failFrom == std::size_t(-1) ? whole : dropped);
    }
    // This test makes no adv folder, so one here could only come from the control writing by
    // itself.
    EXPECT_FALSE(std::filesystem::exists(dir / "adv")) << "nothing goes past the writer";
}

// The folder ends in the picture's own extension. Exchanging .bmp for .dob must touch the file's
// name alone, or the image would be headed for a folder work.dob.
TEST(DobWriterPaths, FolderNamedLikeABitmapKeepsItsName) {
    testing_support::TempDir root;
    const auto currentDir = root.Path() / "work.bmp";
    std::filesystem::create_directories(currentDir / "adv");
    testing_support::RecordingReporter reporter;
    PictureCtrl control(currentDir.string(), reporter);
    const std::string source = root / "photo.bmp";
    testing_support::WriteFile(source, BuildBmp(3, 2, kWorkedExample));
    ASSERT_EQ(control.Load(source), 1);
    control.Draw();
    EXPECT_EQ(testing_support::ReadFile(currentDir / "adv" / "photo.dob"),
              std::string(kWorkedExampleDob.begin(), kWorkedExampleDob.end()));
    EXPECT_EQ(testing_support::ReadFile(currentDir / "adv" / "advertising.index"), "photo.dob,3000\n\n");
}

// Found when the decoder learns the size, before a pixel is decoded.
TEST_F(DobWriter, PictureWiderThanTheHeaderHoldsIsRefusedUnwritten) {
    // One case passes the limit by width, the other by height. In the header's single bytes 256
    // would become 0 and 300 would become 44.
    for (const auto& [width, height] : {std::pair{256, 1}, std::pair{2, 300}}) {
        const std::string path = Source(
            "photo.bmp",
            BuildBmp(width, height,
                     std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xFF000000)));
        EXPECT_EQ(control.Load(path), 0);
        EXPECT_TRUE(control.IsUnreadablePicture()) << "refused, and no text either";
        EXPECT_FALSE(std::filesystem::exists(Output("photo.dob")));
        EXPECT_EQ(Index(), "");
        const auto problems = reporter.Problems();
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems.back().file, path);
        const std::string size = std::to_string(width) + " x " + std::to_string(height);
        EXPECT_NE(problems.back().message.find(size), std::string::npos) << problems.back().message;
        EXPECT_NE(problems.back().message.find("larger than the panel's 255 x 255"), std::string::npos)
            << problems.back().message;
        EXPECT_EQ(problems.back().remedy, Remedy::Fit);
    }
    // The largest size still fits, on the control that has just refused two pictures: 255 x 255 =
    // 65025 nibbles take 32513 bytes, the last one half used, and the two size bytes make 32515.
    LoadPhoto(std::vector<std::uint32_t>(255 * 255, 0xFFFFFFFF), 255, 255);
    control.Draw();
    EXPECT_EQ(OutputBytes("photo.dob").size(), 32515u);
}

TEST_F(DobWriter, LinksInTheWayAreReplacedNeverWrittenThrough) {
    PANELCAST_SKIP_ON_WINDOWS("symbolic links and /dev/full");
    // Links to a file outside, to a device that fails every write, and an
    // index that links outside: each is replaced by the package's own file.
    testing_support::WriteFile(dir / "outside.dob", "keep");
    testing_support::WriteFile(dir / "outside.index", "keep\n");
    for (const char* target : {"outside.dob", "/dev/full"}) {
        const std::string outside = target[0] == '/' ? target : (dir / target);
        // remove takes away a link itself, not its target, and does not mind a missing file. The
        // place must be free, as symlink fails on an existing name.
        std::filesystem::remove(Output("photo.dob"));
        std::filesystem::remove(Output("advertising.index"));
        ASSERT_EQ(::symlink(outside.c_str(), Output("photo.dob").c_str()), 0);
        ASSERT_EQ(::symlink((dir / "outside.index").c_str(), Output("advertising.index").c_str()), 0);
        LoadPhoto(kWorkedExample, 3, 2);
        control.Draw();
        // symlink_status looks at the entry itself; is_regular_file on the path would follow a
        // link and pass for one to outside.dob.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Output("photo.dob"))));
        EXPECT_EQ(OutputBytes("photo.dob"), kWorkedExampleDob);
        EXPECT_EQ(Index(), "photo.dob,3000\n\n");
    }
    EXPECT_EQ(testing_support::ReadFile(dir / "outside.dob"), "keep");
    EXPECT_EQ(testing_support::ReadFile(dir / "outside.index"), "keep\n");
    EXPECT_TRUE(reporter.Problems().empty());
}

TEST_F(DobWriter, ImageThatCannotBeCreatedGetsNoLine) {
    LoadPhoto(kWorkedExample, 3, 2);
    // A folder under the image's name blocks its creation even for root, whom file permissions
    // would not stop.
    std::filesystem::create_directory(Output("photo.dob"));
    control.Draw();
    EXPECT_EQ(Index(), "");
    ASSERT_EQ(reporter.Problems().size(), 1u);
}

TEST_F(DobWriter, ImageWhoseLineCannotBeAppendedIsRemovedAgain) {
    LoadPhoto(kWorkedExample, 3, 2);
    // The image is written before its line, so it already exists when the append fails on this
    // folder and has to be taken away again.
    std::filesystem::create_directory(Output("advertising.index"));
    control.Draw();
    // A DOB image no index line names is no part of the package.
    EXPECT_FALSE(std::filesystem::exists(Output("photo.dob")));
    const auto problems = reporter.Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("photo.dob"), std::string::npos) << problems[0].message;
}

}  // namespace
}  // namespace panelcast
