// Animations that are no GIF (an animated WebP; animated PNG and clips in
// their own tests) are frame sources behind the GIF's path: the same frames,
// drawn as a GIF of whole-screen frames draws them, give the same package
// under every option, in the window's player and in ConvertPicture alike.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "converter/output/package_writer.h"
#include "converter/picture/convert_picture.h"
#include "converter/picture/tests/picture_fixture.h"
#ifdef PANELCAST_WEBP_FIXTURES
#include "tests/support/webp_bytes.h"
#endif

namespace {

#ifndef PANELCAST_WEBP_FIXTURES
// A Windows build without libwebp refuses animated WebPs (picture_load_test)
// and has no encoder to make these tests' files.
TEST(WebPAnimation, NeedsLibwebp) {
    GTEST_SKIP() << "this build has no libwebp for MinGW (WebP_DIR; scripts/test-windows builds one)";
}
#else

using namespace panelcast;
using testing_support::Bytes;

// Colour indices 0 to 2, and 3 for transparent (BuildGif's transparent
// index).
const std::vector<std::uint32_t> kPalette = {0x000000, 0xFFFFFF, 0xC03020};

std::uint32_t Argb(std::uint8_t index) { return index == 3 ? 0u : 0xFF000000u | kPalette[index]; }

// An animation as its whole-screen frames, in colour indices.
struct Motion {
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<int> delays;  // hundredths of a second

    // As a GIF: every frame the whole screen, disposed to the background.
    Bytes AsGif() const {
        std::vector<testing_support::GifFrameSpec> frameList;
        for (std::size_t k = 0; k < frames.size(); ++k)
            frameList.push_back(testing_support::FrameSpec(0, 0, width, height, frames[k], 2, delays[k]));
        return testing_support::BuildGif(width, height, kPalette, frameList);
    }
    Bytes AsWebP() const {
        std::vector<testing_support::WebPFrameSpec> frameList;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            testing_support::WebPFrameSpec shape;
            for (std::uint8_t index : frames[k]) shape.pixels.push_back(Argb(index));
            shape.duration = delays[k] * 10;
            frameList.push_back(std::move(shape));
        }
        return testing_support::BuildAnimatedWebP(width, height, frameList);
    }
};

// A square of white moving over black, a still red bar along the bottom
// row, and a last frame whose left half is transparent.
Motion MovingSquare(int width, int height) {
    Motion motion{width, height, {}, {20, 70, 150}};
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t& p = pixels[static_cast<std::size_t>(y) * width + x];
                if (y == height - 1) p = 2;
                const int left = frame * width / 4;
                if (x >= left && x < left + width / 3 && y >= height / 4 && y < height / 2) p = 1;
                if (frame == 2 && x < width / 2 && y < height - 1) p = 3;
            }
        motion.frames.push_back(std::move(pixels));
    }
    return motion;
}

std::map<std::string, std::string> PackageIn(const testing_support::PictureTest& run) {
    std::map<std::string, std::string> files;
    for (const auto& name : testing_support::FileNames(run.dir.Path() / "adv"))
        files[name] = testing_support::ReadFile(run.Output(name));
    return files;
}

// The package of file named name under options, by the window's player or
// by ConvertPicture; problems in problems.
std::map<std::string, std::string> Converted(const std::string& name, const Bytes& file,
                                             const PictureOptions& options, bool window,
                                             std::vector<std::string>* problems = nullptr) {
    testing_support::PictureTest run;
    const std::string path = run.Source(name, file);
    if (window) {
        run.control.SetOptions(options);
        if (run.control.Load(path) == 1) {
            run.control.Draw();
            run.control.WaitForPlayback();
        }
    } else {
        OutputFolderWriter writer(run.dir.Path().string(), OutputFolderWriter::Opening::PerItem);
        ConvertPicture(path, options, writer, run.reporter);
    }
    if (problems)
        for (const auto& problem : run.reporter.Problems()) problems->push_back(problem.message);
    return PackageIn(run);
}

struct OptionCase {
    const char* name;
    PictureOptions options;
    int width;
    int height;
};

std::vector<OptionCase> OptionCases() {
    PictureOptions plain, own, dithered, photo;
    own.frameTimes = FrameTimes::Own;
    dithered.tone.gray = GrayMode::Luma;
    dithered.tone.dither = DitherMode::Ordered;
    SetPhotoOptions(photo);
    photo.frameTimes = FrameTimes::Own;
    return {{"Plain", plain, 12, 8},
            {"OwnTimes", own, 12, 8},
            {"OrderedDither", dithered, 12, 8},
            {"PhotoFittedFromLarger", photo, 300, 40}};
}

class WebPAnimation : public testing::TestWithParam<OptionCase> {};

TEST_P(WebPAnimation, WritesTheFramesAGifOfThemWrites) {
    const OptionCase& c = GetParam();
    const Motion motion = MovingSquare(c.width, c.height);
    const Bytes webp = motion.AsWebP();
    std::vector<std::string> gifProblems;
    const auto expected = Converted("m.gif", motion.AsGif(), c.options, false, &gifProblems);
    ASSERT_GE(expected.size(), 3u) << "frames and the index";
    for (const bool window : {false, true}) {
        std::vector<std::string> problems;
        EXPECT_EQ(Converted("m.webp", webp, c.options, window, &problems), expected) << window;
        EXPECT_EQ(problems, gifProblems) << "the same warnings";
    }
}

INSTANTIATE_TEST_SUITE_P(Options, WebPAnimation, testing::ValuesIn(OptionCases()),
                         [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// An animated PNG converts as the frames another decoder composes of it
// (the fixtures' expected frames, made by Pillow) do, handed in as a
// lossless animated WebP of whole frames.
TEST_P(WebPAnimation, PngWritesTheFramesAnotherDecoderComposes) {
    const OptionCase& c = GetParam();
    for (const std::string name : {"banner", "hidden"}) {
        SCOPED_TRACE(name);
        const std::string dir = std::string(PANELCAST_APNG_FIXTURES) + "/";
        const std::string png = testing_support::ReadFile(dir + name + ".png");
        const std::string rgba = testing_support::ReadFile(dir + name + ".rgba");
        std::istringstream text(testing_support::ReadFile(dir + name + ".txt"));
        int width = 0, height = 0, count = 0;
        text >> width >> height >> count;
        std::vector<testing_support::WebPFrameSpec> frames(static_cast<std::size_t>(count));
        const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            text >> frames[k].duration;
            for (std::size_t p = 0; p < frameBytes; p += 4) {
                const auto* px = reinterpret_cast<const std::uint8_t*>(rgba.data() + k * frameBytes + p);
                frames[k].pixels.push_back(std::uint32_t{px[3]} << 24 | std::uint32_t{px[0]} << 16 |
                                           std::uint32_t{px[1]} << 8 | px[2]);
            }
        }
        const auto expected =
            Converted("a.webp", testing_support::BuildAnimatedWebP(width, height, frames), c.options, false);
        ASSERT_GE(expected.size(), 2u) << "a frame at least, and the index";
        for (const bool window : {false, true}) {
            std::vector<std::string> problems;
            EXPECT_EQ(Converted("a.png", Bytes(png.begin(), png.end()), c.options, window, &problems), expected)
                << window;
        }
    }
}

TEST(WebPAnimationFrames, TimesAreTheFramesOwn) {
    // 33 ms frames are merged into the long one after them as a GIF's
    // would be, 4 hundredths each (rounded up, so none becomes 0).
    Motion motion = MovingSquare(4, 4);
    motion.delays = {4, 4, 60};
    testing_support::WebPFrameSpec shape;
    std::vector<testing_support::WebPFrameSpec> frameList;
    for (std::size_t k = 0; k < 3; ++k) {
        shape.pixels.clear();
        for (std::uint8_t index : motion.frames[k]) shape.pixels.push_back(Argb(index));
        shape.duration = k < 2 ? 33 : 600;
        frameList.push_back(shape);
    }
    PictureOptions own;
    own.frameTimes = FrameTimes::Own;
    const auto package = Converted("t.webp", testing_support::BuildAnimatedWebP(4, 4, frameList), own, false);
    EXPECT_EQ(package.at("advertising.index"), Converted("t.gif", motion.AsGif(), own, false).at("advertising.index"));
    EXPECT_EQ(package.at("advertising.index"), "t-01.dob,680\n\n") << "40 + 40 + 600 ms in one entry";
}

TEST(WebPAnimationFrames, OneFrameIsAStillPicture) {
    const Motion motion = MovingSquare(6, 4);
    const Bytes one = testing_support::WebPWithFrames(motion.AsWebP(), {0});
    Motion first = motion;
    first.frames.resize(1);
    first.delays.resize(1);
    const auto package = Converted("s.webp", one, PictureOptions{}, false);
    EXPECT_EQ(package, Converted("s.gif", first.AsGif(), PictureOptions{}, false));
    EXPECT_EQ(package.count("s.dob"), 1u);
}

TEST(WebPAnimationFrames, HostileFilesAreRefusedWithTheReason) {
    const Bytes webp = MovingSquare(6, 4).AsWebP();
    std::vector<int> many(10001, 1);
    many.front() = 0;
    Bytes damaged = webp;
    // The second frame's lossless bitstream past its 5 bytes of header
    // (ANMF: 8 bytes of chunk header, 16 of frame header, then the VP8L
    // chunk's 8), all bits set: the demuxer finds the frames whole.
    const std::size_t second = testing_support::WebPWithFrames(webp, {0}).size();
    ASSERT_EQ(std::string(damaged.begin() + second + 24, damaged.begin() + second + 28), "VP8L");
    const std::uint32_t length = damaged[second + 28] | (damaged[second + 29] << 8);
    for (std::size_t k = second + 32 + 5; k < second + 32 + length; ++k) damaged[k] = 0xFF;
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"CutShort", Bytes(webp.begin(), webp.end() - 10), "the WebP animation is cut short or damaged"},
        {"CanvasOver255", MovingSquare(256, 2).AsWebP(),
         "its canvas is 256 x 2 pixels, larger than the panel's 255 x 255"},
        {"MoreThan10000Frames", testing_support::WebPWithFrames(webp, many),
         "it has more than 10000 frames, more than an animation may have; none of it is written"},
        {"DamagedFrame", damaged, "frame 2 cannot be read again: the WebP data of frame 2"},
    };
    for (const auto& c : cases) {
        for (const bool window : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (window ? " window" : ""));
            std::vector<std::string> problems;
            auto package = Converted("h.webp", c.bytes, PictureOptions{}, window, &problems);
            if (package.count("advertising.index") && package["advertising.index"].empty())
                package.erase("advertising.index");
            EXPECT_TRUE(package.empty()) << "nothing half-written: " << package.begin()->first;
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems.front().find(c.reason), std::string::npos) << problems.front();
        }
    }
}

TEST(WebPAnimationFrames, HugeCanvasIsRefusedBeforeItIsMade) {
    // VP8X with the animation flag and a canvas of 8192 x 8192, one frame
    // of 1 x 1: the decoder would allocate the canvas first.
    Bytes webp = MovingSquare(2, 2).AsWebP();
    const auto side = static_cast<std::uint32_t>(8192 - 1);
    // VP8X: +12 type, +16 length, +20 flags, +24 width - 1, +27 height - 1.
    for (int k = 0; k < 3; ++k) {
        webp[24 + k] = static_cast<std::uint8_t>(side >> (8 * k));
        webp[27 + k] = static_cast<std::uint8_t>(side >> (8 * k));
    }
    PictureOptions fit;
    fit.fit = true;
    std::vector<std::string> problems;
    EXPECT_TRUE(Converted("big.webp", webp, fit, false, &problems).empty());
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("8192 x 8192 pixels, too large to be drawn"), std::string::npos) << problems.front();
}

#endif  // PANELCAST_WEBP_FIXTURES

}  // namespace
