// Video clips as animations: clips made at test time with libavcodec's
// encoders (frames of known gray levels, a moving square), converted as the
// user converts them.
#include <gtest/gtest.h>

#include "converter/output/package_writer.h"
#include "converter/picture/convert_picture.h"
#include "converter/picture/tests/clip_conversion.h"
#include "converter/picture/tests/picture_fixture.h"
#include "tests/support/clip_bytes.h"

namespace {

using namespace panelcast;

// Gray of the background in second s of the clip: from light to dark.
std::uint8_t GrayOfSecond(int second) { return static_cast<std::uint8_t>(238 - 68 * second); }

// A clip of seconds seconds at 25 frames a second, width x height: the
// background's gray changes every second, a still mid-gray bar lies along
// the bottom, and a white square moves right by a pixel a frame; with
// corner, a black mark in the top left corner.
testing_support::ClipSpec MovingSquare(int seconds, int width = 64, int height = 48, bool corner = false) {
    // The fields are plain values and the drawing is a function, so a test can still change codec,
    // container, frames or rotation on the returned shape before the clip is written.
    testing_support::ClipSpec shape;
    shape.width = width;
    shape.height = height;
    shape.frames = seconds * 25;
    // Captured by value because the function is called after MovingSquare has returned, when its
    // parameters are gone.
    shape.draw = [=](int frame, std::vector<std::uint8_t>& rgb) {
        // Whole seconds by integer division: frames 0 to 24 give 238, 25 to 49 give 170, then 102
        // and 34. A fifth second would give -34, which wraps to 222 in a byte, so the
        // light-to-dark order holds for clips of up to 4 s.
        const std::uint8_t background = GrayOfSecond(frame / 25);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t gray = background;
                // The order of these tests is the order of painting, later over earlier. The bar
                // takes the last 8 rows, which are rows 40 to 47 at the default height.
                if (y >= height - 8) gray = 119;
                // The left edge is the frame number modulo width - 16, so the 16-pixel square
                // never leaves the picture: at width 64, frame 47 puts it at x = 47 and frame 48
                // back at x = 0.
                if (y >= 8 && y < 24 && x >= frame % (width - 16) && x < frame % (width - 16) + 16) gray = 255;
                // Painted last, since in frame 0 the white square covers columns 0 to 15 and would
                // hide the mark's rows 8 to 15.
                if (corner && x < 16 && y < 16) gray = 0;
                std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                p[0] = p[1] = p[2] = gray;
            }
    };
    return shape;
}

using Converted = testing_support::ConvertedClip;
using testing_support::ExpectMovingSquareFrames;
using testing_support::LevelAt;

// Writes the clip of shape as name in a scratch folder and converts it.
Converted Convert(const testing_support::ClipSpec& shape, const PictureOptions& options, bool window = false,
                  const char* name = "c.mp4") {
    testing_support::TempDir dir;
    // The name matters beyond the scratch folder: its stem becomes that of the pictures, so c.mp4
    // gives the c-01.dob that the tests look for, and its extension goes with the container.
    const std::string path = dir / name;
    // A std::runtime_error is let through to the caller; the tests that try several codecs turn it
    // into a skip.
    testing_support::WriteClip(path, shape);
    return testing_support::ConvertClip(path, options, window);
}

// MPEG-4 Visual and, where libavcodec has its encoder, H.264 (whose
// decoder skips the frames no other refers to), both with B-frames.
class VideoCodec : public testing::TestWithParam<const char*> {};

TEST_P(VideoCodec, FrameEvery500MsWithTheClipsLevelsAndTimes) {
    auto shape = MovingSquare(4);
    shape.codec = GetParam();
    // Declared outside the try block so that the checks below stay out of it: only writing and
    // converting may end in a skip.
    Converted clip;
    try {
        clip = Convert(shape, PictureOptions{});
    } catch (const std::runtime_error& error) {
        GTEST_SKIP() << "this libavcodec cannot write it: " << error.what();
    }
    ASSERT_TRUE(clip.problems.empty()) << clip.problems.front();
    // The pictures start at 0, 500 and so on to 3500 ms, which makes eight.
    EXPECT_EQ(clip.files.at("advertising.index"),
              "c-01.dob,500\nc-02.dob,500\nc-03.dob,500\nc-04.dob,500\nc-05.dob,500\nc-06.dob,500\n"
              "c-07.dob,500\nc-08.dob,1500\n\n")
        << "4 s in frames of 500 ms, the last for DynamicGifLastPicPlayTime";
    ExpectMovingSquareFrames(clip);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoCodec, testing::Values("mpeg4", "libx264"));

TEST(VideoClip, StillPartsNeverFlickerUnderDithering) {
    for (const DitherMode dither : {DitherMode::Ordered, DitherMode::Diffusion}) {
        PictureOptions options;
        options.tone.gray = GrayMode::Luma;
        options.tone.dither = dither;
        const Converted clip = Convert(MovingSquare(3), options);
        // Six frames of 500 ms from 3 s, and the index.
        ASSERT_EQ(clip.files.size(), 7u);
        const DobImage first = clip.Frame(1);
        // The background changes at frames 3 and 5 (1 s and 2 s) and the square moves between
        // frames. Error diffusion hands rounding errors on to neighbouring pixels, so a change
        // above could show in the bar; each later frame's bar must equal the first one's.
        for (int k = 2; k <= 6; ++k) {
            const DobImage frame = clip.Frame(k);
            for (int y = 40; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_EQ(LevelAt(frame, x, y), LevelAt(first, x, y)) << "frame " << k << " at " << x << "," << y;
        }
    }
}

TEST(VideoClip, WindowAndConvertWriteTheSameAndStepTakesFewer) {
    const auto shape = MovingSquare(3);
    const Converted converted = Convert(shape, PictureOptions{});
    // The last argument takes the window's way of converting; comparing the whole file maps covers
    // names, index and picture bytes at once.
    EXPECT_EQ(Convert(shape, PictureOptions{}, true).files, converted.files);
    PictureOptions slow;
    slow.frameStep = 1000;
    const Converted stepped = Convert(shape, slow);
    EXPECT_EQ(stepped.files.at("advertising.index"), "c-01.dob,1000\nc-02.dob,1000\nc-03.dob,1500\n\n");
    // Frame k starts at (k - 1) x step, so the second at 1000 ms and the third at 500 ms are the
    // same moment.
    EXPECT_EQ(stepped.files.at("c-02.dob"), converted.files.at("c-03.dob")) << "the frame at 1 s";
}

TEST(VideoClip, RotationOfTheDisplayMatrixIsApplied) {
    // Twice as wide as high, so that a turn shows in the size, with the corner mark to tell its
    // direction.
    auto shape = MovingSquare(2, 64, 32, true);
    shape.rotation = 90;
    const Converted clip = Convert(shape, PictureOptions{});
    ASSERT_TRUE(clip.problems.empty()) << clip.problems.front();
    const DobImage frame = clip.Frame(1);
    EXPECT_EQ(frame.width, 32);
    EXPECT_EQ(frame.height, 64);
    // Turned clockwise: the top left corner is now the top right one.
    EXPECT_EQ(LevelAt(frame, 28, 3), 15);
    // This point comes from the clip's bottom left, x = 3 and y = 28, which lies in the gray bar.
    // Level 15 is the black of the mark, so a picture turned the other way would fail here or
    // above.
    EXPECT_NE(LevelAt(frame, 3, 3), 15);
}

TEST(VideoClip, LargerThanThePanelNeedsFitScaledOnce) {
    const auto shape = MovingSquare(2, 320, 240);
    const Converted refused = Convert(shape, PictureOptions{});
    ASSERT_EQ(refused.problems.size(), 1u);
    EXPECT_NE(refused.problems[0].find("is a video that cannot be read: its picture is 320 x 240 pixels, and a "
                                       "DOB image holds at most 255 x 255"),
              std::string::npos)
        << refused.problems[0];
    EXPECT_EQ(refused.remedies[0], Remedy::Fit);
    PictureOptions fit;
    fit.fit = true;
    const Converted fitted = Convert(shape, fit);
    ASSERT_TRUE(fitted.problems.empty()) << fitted.problems.front();
    // The longer side goes to the limit of 255 and the other follows: 240 x 255 / 320 = 191.25, so
    // 191.
    EXPECT_EQ(fitted.Frame(1).width, 255);
    EXPECT_EQ(fitted.Frame(1).height, 191);
}

TEST(VideoClip, OtherContainersAndCodecs) {
    // The first entry names std::tuple so that the list's element type can be deduced; the others
    // can then be plain braces.
    for (const auto& [container, codec, name] :
         {std::tuple{"matroska", "mpeg4", "c.mkv"}, {"avi", "mpeg4", "c.avi"}, {"mpegts", "mpeg2video", "c.ts"},
          {"matroska", "libvpx", "c.webm"}}) {
        SCOPED_TRACE(name);
        auto shape = MovingSquare(2);
        shape.container = container;
        shape.codec = codec;
        Converted clip;
        try {
            clip = Convert(shape, PictureOptions{}, false, name);
        } catch (const std::runtime_error& error) {
            GTEST_SKIP() << "this libavcodec cannot write it: " << error.what();
        }
        ASSERT_TRUE(clip.problems.empty()) << clip.problems.front();
        EXPECT_EQ(clip.files.size(), 5u) << "four frames and the index";
    }
}

TEST(VideoClip, HostileClipsAreRefusedBeforeAFrameIsWritten) {
    testing_support::PictureTest run;
    // 6000 s between two frames: 12,000 frames at the step.
    auto longClip = MovingSquare(1);
    longClip.frames = 2;
    // Times count in 25ths of a second, so two stored frames are enough to claim 6000 s; the
    // refusal has to come from the planned count, not from frames decoded.
    longClip.times = {0, 25 * 6000};
    longClip.codec = "ffv1";
    longClip.container = "matroska";
    const std::string tooLong = (run.dir / "long.mkv");
    testing_support::WriteClip(tooLong, longClip);
    const std::string whole = (run.dir / "whole.mp4");
    testing_support::WriteClip(whole, MovingSquare(2));
    const std::string text = testing_support::ReadFile(whole);
    const std::string cut = (run.dir / "cut.mp4");
    testing_support::WriteFile(cut, text.substr(0, text.size() / 2));
    // For the cut clip the reason is matched just up to the colon, because the words after it are
    // the reader's own error and depend on where the cut falls.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {tooLong, "is a video that cannot be read: at a frame every 500 ms it gives 12000 frames, more than the "
                  "10000 an animation may have; none of it is written"},
        {cut, "is a video that cannot be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing_support::RecordingReporter reporter;
        OutputFolderWriter writer(run.dir.Path().string(), OutputFolderWriter::Opening::PerItem);
        EXPECT_EQ(ConvertPicture(c.path, PictureOptions{}, writer, reporter), PictureOutcome::Refused);
        ASSERT_EQ(reporter.Problems().size(), 1u);
        EXPECT_NE(reporter.Problems()[0].message.find(c.reason), std::string::npos) << reporter.Problems()[0].message;
        EXPECT_TRUE(testing_support::FileNames(run.dir.Path() / "adv").empty() ||
                    run.Index().empty());
    }
}

TEST(VideoClip, ClipShorterThanTheStepIsAStill) {
    auto shape = MovingSquare(1);
    // Five frames at 25 a second last 200 ms, less than one step of 500 ms, so a single picture
    // results and its name carries no number.
    shape.frames = 5;
    const Converted clip = Convert(shape, PictureOptions{});
    ASSERT_TRUE(clip.problems.empty()) << clip.problems.front();
    EXPECT_EQ(clip.files.count("c.dob"), 1u);
}

}  // namespace
