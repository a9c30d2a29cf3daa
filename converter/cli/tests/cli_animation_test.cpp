// Animations that are no GIF, from end to end: converted as the user runs
// panelcast-cli, alone and under -j, and called sound by check.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_run.h"
#include "tests/support/clip_bytes.h"
#include "tests/support/test_support.h"
#include "tests/support/webp_bytes.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::RunCli;
using testing_support::TempDir;

// A sticker of 300 x 300: a dark square that moves right over white in
// four frames of 120 ms, the last one 1 s.
testing_support::Bytes Sticker() {
    std::vector<testing_support::WebPFrameSpec> frames;
    for (int k = 0; k < 4; ++k) {
        testing_support::WebPFrameSpec frame;
        frame.pixels.assign(300 * 300, 0xFFFFFFFF);
        // The square is 100 pixels wide and moves 40 a frame: it covers columns 0 to 99, then 40
        // to 139, 80 to 179 and 120 to 219, so it stays inside the 300. Its three color bytes are
        // alike, so their order does not matter.
        for (int y = 100; y < 200; ++y)
            for (int x = 40 * k; x < 40 * k + 100; ++x) frame.pixels[static_cast<std::size_t>(y) * 300 + x] = 0xFF202020;
        frame.duration = k < 3 ? 120 : 1000;
        frames.push_back(std::move(frame));
    }
    return testing_support::BuildAnimatedWebP(300, 300, frames);
}

TEST(AnimationCli, FittedStickerIsAnAnimationCheckCallsSound) {
    TempDir dir;
    testing_support::WriteFile(dir / "sticker.webp", Sticker());
    testing_support::WriteFile(dir / "other.webp", Sticker());

    // Without --fit the size alone is the reason to refuse, and the message has to name the
    // options that help.
    const auto refused = RunCli(dir, "convert sticker.webp");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("sticker.webp: its canvas is 300 x 300 pixels, larger than the panel's 255 x 255; "
                               "use --fit (or --photo) to scale it down"),
              std::string::npos)
        << refused.err;

    std::string serial;
    // The plain run comes first and fills serial; the run with two workers is then held against
    // it.
    for (const char* jobs : {"", " -j 2"}) {
        // --clear starts the package anew, so both rounds can expect the very same index. With two
        // inputs each of the two workers can have one, and the index must still list them in the
        // order of the command line.
        const auto run = RunCli(dir, std::string("convert --clear --fit") + jobs + " sticker.webp other.webp");
        ASSERT_EQ(run.status, 0) << run.err;
        // Nothing at all may stand on standard error, neither a warning nor a trace of the
        // progress line.
        EXPECT_EQ(run.err, "");
        const std::string index = testing_support::ReadFile(dir / "adv/advertising.index");
        // The sticker's own times, 120 ms and 1 s, do not show up here: without --frame-times=own
        // the frames get 1000 ms and the last one 1500.
        EXPECT_EQ(index,
                  "sticker-01.dob,1000\nsticker-02.dob,1000\nsticker-03.dob,1000\nsticker-04.dob,1500\n\n"
                  "other-01.dob,1000\nother-02.dob,1000\nother-03.dob,1000\nother-04.dob,1500\n\n");
        const std::string first = testing_support::ReadFile(dir / "adv/sticker-01.dob");
        // Two bytes for the sides, then half a byte for each pixel, rounded up: 255 x 255 is 65025
        // pixels, which take 32513 bytes, so the file has 32515.
        ASSERT_EQ(first.size(), 2u + (255 * 255 + 1) / 2);
        EXPECT_EQ(static_cast<unsigned char>(first[0]), 255u) << "fitted";
        EXPECT_NE(first, testing_support::ReadFile(dir / "adv/sticker-02.dob")) << "the square moved";
        if (serial.empty()) serial = first;
        EXPECT_EQ(first, serial) << "-j writes the same";

        // No folder is given, so check reads the default one, adv, which is where convert has just
        // written.
        const auto check = RunCli(dir, "check");
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("adv: sound package, "), std::string::npos) << check.out;
    }
}

// The APNG banner of the fixtures: its four frames with their own times
// under --frame-times=own, and a package check calls sound.
TEST(AnimationCli, PngBannerKeepsItsFramesAndTimes) {
    TempDir dir;
    testing_support::WriteFile(dir / "banner.png",
                               testing_support::ReadFile(std::string(PANELCAST_APNG_FIXTURES) + "/banner.png"));
    const auto run = RunCli(dir, "convert --frame-times=own banner.png");
    ASSERT_EQ(run.status, 0) << run.err;
    // The sum is 100 + 250 + 40 + 1000 = 1390 ms, in a single image that still carries the number
    // 01.
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/advertising.index"), "banner-01.dob,1390\n\n")
        << "100, 250 and 40 ms merge into the last frame's 1 s";
    // The same banner without --frame-times=own keeps its four frames apart, with the times the
    // sticker gets as well.
    const auto last = RunCli(dir, "convert --clear banner.png");
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/advertising.index"),
              "banner-01.dob,1000\nbanner-02.dob,1000\nbanner-03.dob,1000\nbanner-04.dob,1500\n\n");
    // This looks at the package of the second run, the one with four frames, since --clear
    // replaced the first.
    const auto check = RunCli(dir, "check");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("adv: sound package, "), std::string::npos) << check.out;
}

// A phone clip: 3 s of 320 x 180 held upright (turned a quarter clockwise
// by its display matrix), a bar moving down.
void WritePhoneClip(const fs::path& path) {
    testing_support::ClipSpec shape;
    shape.width = 320;
    shape.height = 180;
    // Over the 3 s named above, 75 frames make 25 a second.
    shape.frames = 75;
    shape.rotation = 90;
    shape.draw = [](int frame, std::vector<std::uint8_t>& rgb) {
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 320; ++x) {
                // The 180 rows form 18 bands of 10, and the black one moves down a band with each
                // frame, then starts again at the top: frame 20 has 20 % 18 = 2, so rows 20 to 29
                // are black.
                const std::uint8_t gray = (y / 10 == frame % 18) ? 0 : 200;
                std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 320 + x) * 3];
                p[0] = p[1] = p[2] = gray;
            }
    };
    testing_support::WriteClip(path.string(), shape);
}

TEST(AnimationCli, PhoneClipIsAnAnimationUnderFitCheckCallsSound) {
    TempDir dir;
    WritePhoneClip(dir / "clip.mp4");
    WritePhoneClip(dir / "second.mov");

    // The turn swaps the sides, so the message speaks of 180 x 320, not of the stored 320 x 180.
    // The height of 320 is what exceeds 255.
    const auto refused = RunCli(dir, "convert clip.mp4");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("clip.mp4: is a video that cannot be read: its picture is 180 x 320 pixels, and a DOB "
                               "image holds at most 255 x 255"),
              std::string::npos)
        << refused.err;

    std::string serial;
    for (const char* jobs : {"", " -j 2"}) {
        const auto run = RunCli(dir, std::string("convert --clear --fit") + jobs + " clip.mp4 second.mov");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string index = testing_support::ReadFile(dir / "adv/advertising.index");
        // A frame every 500 ms out of 3 s gives 3000 / 500 = 6 images for each clip, the last one
        // shown for 1500 ms.
        EXPECT_EQ(index,
                  "clip-01.dob,500\nclip-02.dob,500\nclip-03.dob,500\nclip-04.dob,500\nclip-05.dob,500\n"
                  "clip-06.dob,1500\n\n"
                  "second-01.dob,500\nsecond-02.dob,500\nsecond-03.dob,500\nsecond-04.dob,500\n"
                  "second-05.dob,500\nsecond-06.dob,1500\n\n");
        const std::string first = testing_support::ReadFile(dir / "adv/clip-01.dob");
        // The height of 320 shrinks to 255, and the width with it: 180 * 255 / 320 is about 143.4,
        // stored as 143. Had the turn been ignored, the width would be the longer side.
        EXPECT_EQ(static_cast<unsigned char>(first[0]), 143u) << "upright and fitted: 143 x 255";
        EXPECT_EQ(static_cast<unsigned char>(first[1]), 255u);
        // The image compared is the fourth, so a frame from well inside the clip has to come out
        // the same with one worker and with two.
        if (serial.empty()) serial = testing_support::ReadFile(dir / "adv/clip-04.dob");
        EXPECT_EQ(testing_support::ReadFile(dir / "adv/clip-04.dob"), serial) << "-j writes the same";
        const auto check = RunCli(dir, "check");
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("adv: sound package, "), std::string::npos) << check.out;
    }
    // A step twice as long halves the number of images, 3000 / 1000 = 3, while the last one keeps
    // its 1500 ms.
    const auto stepped = RunCli(dir, "convert --clear --fit --frame-step=1000 clip.mp4");
    ASSERT_EQ(stepped.status, 0) << stepped.err;
    EXPECT_EQ(testing_support::ReadFile(dir / "adv/advertising.index"),
              "clip-01.dob,1000\nclip-02.dob,1000\nclip-03.dob,1500\n\n");
}

}  // namespace
}  // namespace panelcast
