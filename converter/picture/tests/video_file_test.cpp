// Video clips from committed files (fixtures/video, made by make-clips), read
// by each system's reader: FFmpeg's on Linux, Media Foundation's on Windows,
// whose test build has no encoder to make clips at test time. Where Media
// Foundation cannot read the clips (no H.264 decoder; Wine without
// GStreamer's plugins), the tests skip and say why.
#include <gtest/gtest.h>

#include "converter/output/input_file.h"
#include "converter/output/package_writer.h"
#include "converter/picture/convert_picture.h"
#include "converter/picture/tests/clip_conversion.h"
#include "converter/picture/tests/picture_fixture.h"
#include "converter/picture/video_clip.h"

namespace {

using namespace panelcast;

std::string Fixture(const std::string& name) { return std::string(PANELCAST_VIDEO_FIXTURES) + "/" + name; }

// Why this system cannot read the clip at path, or "" when it can.
std::string WhyNotRead(const std::string& path) {
    std::string reason;
    const VideoClipReader* reader = OpenVideoClipReader(reason);
    if (reader == nullptr) return "this system cannot read videos: " + reason;
    auto file = std::make_unique<InputFile>();
    if (file->Open(path, &reason) != InputFault::None) return reason;
    AnimationScan scan;
    PixelRows rows;
    if (!reader->open(std::move(file), PictureOptions{}, scan, reason) ||
        !scan.source->Decode(scan.frames.front(), rows, reason))
        return "this system cannot read " + path + ": " + reason;
    return {};
}

// Skips on Windows where Media Foundation cannot read the clip; on Linux
// FFmpeg's libraries always can, and a failure there fails.
#define SKIP_UNLESS_READ(path)                                                  \
    do {                                                                        \
        if (testing_support::kOnWindows)                                        \
            if (const std::string why = WhyNotRead(path); !why.empty()) GTEST_SKIP() << why; \
    } while (false)

using testing_support::ConvertClip;
using testing_support::ExpectMovingSquareFrames;
using testing_support::LevelAt;

TEST(VideoFile, FrameEvery500MsWithTheClipsLevelsAndTimes) {
    const std::string path = Fixture("gray-steps.mp4");
    SKIP_UNLESS_READ(path);
    const auto clip = ConvertClip(path, PictureOptions{});
    ASSERT_TRUE(clip.problems.empty()) << clip.problems.front();
    EXPECT_EQ(clip.files.at("advertising.index"),
              "gray-steps-01.dob,500\ngray-steps-02.dob,500\ngray-steps-03.dob,500\ngray-steps-04.dob,500\n"
              "gray-steps-05.dob,500\ngray-steps-06.dob,500\ngray-steps-07.dob,500\ngray-steps-08.dob,1500\n\n")
        << "4 s in frames of 500 ms, the last for DynamicGifLastPicPlayTime";
    ExpectMovingSquareFrames(clip);
}

TEST(VideoFile, WindowAndConvertWriteTheSameAndStepTakesFewer) {
    const std::string path = Fixture("gray-steps.mp4");
    SKIP_UNLESS_READ(path);
    const auto converted = ConvertClip(path, PictureOptions{});
    EXPECT_EQ(ConvertClip(path, PictureOptions{}, true).files, converted.files);
    PictureOptions slow;
    slow.frameStep = 1000;
    const auto stepped = ConvertClip(path, slow);
    EXPECT_EQ(stepped.files.at("advertising.index"),
              "gray-steps-01.dob,1000\ngray-steps-02.dob,1000\ngray-steps-03.dob,1000\ngray-steps-04.dob,1500\n\n");
    EXPECT_EQ(stepped.files.at("gray-steps-02.dob"), converted.files.at("gray-steps-03.dob")) << "the frame at 1 s";
}

TEST(VideoFile, ClipTurnedAsItsDisplayMatrixSays) {
    const std::string path = Fixture("turned-clockwise.mp4");
    SKIP_UNLESS_READ(path);
    if (testing_support::UnderWine())
        GTEST_SKIP() << "Wine's Media Foundation tells no clip's rotation (MF_MT_VIDEO_ROTATION)";
    const auto clip = ConvertClip(path, PictureOptions{});
    ASSERT_TRUE(clip.problems.empty()) << clip.problems.front();
    const DobImage frame = clip.Frame(1);
    EXPECT_EQ(frame.width, 32);
    EXPECT_EQ(frame.height, 64);
    // Turned clockwise: the top left corner is now the top right one.
    EXPECT_EQ(LevelAt(frame, 28, 3), 15);
    EXPECT_NE(LevelAt(frame, 3, 3), 15);
}

TEST(VideoFile, ClipCutShortIsRefusedWithNothingWritten) {
    const std::string whole = Fixture("gray-steps.mp4");
    SKIP_UNLESS_READ(whole);
    testing_support::PictureTest run;
    const std::string bytes = testing_support::ReadFile(whole);
    const std::string cut = run.dir / "cut.mp4";
    testing_support::WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    testing_support::RecordingReporter reporter;
    OutputFolderWriter writer(run.dir.Path().string(), OutputFolderWriter::Opening::PerItem);
    EXPECT_EQ(ConvertPicture(cut, PictureOptions{}, writer, reporter), PictureOutcome::Refused);
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_NE(reporter.Problems()[0].message.find("is a video that cannot be read: "), std::string::npos)
        << reporter.Problems()[0].message;
    EXPECT_TRUE(run.Index().empty());
}

}  // namespace
