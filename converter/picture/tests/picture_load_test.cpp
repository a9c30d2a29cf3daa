// Loading: the GIF test, the frame list, the display time, the states and
// the failures.
#include <gtest/gtest.h>

#include "converter/picture/tests/picture_fixture.h"
#ifndef _WIN32
#include "tests/support/gdk_saved_picture.h"
#endif

namespace panelcast {
namespace {

using testing_support::BmpKind;
using testing_support::BuildBmp;
using testing_support::BuildGif;
using testing_support::Bytes;
using testing_support::GifFrameSpec;

// The two-frame file of the walker tests: delays 10 and 20, disposals 1 and 2.
Bytes TwoFrames(int firstDelay = 10, int secondDelay = 20) {
    // Each delay is written as one byte with a zero after it, so the cast keeps only 0 to 255; a
    // delay of 256 would come out as 0. A test that needs a longer delay can't get it from here.
    return {0x47,
            0x49,
            0x46,
            0x38,
            0x39,
            0x61,
            0x02,
            0x00,
            0x02,
            0x00,
            0x80,
            0x00,
            0x00,
            0x00,
            0x00,
            0x00,
            0xFF,
            0xFF,
            0xFF,
            0x21,
            0xF9,
            0x04,
            0x04,
            static_cast<std::uint8_t>(firstDelay),
            0x00,
            0x00,
            0x00,
            0x2C,
            0x00,
            0x00,
            0x00,
            0x00,
            0x02,
            0x00,
            0x02,
            0x00,
            0x00,
            0x02,
            0x02,
            0x44,
            0x01,
            0x00,
            0x21,
            0xF9,
            0x04,
            0x08,
            static_cast<std::uint8_t>(secondDelay),
            0x00,
            0x00,
            0x00,
            0x2C,
            0x01,
            0x00,
            0x01,
            0x00,
            0x01,
            0x00,
            0x01,
            0x00,
            0x00,
            0x02,
            0x02,
            0x44,
            0x01,
            0x00,
            0x3B};
}

// Every pixel gets index 1, so with kColors the frame is solid black. The index count must be
// width times height, which is why it is worked out here and not left to the callers.
GifFrameSpec Frame(int left, int top, int width, int height, int delay = 10, bool undecodable = false) {
    GifFrameSpec frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.indices.assign(static_cast<std::size_t>(width * height), 1);
    frame.delay = delay;
    frame.undecodable = undecodable;
    return frame;
}

// The order matters: index 0 is white and index 1 is black. Frame fills with index 1, and the
// one-frame test expects opaque black where its frame lies.
const std::vector<std::uint32_t> kColors = {0xFFFFFF, 0x000000};

// GoogleTest makes a new fixture object for each test, so the control, the window and the reporter
// that the tests use start afresh and no picture carries over from one test to the next.
class PictureLoad : public testing::Test, public testing_support::PictureTest {};

// An animation is kept as a list of frames, with Picture() left null. The size of the picture and
// of the window comes from the 2 x 2 screen, while the second frame keeps its own size of 1 and
// its offset (1, 1).
TEST_F(PictureLoad, TwoFrameGifBecomesAFrameList) {
    const Bytes file = TwoFrames();
    ASSERT_EQ(control.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 1);
    EXPECT_TRUE(control.IsGif());
    EXPECT_TRUE(control.IsReady());
    EXPECT_EQ(control.PictureWidth(), 2);
    EXPECT_EQ(control.PictureHeight(), 2);
    EXPECT_FALSE(control.Picture());
    // An assertion and not an expectation: the lines below index both frames, so the test has to
    // stop here if the list is shorter.
    ASSERT_EQ(control.Frames().size(), 2u);
    const FrameInfo& first = control.Frames()[0];
    EXPECT_EQ(first.frameSize.width, 2);
    EXPECT_EQ(first.frameSize.height, 2);
    EXPECT_EQ(first.frameOffset.left, 0);
    EXPECT_EQ(first.delay, 10);
    EXPECT_EQ(first.disposal, 1u);
    const FrameInfo& second = control.Frames()[1];
    EXPECT_EQ(second.frameSize.width, 1);
    EXPECT_EQ(second.frameOffset.left, 1);
    EXPECT_EQ(second.frameOffset.top, 1);
    EXPECT_EQ(second.delay, 20);
    EXPECT_EQ(second.disposal, 2u);
    // The last delay, 20, would give 200, which is raised to the minimum of 500.
    EXPECT_EQ(control.FrameShowTime(), 500u);
    EXPECT_EQ(control.AnimationFrameCount(), 2u);
    EXPECT_EQ(window.resizedWidth, 2);
    EXPECT_EQ(window.resizedHeight, 2);
    EXPECT_EQ(control.BackgroundColor(), kButtonFaceColor);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(control.CopyMemoryPicture(pixels, width, height));
    // Nothing has been drawn yet, so all four pixels of the 2 x 2 memory picture still have the
    // background, not a colour of the GIF.
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(4, 0xF0F0F0)) << "prepared with the menu colour";
}

// Delays are in the GIF's hundredths of a second and showTime is in milliseconds, so a delay of 75
// stands for 750.
struct ShowTimeCase {
    int firstDelay;
    int lastDelay;
    std::uint32_t showTime;
};

// GoogleTest finds this by argument type and prints the two delays when a case fails, instead of
// the raw bytes of the struct.
void PrintTo(const ShowTimeCase& c, std::ostream* out) { *out << c.firstDelay << ", " << c.lastDelay; }

class FrameShowTime : public testing::TestWithParam<ShowTimeCase>, public testing_support::PictureTest {};

// The expected time is ten times the last delay, but at least 500. The first delay has no say: 75
// followed by 20 gives 500, not 750.
TEST_P(FrameShowTime, ComesFromTheLastFrameCut) {
    const Bytes file = TwoFrames(GetParam().firstDelay, GetParam().lastDelay);
    ASSERT_EQ(control.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 1);
    EXPECT_EQ(control.FrameShowTime(), GetParam().showTime);
}

// The cases sit around the minimum: 50 gives exactly 500, 51 is the first to rise above it with
// 510, and 0 falls back to it. 255 is the largest delay TwoFrames can write.
INSTANTIATE_TEST_SUITE_P(Delays, FrameShowTime,
                         testing::Values(ShowTimeCase{10, 75, 750}, ShowTimeCase{75, 20, 500},
                                         ShowTimeCase{10, 0, 500}, ShowTimeCase{10, 50, 500},
                                         ShowTimeCase{10, 51, 510}, ShowTimeCase{10, 255, 2550}),
                         [](const testing::TestParamInfo<ShowTimeCase>& info) {
                             // Gives names such as First10Last75. GoogleTest needs them to be
                             // unique and made of letters, digits and underscores, so a pair of
                             // delays may appear only once and a negative delay would not do.
                             return "First" + std::to_string(info.param.firstDelay) + "Last" +
                                    std::to_string(info.param.lastDelay);
                         });

// A missing delay is stored as kNoDelay and not as a number of its own, the disposal becomes 0,
// and the show time falls back to 500.
TEST_F(PictureLoad, FramesWithoutControlExtensionHaveNoDelay) {
    GifFrameSpec first = Frame(0, 0, 2, 2), second = Frame(1, 1, 1, 1);
    first.control = second.control = false;
    const auto path = Source("plain.gif", BuildGif(2, 2, kColors, {first, second}));
    ASSERT_EQ(control.Load(path), 1);
    ASSERT_EQ(control.Frames().size(), 2u);
    EXPECT_EQ(control.Frames()[0].delay, kNoDelay);
    EXPECT_EQ(control.Frames()[1].delay, kNoDelay);
    EXPECT_EQ(control.Frames()[0].disposal, 0u);
    EXPECT_EQ(control.FrameShowTime(), 500u);
}

// With a single frame the GIF is treated as a still picture: Picture() is set and the frame list
// stays empty, the reverse of the two-frame case. The 2 x 2 frame is placed on the full 5 x 4
// screen, not cropped to its own size.
TEST_F(PictureLoad, OneFrameGifIsDecodedWholeAtItsScreenSize) {
    const auto path = Source("one.gif", BuildGif(5, 4, kColors, {Frame(1, 1, 2, 2)}));
    ASSERT_EQ(control.Load(path), 1);
    EXPECT_TRUE(control.IsGif());
    ASSERT_TRUE(control.Picture());
    EXPECT_TRUE(control.Frames().empty());
    EXPECT_EQ(control.AnimationFrameCount(), 0u);
    EXPECT_EQ(control.PictureWidth(), 5);
    EXPECT_EQ(control.PictureHeight(), 4);
    EXPECT_EQ(control.Picture()->width, 5);
    EXPECT_EQ(control.Picture()->pixels[0], 0u) << "transparent outside the frame";
    // Row 1, column 1 in rows of 5 pixels is element 6, the top left corner of the frame at (1,
    // 1).
    EXPECT_EQ(control.Picture()->pixels[1 * 5 + 1], 0xFF000000u);
    EXPECT_EQ(control.BaseName(), "one");
}

// The middle frame is dropped and the third moves up to index 1, as its delay of 30 shows. The
// load still succeeds, but the loss is reported once, counted against the 3 frames in the file.
TEST_F(PictureLoad, FramesThatDoNotDecodeLeaveNoGap) {
    const auto path = Source(
        "three.gif",
        BuildGif(2, 2, kColors, {Frame(0, 0, 2, 2, 10), Frame(0, 0, 1, 1, 20, true), Frame(1, 1, 1, 1, 30)}));
    ASSERT_EQ(control.Load(path), 1);
    ASSERT_EQ(control.Frames().size(), 2u);
    EXPECT_EQ(control.Frames()[0].delay, 10);
    EXPECT_EQ(control.Frames()[1].delay, 30);
    EXPECT_EQ(control.AnimationFrameCount(), 2u);
    const auto problems = reporter.Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, path);
    EXPECT_NE(problems[0].message.find("1 of its 3 frames"), std::string::npos) << problems[0].message;
}

// The file has two frames, so it is handled as an animation even though one is left after
// decoding. That one stays in the list, yet it becomes neither a still picture nor an animation:
// the load returns 1, while Draw returns 0 and the index stays empty.
TEST_F(PictureLoad, OnlyOneFrameDecodedLeavesNothingToDraw) {
    const auto path =
        Source("half.gif", BuildGif(2, 2, kColors, {Frame(0, 0, 2, 2), Frame(0, 0, 1, 1, 10, true)}));
    ASSERT_EQ(control.Load(path), 1);
    EXPECT_TRUE(control.IsReady());
    EXPECT_EQ(control.Frames().size(), 1u);
    EXPECT_FALSE(control.Picture());
    EXPECT_EQ(control.AnimationFrameCount(), 0u);
    EXPECT_EQ(control.Draw(), 0);
    EXPECT_EQ(Index(), "");
}

// The show time is still taken from the last frame, 75 giving 750, although that frame doesn't
// decode. IsGif also stays true after this failure, so it can't be used to tell whether a picture
// is loaded; IsReady can.
TEST_F(PictureLoad, NoFrameDecodedFails) {
    const auto path = Source(
        "none.gif", BuildGif(2, 2, kColors, {Frame(0, 0, 2, 2, 10, true), Frame(0, 0, 1, 1, 75, true)}));
    EXPECT_EQ(control.Load(path), 0);
    EXPECT_FALSE(control.IsReady());
    EXPECT_TRUE(control.IsGif());
    EXPECT_EQ(control.FrameShowTime(), 750u);
}

TEST_F(PictureLoad, StillPictureTakesTheDecodedSize) {
    const auto path = Source("photo.bmp", BuildBmp(3, 2, std::vector<std::uint32_t>(6, 0xFF808080)));
    ASSERT_EQ(control.Load(path), 1);
    EXPECT_FALSE(control.IsGif());
    ASSERT_TRUE(control.Raster());
    EXPECT_EQ(control.Raster()->Width(), 3);
    EXPECT_EQ(control.PictureWidth(), 3);
    EXPECT_EQ(control.PictureHeight(), 2);
    EXPECT_EQ(window.resizedWidth, 3);
    EXPECT_EQ(control.BaseName(), "photo");
}

// Files that do not load; each load ends in the Empty state. A file that
// starts like a raster picture is reported with the reason; anything else is
// left to the text pager without a word.
struct NotAPicture {
    // Doubles as the GoogleTest name of the case, so it must be unique and hold no spaces or
    // punctuation.
    const char* name;
    Bytes bytes;
    const char* reason;  // null: no picture at all, nothing reported
};

// Prints the name alone, which keeps the file's bytes out of the failure output.
void PrintTo(const NotAPicture& c, std::ostream* out) { *out << c.name; }

class PictureLoadFailure : public testing::TestWithParam<NotAPicture>, public testing_support::PictureTest {};

// A good picture is loaded first; without it, the checks for an empty control would hold even if a
// failed load cleared nothing.
TEST_P(PictureLoadFailure, EndsEmpty) {
    const auto previous = Source("before.bmp", BuildBmp(1, 1, {0xFF000000}));
    ASSERT_EQ(control.Load(previous), 1);
    // The file is called "input" with no extension, so the name gives no hint of the format and
    // the content has to decide.
    EXPECT_EQ(control.Load(Source("input", GetParam().bytes)), 0);
    EXPECT_FALSE(control.IsReady());
    EXPECT_FALSE(control.Picture());
    EXPECT_TRUE(control.Frames().empty());
    const auto problems = reporter.Problems();
    if (GetParam().reason == nullptr) {
        EXPECT_TRUE(problems.empty());
        EXPECT_FALSE(control.IsUnreadablePicture());
        return;
    }
    EXPECT_TRUE(control.IsUnreadablePicture());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, dir / "input");
    // One that reads but is too large says only its size, and what to do.
    const bool tooLarge = problems[0].remedy == Remedy::Fit;
    if (!tooLarge) {
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the phrase.
        EXPECT_EQ(problems[0].message.rfind("not a picture that can be read: ", 0), 0u) << problems[0].message;
    }
    EXPECT_NE(problems[0].message.find(GetParam().reason), std::string::npos) << problems[0].message;
}

// Windows has no PNM decoder.
#ifdef _WIN32
constexpr const char* kPnmTooLargeReason = "no decoder for PNM pictures is installed";
#else
constexpr const char* kPnmTooLargeReason = "30000 x 30000 pixels, more than";
#endif

// WIC refuses a PNG cut inside its pixels, where GdkPixbuf draws what there
// is of it.
#ifdef _WIN32
constexpr const char* kPngCutInItsPixelsReason = "the PNG data is damaged";
#else
constexpr const char* kPngCutInItsPixelsReason = "the picture data ends early";
#endif

// A plain literal becomes a std::string only up to its first zero byte. Data with zeros inside
// needs a std::string built with an explicit length, as AnimatedWebP does with its 44 bytes.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
// Takes a copy, so the caller's bytes stay whole. The length must not exceed the size, or resize
// would append zeros instead of cutting.
Bytes Prefix(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

#ifndef _WIN32
// A 64 x 64 gradient as GdkPixbuf saves it as type ("jpeg"). Windows has no
// GdkPixbuf to make it.
Bytes SavedGradient(const char* type) {
    // Red and green rise by 4 per pixel up to 252, and blue is the product cut to 8 bits, so 16 x
    // 16 wraps to 0.
    return testing_support::SavedByGdkPixbuf(64, 64, type, [](int x, int y) {
        return static_cast<std::uint32_t>((4 * x) & 0xFF) << 16 | static_cast<std::uint32_t>((4 * y) & 0xFF) << 8 |
               static_cast<std::uint32_t>((x * y) & 0xFF);
    });
}
#endif

// Start of image, count scans of one component with one byte of data
// each, end of image: the scans are found before anything is decoded.
Bytes JpegOfScans(int count) {
    Bytes out = {0xFF, 0xD8};
    // +0 marker SOS, +2 length 8, +4 one component (1, tables 0), +7
    // spectral selection 0 to 63, +9 successive approximation 0.
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x00};
    // Each scan takes 11 bytes, so 257 of them, one more than the 256 allowed, make a file of 2831
    // bytes with both markers.
    for (int k = 0; k < count; ++k) out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// An animated WebP as far as its VP8X chunk (the animation flag) and its
// ANIM chunk: no frame is needed for it to be refused.
Bytes AnimatedWebP() {
    return Text(
        std::string("RIFF\x24\0\0\0WEBPVP8X\x0a\0\0\0\x02\0\0\0\x0f\0\0\x0f\0\0"
                    "ANIM\x06\0\0\0\0\0\0\0\0\0",
                    44));
}

std::vector<GifFrameSpec> OnePixelFrames(int count) {
    return std::vector<GifFrameSpec>(count, Frame(0, 0, 1, 1));
}

// Limits are tested one step beyond: a screen 256 wide, 10001 frames, 257 scans. Frames are
// counted from 1 in the messages, so the second is "frame 2". The PNG loses its last 12 bytes,
// which are the whole end chunk (length, type and checksum), and the JPEG its 2-byte end marker;
// in both, the pixel data itself is complete.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PictureLoadFailure,
    testing::Values(
        NotAPicture{"Text", Text("Hello, this is no picture.\n"), nullptr},
        NotAPicture{"OtherGifVersion", Text("GIF90a\x02\x00\x02\x00"), nullptr},
        NotAPicture{"Svg",
                    Text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"><rect "
                         "width=\"2\" height=\"2\"/></svg>\n"),
                    nullptr},
        NotAPicture{"PnmTooLarge", Text("P6\n30000 30000\n255\n"), kPnmTooLargeReason},
        NotAPicture{"GifShorterThanItsHeader", Text("GIF89a\x02\x00"), "ends inside its header"},
        NotAPicture{"GifWithoutFrames", Bytes{0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 1, 0, 1, 0, 0, 0, 0, 0x3B},
                    "holds no frame"},
        NotAPicture{"GifCutInItsFirstFrame", Prefix(TwoFrames(), 40), "holds no frame"},
        NotAPicture{"GifScreenOver255", BuildGif(256, 2, kColors, {Frame(0, 0, 1, 1)}),
                    "its logical screen is 256 x 2 pixels, larger than the panel's 255 x 255"},
        NotAPicture{"GifFrameOver255",
                    BuildGif(2, 2, kColors,
                             {Frame(0, 0, 1, 1),
                              testing_support::FrameSpec(0, 0, 300, 1, std::vector<std::uint8_t>(300, 1))}),
                    "its frame 2 is 300 x 1 pixels"},
        NotAPicture{"BmpCutShort", Prefix(BuildBmp(4, 4, std::vector<std::uint32_t>(16, 0xFF000000)), 20),
                    "the BMP file ends inside its header"},
        NotAPicture{"GifOfMoreThan10000Frames", BuildGif(2, 2, kColors, OnePixelFrames(10001)),
                    "it has more than 10000 frames, more than an animation may have; none of it is written"},
        // Refused when the loader learns the size: these have no pixels.
        NotAPicture{"PngOver255", testing_support::BuildPngWithoutPixels(300, 2),
                    "is 300 x 2 pixels, larger than the panel's 255 x 255"},
        NotAPicture{
            "PngCutInItsPixels",
            Prefix(testing_support::BuildPng(16, 16, std::vector<std::uint32_t>(256, 0xFF000000)), 500),
            kPngCutInItsPixelsReason},
        NotAPicture{
            "PngWithoutItsEndChunk",
            Prefix(testing_support::BuildPng(2, 2, std::vector<std::uint32_t>(4, 0xFF000000)),
                   testing_support::BuildPng(2, 2, std::vector<std::uint32_t>(4, 0xFF000000)).size() - 12),
            "the picture data ends early"},
#ifndef _WIN32
        NotAPicture{"JpegCutInItsScan", Prefix(SavedGradient("jpeg"), SavedGradient("jpeg").size() / 2),
                    "the picture data ends early"},
        NotAPicture{"JpegWithoutItsEndMarker",
                    Prefix(SavedGradient("jpeg"), SavedGradient("jpeg").size() - 2),
                    "the picture data ends early"},
#endif
        NotAPicture{"JpegOfTooManyScans", JpegOfScans(257), "the JPEG has more than 256 scans"},
#if defined(_WIN32) && !defined(PANELCAST_WEBP_ANIMATION)
        NotAPicture{"AnimatedWebP", AnimatedWebP(), "it is an animated WebP, and animated WebPs are not converted on Windows"},
#else
        NotAPicture{"AnimatedWebPWithoutFrames", AnimatedWebP(), "the WebP animation is cut short or damaged"},
#endif
        NotAPicture{"PngCutShort",
                    Prefix(testing_support::BuildPng(2, 2, std::vector<std::uint32_t>(4, 0xFF000000)), 30),
                    "the PNG data is damaged"},
        NotAPicture{"JpegSignatureOnly", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10},
                    "the JPEG data is damaged"},
        NotAPicture{"TiffSignatureOnly", Bytes{'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00},
                    "the TIFF data is damaged"},
        NotAPicture{"IcoSignatureOnly", Bytes{0, 0, 1, 0, 1, 0, 16, 16}, "the ICO data is damaged"},
        NotAPicture{"WebP", Text(std::string("RIFF\x10\0\0\0WEBPVP8 \x04\0\0\0", 20)), "WebP"}),
    [](const testing::TestParamInfo<NotAPicture>& info) { return info.param.name; });

TEST_F(PictureLoad, UnreadableFileKeepsThePreviousPicture) {
    // An animation played through once is no longer converted; the next
    // Load converts again, also when it fails before reading the file.
    const auto previous = Source("before.gif", TwoFrames());
    // An empty file, a missing file and a directory: none gives any content to read. Unlike the
    // files of PictureLoadFailure, which empty the control, these leave the loaded animation in
    // place.
    for (const std::string& path : {Source("empty.gif", {}), dir / "missing.bmp", dir.Path().string()}) {
        ASSERT_EQ(control.Load(previous), 1);
        // Playback has to run to its end before the failing load; otherwise IsConverting could
        // still be true from this round, and the check after the load would prove nothing.
        control.Draw();
        control.WaitForPlayback();
        ASSERT_FALSE(control.IsConverting());
        EXPECT_EQ(control.Load(path), 0) << path;
        EXPECT_TRUE(control.IsReady()) << path;
        EXPECT_EQ(control.Frames().size(), 2u) << path;
        EXPECT_TRUE(control.IsConverting()) << path;
    }
    // The name follows the last path tried, here the directory, although the picture in the
    // control is still the one from before.gif.
    EXPECT_EQ(control.BaseName(), dir.Path().filename().string())
        << "a name without an extension stays whole";
}

// 65535 is the largest side a GIF screen can declare. The only frame is a single pixel, so it is
// the screen size alone that is refused.
TEST_F(PictureLoad, ScreenTooLargeToDrawIsReported) {
    const auto path = Source("huge.gif", BuildGif(65535, 65535, kColors, {Frame(0, 0, 1, 1)}));
    EXPECT_EQ(control.Load(path), 0);
    EXPECT_FALSE(control.IsReady());
    const auto problems = reporter.Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("65535 x 65535"), std::string::npos);
}

// Everything tied to the picture is cleared and the background goes from the button face colour
// back to white; only the show time survives.
TEST_F(PictureLoad, UnloadReturnsToEmpty) {
    const Bytes file = TwoFrames();
    ASSERT_EQ(control.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())), 1);
    control.Unload();
    EXPECT_FALSE(control.IsReady());
    EXPECT_FALSE(control.IsGif());
    EXPECT_TRUE(control.Frames().empty());
    EXPECT_EQ(control.BackgroundColor(), kWhiteColor);
    EXPECT_EQ(control.FrameShowTime(), 500u) << "kept";
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_FALSE(control.CopyMemoryPicture(pixels, width, height));
}

}  // namespace
}  // namespace panelcast
