// Pictures on a disk that fills up or refuses writes, and pictures whose
// sizes or frames are out of the ordinary: each ends in its defined result,
// and no index line names a DOB image that is not there whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "converter/output/dob.h"
#include "converter/output/package_check.h"
#include "converter/picture/tests/picture_fixture.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::BuildBmp;
using testing_support::BuildGif;
using testing_support::Bytes;
using testing_support::GifFrameSpec;
using testing_support::ReadFile;
using testing_support::ScratchMount;

const std::vector<std::uint32_t> kPalette = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00};

GifFrameSpec Frame(int left, int top, int width, int height, std::uint8_t color) {
    return testing_support::FrameSpec(
        left, top, width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), color),
        1, 5, -1);
}

// Every index line names a DOB image whose length fits its header.
void ExpectIndexNamesWholeImages(const fs::path& adv) {
    const auto indexPath = adv / "advertising.index";
    std::istringstream lines(fs::exists(indexPath) ? ReadFile(indexPath) : std::string());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        const auto name = line.substr(0, line.find(','));
        ASSERT_TRUE(fs::exists(adv / name)) << name;
        const std::string bytes = ReadFile(adv / name);
        ASSERT_GE(bytes.size(), 3u) << name;
        EXPECT_EQ(bytes.size(),
                  DobFileLength(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1])))
            << name;
    }
}

class PictureFault : public testing::Test, public testing_support::PictureTest {
protected:
    void Convert(const std::string& name, const Bytes& bytes) {
        if (control.Load(Source(name, bytes))) {
            control.Draw();
            control.WaitForPlayback();
        }
    }
};

TEST_F(PictureFault, FullDiskLeavesOnlyWholeFramesInTheIndex) {
    ScratchMount disk(dir.Path() / "adv", 6 * 4096);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 30; ++i) frames.push_back(Frame(0, 0, 100, 100, static_cast<std::uint8_t>(i % 3)));
    Convert("big.gif", BuildGif(100, 100, kPalette, frames));
    EXPECT_FALSE(reporter.Problems().empty());
    ExpectIndexNamesWholeImages(dir.Path() / "adv");
    // The animation goes in whole or not at all: the frames that fitted are
    // taken out again, and no group is left open.
    EXPECT_TRUE(CheckPackage(dir / "adv").Sound());
    EXPECT_EQ(Index(), "");
    EXPECT_EQ(testing_support::FileNames(dir.Path() / "adv"), std::vector<std::string>{"advertising.index"});
    EXPECT_NE(reporter.Problems().back().message.find("frame(s) written before are removed again"),
              std::string::npos);
    // Whatever is on the disk is whole: a 100 x 100 image has 5002 bytes.
    for (const auto& entry : fs::directory_iterator(dir.Path() / "adv")) {
        if (entry.path().extension() == ".dob") {
            EXPECT_EQ(entry.file_size(), 5002u) << entry.path();
        }
    }

    // The conversion goes on with the next item once there is room again.
    for (const auto& entry : fs::directory_iterator(dir.Path() / "adv"))
        if (entry.path().extension() == ".dob") fs::remove(entry.path());
    Convert("small.bmp", BuildBmp(2, 2, std::vector<std::uint32_t>(4, 0xFF000000)));
    EXPECT_TRUE(fs::exists(Output("small.dob")));
}

TEST_F(PictureFault, ReadOnlyOutputFolderWritesNothingAndSaysSo) {
    ScratchMount disk(dir.Path() / "adv", 4096, /*readOnly=*/true);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    Convert("photo.bmp", BuildBmp(2, 2, std::vector<std::uint32_t>(4, 0xFF000000)));
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_NE(reporter.Problems()[0].file.find("photo.dob"), std::string::npos);
    EXPECT_TRUE(testing_support::FileNames(dir.Path() / "adv").empty());
}

TEST_F(PictureFault, OutputFolderGoneAfterStartUpIsReported) {
    fs::remove_all(dir.Path() / "adv");
    Convert("photo.bmp", BuildBmp(2, 2, std::vector<std::uint32_t>(4, 0xFF000000)));
    EXPECT_EQ(reporter.Problems().size(), 1u);
    EXPECT_FALSE(fs::exists(dir.Path() / "adv"));
}

TEST_F(PictureFault, FrameOutsideTheScreenIsWrittenAsTheWholeScreen) {
    // The second frame lies wholly off the 4 x 4 screen: it draws nothing
    // there, and its image shows the screen as the first frame left it.
    Convert("off.gif", BuildGif(4, 4, kPalette, {Frame(0, 0, 4, 4, 1), Frame(10, 10, 2, 2, 2)}));
    EXPECT_TRUE(reporter.Problems().empty());
    EXPECT_EQ(Index(), "off-01.dob,500\noff-02.dob,1500\n\n");
    EXPECT_EQ(OutputBytes("off-02.dob"), OutputBytes("off-01.dob"));
    EXPECT_EQ(OutputBytes("off-02.dob").size(), 10u);
    ExpectIndexNamesWholeImages(dir.Path() / "adv");
}

// A screen of 0 in a side has nothing to show; the file is refused as a
// picture that cannot be read, with the screen's size as the reason.
TEST_F(PictureFault, ZeroSizedScreenIsRefused) {
    Convert("empty.gif", BuildGif(0, 3, kPalette, {Frame(0, 0, 1, 1, 1), Frame(0, 0, 1, 1, 2)}));
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_EQ(
        reporter.Problems()[0].message,
        "not a picture that can be read: its logical screen is 0 x 3 pixels, so nothing on it can be shown");
    EXPECT_TRUE(control.IsUnreadablePicture());
    EXPECT_TRUE(testing_support::FileNames(dir.Path() / "adv").empty());
}

// A BMP cut short anywhere is no picture: too short for its signature it is
// not one at all (left to the text pager, nothing said); with it, it is
// reported as unreadable and nothing of it is written.
TEST_F(PictureFault, TruncatedPicturesDoNotLoad) {
    const Bytes bmp = BuildBmp(8, 8, std::vector<std::uint32_t>(64, 0xFF000000));
    for (const std::size_t length : {std::size_t{1}, std::size_t{14}, std::size_t{40}}) {
        reporter.Clear();
        const Bytes cut(bmp.begin(), bmp.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(control.Load(Source("cut.bmp", cut)), 0) << length;
        EXPECT_EQ(control.IsUnreadablePicture(), length > 1) << length;
        if (length > 1) {
            ASSERT_EQ(reporter.Problems().size(), 1u) << length;
            EXPECT_EQ(reporter.Problems()[0].message.rfind("not a picture that can be read: ", 0), 0u)
                << reporter.Problems()[0].message;
        } else {
            EXPECT_TRUE(reporter.Problems().empty());
        }
        EXPECT_TRUE(testing_support::FileNames(dir.Path() / "adv").empty()) << length;
    }
}

}  // namespace
}  // namespace panelcast
