// panelcast-cli from end to end on pictures: the whole package, byte for
// byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/support/cli_run.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::BuildBmp;
using testing_support::BuildGif;
using testing_support::Bytes;
using testing_support::FrameSpec;
using testing_support::GifFrameSpec;
using testing_support::TempDir;

using testing_support::RunCli;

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
    return BuildGif(
        3, 2, {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00},
        {FrameSpec(0, 0, 3, 2, {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}, 1, 60),
         FrameSpec(1, 0, 2, 1, {kRed, kClear}, 3, 5), FrameSpec(0, 1, 3, 1, {kClear, kRed, kClear}, 2, 5),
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
    testing_support::WriteFile(dir / "in/blink.bmp", Blink());
    testing_support::WriteFile(dir / "in/photo.bmp", Photo());
    testing_support::WriteFile(dir / "in/notes.txt", "Hi there");
    testing_support::WriteFile(dir / "in/skipped.gif", Blink());

    const auto run = RunCli(dir, "convert --clear in");
    ASSERT_EQ(run.status, 0) << run.err;
    // Red, green and blue are each a sixth of photo.bmp and one plain gray.
    EXPECT_EQ(run.err,
              "panelcast-cli: warning: in: left out 1 file that is neither *.bmp nor *.txt: "
              "skipped.gif (use --all to convert it, or pass it by name)\n"
              "panelcast-cli: warning: in/photo.bmp: red and blue areas became the same gray; --gray=luma "
              "keeps them apart\n");

    // Levels: 0 white (and the 240 gray background), 15 black, 10 red.
    const std::map<std::string, std::string> expected = {
        {"advertising.index",
         "blink-01.dob,800\nblink-02.dob,800\nblink-03.dob,800\nblink-04.dob,1500\n\n"
         "photo.dob,3000\n\n"
         "notes-01.txt,6000\n"},
        {"blink-01.dob", Str({0x03, 0x02, 0x0F, 0x0F, 0x0F})},  // the checker
        // Every frame is the whole screen as composed so far.
        {"blink-02.dob", Str({0x03, 0x02, 0xAF, 0x0F, 0x0F})},  // red over the checker's top middle
        {"blink-03.dob", Str({0x03, 0x02, 0x0F, 0x0F, 0x0A})},  // top row back, red in the bottom one
        {"blink-04.dob", Str({0x03, 0x02, 0x0F, 0x0F, 0x00})},  // top row back, bottom row cleared
        {"photo.dob", Str({0x03, 0x02, 0xF0, 0xAA, 0x7A})},
        {"notes-01.txt", "Hi there"},
    };
    EXPECT_EQ(Package(dir.Path() / "adv"), expected);
}

TEST(PictureCli, FileArgumentsConvertAsPictureOrElseAsText) {
    TempDir dir;
    testing_support::WriteFile(dir / "blink.gif", Blink());
    testing_support::WriteFile(dir / "a.dat", "no picture at all");
    testing_support::WriteFile(dir / "advTimeSetting.ini",
                               "[IntervalTime]\nDynamicGifLastPicPlayTime=2000\n");

    const auto run = RunCli(dir, "convert blink.gif a.dat");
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
    testing_support::WriteFile(dir / "in/wide.bmp",
                               BuildBmp(300, 1, std::vector<std::uint32_t>(300, 0xFF000000)));
    testing_support::WriteFile(dir / "in/broken.bmp", "BM but nothing more");

    const auto run = RunCli(dir, "convert in");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("wide.bmp: is 300 x 1 pixels, larger than the panel's 255 x 255; use --fit (or --photo) "
                     "to scale it down"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("broken.bmp: not a picture that can be read: the BMP"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("is no picture that can be read; skipped"), std::string::npos) << "said once";
    EXPECT_FALSE(fs::exists(dir / "adv/advertising.index"));
}

// Files that start like a raster picture but do not decode: said with the
// reason, no page and no index line, and the run fails.
struct Unreadable {
    const char* name;
    std::string bytes;
};

void PrintTo(const Unreadable& c, std::ostream* out) { *out << c.name; }

class UnreadablePicture : public testing::TestWithParam<Unreadable> {};

TEST_P(UnreadablePicture, IsReportedAndNotPaged) {
    TempDir dir;
    testing_support::WriteFile(dir / "item.img", GetParam().bytes);
    const auto run = RunCli(dir, "convert item.img");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("item.img: not a picture that can be read: "), std::string::npos) << run.err;
    EXPECT_EQ(testing_support::FileNames(dir / "adv"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signatures, UnreadablePicture,
                         testing::Values(Unreadable{"Gif", "GIF89a\x02\x00\x02\x00\x00\x00\x00!\xF9"},
                                         Unreadable{"Bmp", "BM but nothing more"},
                                         Unreadable{"Png", "\x89PNG\r\n\x1a\n but nothing more"},
                                         Unreadable{"Jpeg", "\xFF\xD8\xFF but nothing more"},
                                         Unreadable{"Tiff", std::string("MM\0*\0\0\0\x08", 8)},
                                         Unreadable{"Ico", std::string("\0\0\1\0\1\0\x10\x10", 8)},
                                         Unreadable{"WebP", std::string("RIFF\x04\0\0\0WEBP", 12)}),
                         [](const testing::TestParamInfo<Unreadable>& info) { return info.param.name; });

TEST(PictureCli, SvgIsTextAndIsPaged) {
    TempDir dir;
    const std::string svg = "<svg width=\"9\"/>";
    testing_support::WriteFile(dir / "drawing.txt", svg);
    const auto run = RunCli(dir, "convert drawing.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/drawing-01.txt"), svg);
}

// A one-frame GIF is a picture also when its trailer or the rest of a second
// frame is missing: the frame that is there is drawn.
TEST(PictureCli, OneFrameGifCutShortIsAPicture) {
    const Bytes whole =
        BuildGif(2, 1, {0xFFFFFF, 0x000000}, {FrameSpec(0, 0, 2, 1, {kBlack, kWhite}, 1, 10, -1)});
    Bytes noTrailer(whole.begin(), whole.end() - 1);
    const Bytes two = BuildGif(2, 1, {0xFFFFFF, 0x000000},
                               {FrameSpec(0, 0, 2, 1, {kBlack, kWhite}, 1, 10, -1),
                                FrameSpec(0, 0, 2, 1, {kWhite, kBlack}, 1, 10, -1)});
    Bytes cutSecond(two.begin(), two.end() - 6);
    TempDir dir;
    testing_support::WriteFile(dir / "notrailer.gif", noTrailer);
    testing_support::WriteFile(dir / "cutsecond.gif", cutSecond);
    const auto run = RunCli(dir, "convert notrailer.gif cutsecond.gif");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/advertising.index"),
              "notrailer.dob,3000\n\ncutsecond.dob,3000\n\n");
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/notrailer.dob"), Str({0x02, 0x01, 0x0F}));
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/cutsecond.dob"), Str({0x02, 0x01, 0x0F}));
}

// A photo-like JPEG of width x height (4:2:0, quality 90), with a restart
// marker after every restartRows rows of MCUs (0: none).
Bytes PhotoJpeg(int width, int height, int restartRows) {
    testing_support::JpegShape shape;
    shape.width = width;
    shape.height = height;
    shape.restartRows = restartRows;
    return testing_support::BuildJpeg(shape, [&](int x, int y, int channel) {
        switch (channel) {
            case 0: return static_cast<std::uint8_t>(x * 255 / width);
            case 1: return static_cast<std::uint8_t>(y < height / 2 ? 40 : 200);
            default: return static_cast<std::uint8_t>(((x / 7 + y / 5) % 2) * 160 + (x * y) % 31);
        }
    });
}

// A photo with restart markers is decoded in bands side by side under
// --fit, alone or beside others under -j; the DOB is the one the same
// photo without markers gives.
TEST(PictureCli, FittedPhotoWithRestartMarkersIsThePhotoWithout) {
    TempDir dir;
    const Bytes plain = PhotoJpeg(1200, 1600, 0);
    ASSERT_TRUE(testing_support::WriteFile(dir / "plain.jpg", plain));
    ASSERT_TRUE(testing_support::WriteFile(dir / "marked.jpg", PhotoJpeg(1200, 1600, 1)));
    ASSERT_TRUE(testing_support::WriteFile(dir / "again.jpg", PhotoJpeg(1200, 1600, 2)));
    // Cut short inside its entropy data, where the bands would start.
    Bytes cut = PhotoJpeg(1200, 1600, 1);
    cut.resize(cut.size() / 2);
    ASSERT_TRUE(testing_support::WriteFile(dir / "cut.jpg", cut));
    for (const char* jobs : {"-j 1", "-j 3"}) {
        const auto run = RunCli(
            dir, std::string("convert --clear --fit ") + jobs + " plain.jpg marked.jpg again.jpg cut.jpg");
        EXPECT_EQ(run.status, 1) << jobs << ": " << run.err;
        EXPECT_NE(run.err.find("cut.jpg"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("ends early"), std::string::npos) << run.err;
        const std::string dob = testing_support::ReadFile(dir / "adv/plain.dob");
        ASSERT_GE(dob.size(), 2u) << jobs;
        // 1200 x 1600 fitted into 255 x 255.
        EXPECT_EQ(std::uint8_t(dob[0]), 191) << jobs;
        EXPECT_EQ(std::uint8_t(dob[1]), 255) << jobs;
        EXPECT_EQ(testing_support::ReadFile(dir / "adv/marked.dob"), dob) << jobs;
        EXPECT_EQ(testing_support::ReadFile(dir / "adv/again.dob"), dob) << jobs;
    }
}

// BMP pixels are opaque whatever their fourth byte says; a PNG's
// transparency still shows the background under it.
TEST(PictureCli, BitmapsAreOpaquePngsKeepTheirTransparency) {
    TempDir dir;
    testing_support::WriteFile(
        dir / "zero.bmp", BuildBmp(2, 1, {0x00000000, 0x00FF0000}, testing_support::BmpKind::Bitfields32));
    testing_support::WriteFile(dir / "clear.png", testing_support::BuildPng(2, 1, {0x00000000, 0xFF000000}));
    const auto run = RunCli(dir, "convert zero.bmp clear.png");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/zero.dob"), Str({0x02, 0x01, 0xAF}));  // black, red
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/clear.dob"),
              Str({0x02, 0x01, 0xF0}));  // background, black
}

// The level of every pixel of every frame as ImageMagick composes the
// animation (its frames coalesced onto the whole screen), in file order.
std::vector<Bytes> CoalescedLevels(const TempDir& dir, const std::string& gif, int width, int height) {
    const auto run = testing_support::RunIn(dir, "convert", gif + " -coalesce -depth 8 rgb:coalesced.rgb");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string rgb = testing_support::ReadFile(dir / "coalesced.rgb");
    const std::size_t frameBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    std::vector<Bytes> frames;
    for (std::size_t at = 0; at + frameBytes <= rgb.size(); at += frameBytes) {
        Bytes levels;
        for (std::size_t p = at; p < at + frameBytes; p += 3) {
            const auto r = static_cast<unsigned char>(rgb[p]), g = static_cast<unsigned char>(rgb[p + 1]),
                       b = static_cast<unsigned char>(rgb[p + 2]);
            levels.push_back(static_cast<std::uint8_t>(15 - ((r >> 4) + (g >> 4) + (b >> 4)) / 3));
        }
        frames.push_back(levels);
    }
    return frames;
}

// The levels of a DOB image, with its two size bytes.
Bytes DobLevels(const std::string& dob, int& width, int& height) {
    width = static_cast<unsigned char>(dob.at(0));
    height = static_cast<unsigned char>(dob.at(1));
    Bytes levels;
    for (int k = 0; k < width * height; ++k) {
        const auto byte = static_cast<unsigned char>(dob.at(2 + static_cast<std::size_t>(k) / 2));
        levels.push_back(static_cast<std::uint8_t>(k % 2 ? byte >> 4 : byte & 0x0F));
    }
    return levels;
}

// Converts base.gif (already in dir) and compares each frame's DOB image
// with the same frame coalesced by ImageMagick.
void ExpectFramesAsCoalesced(const TempDir& dir, const std::string& base, int width, int height) {
    const auto run = RunCli(dir, "convert --clear " + base + ".gif");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto expected = CoalescedLevels(dir, base + ".gif", width, height);
    ASSERT_GE(expected.size(), 3u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string name = base + "-0" + std::to_string(i + 1) + ".dob";
        int w = 0, h = 0;
        const Bytes levels = DobLevels(testing_support::ReadFile(dir.Path() / "adv" / name), w, h);
        EXPECT_EQ(w, width) << name;
        EXPECT_EQ(h, height) << name;
        EXPECT_EQ(levels, expected[i]) << name;
    }
}

// Frame-optimised animations store each later frame as the changed
// rectangle only; each frame's DOB image is still the whole screen as the
// frames compose it.
TEST(PictureCli, ImageMagickOptimisedAnimationGivesWholeComposedFrames) {
    TempDir dir;
    const auto made =
        testing_support::RunIn(dir, "convert",
                               "-size 24x16 xc:white '(' +clone -fill black -draw 'rectangle 2,2 9,7' ')' "
                               "'(' +clone -fill gray50 -draw 'rectangle 12,6 20,12' ')' "
                               "'(' +clone -fill white -draw 'rectangle 2,2 9,7' ')' -delete 0 -set delay 10 "
                               "-layers Optimize opt.gif");
    ASSERT_EQ(made.status, 0) << made.err;
    // The test means something only when later frames really are smaller.
    const auto sizes = testing_support::RunIn(dir, "identify", "-format '%wx%h ' opt.gif");
    ASSERT_EQ(sizes.out, "24x16 9x7 8x6 ");
    ExpectFramesAsCoalesced(dir, "opt", 24, 16);
}

// What Pillow writes with optimize=True: later frames cropped to what
// changed, unchanged pixels inside the crop transparent, nothing disposed.
TEST(PictureCli, CroppedTransparentFramesGiveWholeComposedFrames) {
    constexpr std::uint8_t kGray = 4;
    std::vector<std::uint8_t> first(24 * 16, kWhite);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 10; ++x) first[static_cast<std::size_t>(y * 24 + x)] = kBlack;
    std::vector<std::uint8_t> second(9 * 7, kGray);
    second[0] = second[8] = kClear;  // unchanged corners
    std::vector<std::uint8_t> third(8 * 6, kWhite);
    third[3] = kClear;
    TempDir dir;
    testing_support::WriteFile(
        dir / "pil.gif",
        BuildGif(24, 16, {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x808080},
                 {FrameSpec(0, 0, 24, 16, first, 0, 10, kClear),
                  FrameSpec(12, 6, 9, 7, second, 0, 10, kClear), FrameSpec(2, 2, 8, 6, third, 1, 10, kClear)},
                 true));
    ExpectFramesAsCoalesced(dir, "pil", 24, 16);
}

}  // namespace
}  // namespace panelcast
