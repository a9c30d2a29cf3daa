// Pictures converted with options: fitted to the panel (turned upright
// first), dithered, shown in the preview as they are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "converter/output/dob.h"
#include "converter/picture/tests/picture_fixture.h"
#include "tests/support/gdk_saved_picture.h"

namespace panelcast {
namespace {

using testing_support::BuildBmp;
using testing_support::BuildGif;
using testing_support::Bytes;
using testing_support::GifFrameSpec;

struct Dob {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> levels;  // top row first
};

Dob ReadDob(const Bytes& bytes) {
    Dob dob;
    if (bytes.size() < 2) return dob;
    dob.width = bytes[0];
    dob.height = bytes[1];
    for (std::size_t k = 0; k < std::size_t(dob.width) * dob.height && 2 + k / 2 < bytes.size(); ++k)
        dob.levels.push_back((k & 1) ? bytes[2 + k / 2] >> 4 : bytes[2 + k / 2] & 0x0F);
    return dob;
}

using testing_support::SavedByGdkPixbuf;

class PictureOptionsTest : public testing::Test, public testing_support::PictureTest {};

TEST_F(PictureOptionsTest, FitScalesA4000x3000PictureDownWithoutAliasing) {
    // Columns of one pixel, black and white by turns: sampled instead of
    // averaged, they would come out as black and white bands.
    const std::string path = Source(
        "photo.png", SavedByGdkPixbuf(4000, 3000, "png", [](int x, int) { return x % 2 ? 0xFFFFFFu : 0u; }));
    EXPECT_EQ(control.Load(path), 0);  // too large without --fit
    EXPECT_FALSE(std::filesystem::exists(Output("photo.dob")));
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_NE(reporter.Problems()[0].message.find("4000 x 3000"), std::string::npos);

    Use(Fit());
    ASSERT_EQ(control.Load(path), 1);
    EXPECT_EQ(window.resizedWidth, 255);
    EXPECT_EQ(window.resizedHeight, 191);
    EXPECT_EQ(control.Draw(), 1);
    const Dob dob = ReadDob(OutputBytes("photo.dob"));
    EXPECT_EQ(dob.width, 255);
    EXPECT_EQ(dob.height, 191);
    EXPECT_EQ(OutputBytes("photo.dob").size(), DobFileLength(255, 191));
    const std::set<std::uint8_t> levels(dob.levels.begin(), dob.levels.end());
    EXPECT_TRUE(levels == std::set<std::uint8_t>({7}) || levels == std::set<std::uint8_t>({8}) ||
                levels == std::set<std::uint8_t>({7, 8}))
        << levels.size() << " levels, from " << int(*levels.begin()) << " to " << int(*levels.rbegin());
    EXPECT_EQ(Index(), "photo.dob,3000\n\n");
    EXPECT_EQ(reporter.Problems().size(), 1u);
}

TEST_F(PictureOptionsTest, FitScalesEveryFrameOfAnAnimationByTheSameFactor) {
    // A logical screen of 300 x 150; the second frame is a small square.
    GifFrameSpec first =
        testing_support::FrameSpec(0, 0, 300, 150, std::vector<std::uint8_t>(300 * 150, 1), 1);
    GifFrameSpec second = testing_support::FrameSpec(100, 50, 10, 10, std::vector<std::uint8_t>(100, 0), 1);
    const std::string path = Source("wide.gif", BuildGif(300, 150, {0x000000, 0xFFFFFF}, {first, second}));
    EXPECT_EQ(control.Load(path), 0);  // too large for a DOB image
    ASSERT_EQ(reporter.Problems().size(), 1u);

    Use(Fit());
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    control.WaitForPlayback();
    for (const char* name : {"wide-01.dob", "wide-02.dob"}) {
        const Dob dob = ReadDob(OutputBytes(name));
        EXPECT_EQ(dob.width, 255) << name;
        EXPECT_EQ(dob.height, 128) << name;
    }
    // The square, 10 pixels at (100, 50), lands near (85, 43) in frame 2 only.
    EXPECT_LE(ReadDob(OutputBytes("wide-01.dob")).levels[47 * 255 + 89], 1);
    EXPECT_GE(ReadDob(OutputBytes("wide-02.dob")).levels[47 * 255 + 89], 14);
    EXPECT_EQ(Index(), "wide-01.dob,500\nwide-02.dob,1500\n\n");
}

// A GIF of a few bytes may declare a logical screen of gigabytes around
// one small frame. Fitted, the frame is scaled straight onto the fitted
// screen: the screen is never made at its own size.
TEST_F(PictureOptionsTest, FitPutsTheFrameOfAHugeStillGifStraightOnTheFittedScreen) {
    const struct {
        int side;            // of the square screen
        int left, top;       // of the black frame of 2 % x 4 % of the screen
        int fitted[4];       // where it lands: left, top, right, bottom
    } cases[] = {
        {4097, 2048, 1024, {127, 63, 132, 73}},  // just over what a picture may have
        {20000, 10000, 5000, {127, 63, 132, 73}},
    };
    for (const auto& c : cases) {
        const int width = c.side / 50, height = c.side / 25;
        const Bytes gif = BuildGif(c.side, c.side, {0x000000, 0xFFFFFF},
                                   {testing_support::FrameSpec(c.left, c.top, width, height,
                                                               std::vector<std::uint8_t>(
                                                                   static_cast<std::size_t>(width) * height, 0))});
        const std::string path = Source("huge.gif", gif);
        Use(Fit());
        ASSERT_EQ(control.Load(path), 1) << c.side;
        ASSERT_TRUE(control.Picture());
        EXPECT_EQ(control.Picture()->width, 255) << c.side;
        EXPECT_EQ(control.Picture()->height, 255) << c.side;
        EXPECT_EQ(control.Draw(), 1);
        const Dob dob = ReadDob(OutputBytes("huge.dob"));
        ASSERT_EQ(dob.width, 255);
        ASSERT_EQ(dob.height, 255);
        int black = 0, misplaced = 0;
        for (int y = 0; y < 255; ++y)
            for (int x = 0; x < 255; ++x) {
                const int level = dob.levels[static_cast<std::size_t>(y) * 255 + x];
                const bool inside = x >= c.fitted[0] && x < c.fitted[2] && y >= c.fitted[1] && y < c.fitted[3];
                black += level == 15;
                misplaced += inside ? level != 15 : level != 0;
            }
        EXPECT_EQ(black, 50) << c.side << ": the frame, 5 x 10 pixels";
        EXPECT_EQ(misplaced, 0) << c.side;
    }
}

TEST_F(PictureOptionsTest, APictureThatFitsIsWrittenAsWithoutOptions) {
    std::vector<std::uint32_t> pixels(64 * 32);
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = 0xFF000000u | static_cast<std::uint32_t>(k * 2654435761u >> 8);
    const std::string path = Source("small.bmp", BuildBmp(64, 32, pixels));
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    const Bytes plain = OutputBytes("small.dob");
    Use(Fit());
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    EXPECT_EQ(OutputBytes("small.dob"), plain);
}

TEST_F(PictureOptionsTest, DiffusionLeavesTheStillPixelsOfAnAnimationAlone) {
    // A mid gray that diffusion turns into a pattern, with a black square
    // that moves across it.
    auto frameWithSquareAt = [](int left) {
        std::vector<std::uint8_t> indices(32 * 16, 1);
        for (int y = 4; y < 8; ++y)
            for (int x = left; x < left + 4; ++x) indices[y * 32 + x] = 0;
        return testing_support::FrameSpec(0, 0, 32, 16, indices, 1);
    };
    const std::string path = Source(
        "moving.gif", BuildGif(32, 16, {0x000000, 0x7A7A7A}, {frameWithSquareAt(2), frameWithSquareAt(20)}));
    PictureOptions options;
    options.tone.dither = DitherMode::Diffusion;
    Use(options);
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    control.WaitForPlayback();
    const Dob one = ReadDob(OutputBytes("moving-01.dob")), two = ReadDob(OutputBytes("moving-02.dob"));
    ASSERT_EQ(one.levels.size(), 32u * 16u);
    ASSERT_EQ(two.levels.size(), 32u * 16u);
    int still = 0, changed = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool square = y >= 4 && y < 8 && ((x >= 2 && x < 6) || (x >= 20 && x < 24));
            if (square) continue;
            ++still;
            changed += one.levels[y * 32 + x] != two.levels[y * 32 + x];
        }
    EXPECT_EQ(changed, 0) << "of " << still << " still pixels";
    EXPECT_GT(std::set<std::uint8_t>(one.levels.begin(), one.levels.end()).size(), 2u);  // dithered at all
}

TEST_F(PictureOptionsTest, ThePreviewShowsThePictureAsWritten) {
    const std::string path = Source("white.bmp", BuildBmp(4, 2, std::vector<std::uint32_t>(8, 0xFFFFFFFF)));
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    ASSERT_TRUE(control.CopyMemoryPicture(pixels, width, height));
    EXPECT_EQ(pixels[0], 0xFFFFFFu);

    PictureOptions options;
    options.tone.invert = true;
    Use(options);
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    ASSERT_TRUE(control.CopyMemoryPicture(pixels, width, height));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(8, 0x000000u));  // white inverted is level 15, black
}

// Transparent pixels show the panel's white under the options (no
// stipple under dithering, no gray under luma), and the dialog's colour
// without them.
TEST_F(PictureOptionsTest, TransparentPixelsAreWhiteUnderTheOptions) {
    std::vector<std::uint32_t> pixels(16 * 8, 0x00000000);  // all transparent but one black pixel
    pixels[0] = 0xFF000000;
    const std::string path = Source("logo.png", testing_support::BuildPng(16, 8, pixels));
    auto tone = [](GrayMode gray, DitherMode dither) {
        PictureOptions options;
        options.tone.gray = gray;
        options.tone.dither = dither;
        return options;
    };
    for (const PictureOptions& options :
         {tone(GrayMode::Luma, DitherMode::None), tone(GrayMode::Mean, DitherMode::Ordered),
          tone(GrayMode::Mean, DitherMode::Diffusion), tone(GrayMode::Luma, DitherMode::Diffusion)}) {
        SCOPED_TRACE(std::string(GrayModeName(options.tone.gray)) + " " +
                     DitherModeName(options.tone.dither));
        Use(options);
        ASSERT_EQ(control.Load(path), 1);
        control.Draw();
        const Dob dob = ReadDob(OutputBytes("logo.dob"));
        ASSERT_EQ(dob.levels.size(), 16u * 8u);
        EXPECT_EQ(dob.levels[0], 15);
        EXPECT_EQ(std::count(dob.levels.begin() + 1, dob.levels.end(), 0), 16 * 8 - 1);
    }
    Use(PictureOptions{});
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    std::vector<std::uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(control.CopyMemoryPicture(shown, width, height));
    EXPECT_EQ(shown[1], PixelOfColor(kButtonFaceColor));
}

// Under --fit the stream checks come before either decoder: the photo
// decoded scaled (a JPEG over twice the box) and the one decoded whole.
TEST_F(PictureOptionsTest, FitRefusesWhatEndsEarlyHasTooManyScansOrMoves) {
    const auto gradient = [](int x, int y) { return std::uint32_t(x) << 16 | std::uint32_t(y) << 8; };
    const Bytes jpeg = SavedByGdkPixbuf(1200, 900, "jpeg", gradient);
    const Bytes png = SavedByGdkPixbuf(600, 400, "png", gradient);
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());
    auto prefix = [](const Bytes& bytes, std::size_t length) {
        return Bytes(bytes.begin(), bytes.begin() + length);
    };
    // Start of image, 257 scans of one byte each, end of image.
    Bytes scans = {0xFF, 0xD8};
    for (int k = 0; k < 257; ++k)
        scans.insert(scans.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x00});
    scans.insert(scans.end(), {0xFF, 0xD9});
    const std::string webp(
        "RIFF\x24\0\0\0WEBPVP8X\x0a\0\0\0\x02\0\0\0\x0f\0\0\x0f\0\0ANIM\x06\0\0\0\0\0\0\0\0\0", 44);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"JpegCutInItsScan", prefix(jpeg, jpeg.size() / 2), "data ends early"},
        {"JpegWithoutItsEndMarker", prefix(jpeg, jpeg.size() - 2), "data ends early"},
        {"PngCutInItsPixels", prefix(png, png.size() / 2), "data ends early"},
        {"PngWithoutItsEndChunk", prefix(png, png.size() - 12), "the picture data ends early"},
        {"JpegOfTooManyScans", scans, "the JPEG has more than 256 scans"},
#ifdef _WIN32
        {"AnimatedWebP", Bytes(webp.begin(), webp.end()), "it is an animated WebP"},
#else
        {"AnimatedWebPWithoutFrames", Bytes(webp.begin(), webp.end()), "the WebP animation is cut short or damaged"},
#endif
    };
    Use(Fit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reporter.Clear();
        EXPECT_EQ(control.Load(Source(std::string(c.name) + ".pic", c.bytes)), 0);
        EXPECT_FALSE(std::filesystem::exists(Output(std::string(c.name) + ".dob")));
        ASSERT_EQ(reporter.Problems().size(), 1u);
        EXPECT_NE(reporter.Problems()[0].message.find(c.reason), std::string::npos)
            << reporter.Problems()[0].message;
    }
    // Whole, both are fitted.
    for (const Bytes* whole : {&jpeg, &png}) {
        reporter.Clear();
        ASSERT_EQ(control.Load(Source(whole == &jpeg ? "whole.jpg" : "whole.png", *whole)), 1);
        EXPECT_EQ(control.PictureWidth(), 255);
        EXPECT_TRUE(reporter.Problems().empty());
    }
}

}  // namespace
}  // namespace panelcast
