// Playback of an animation on its own thread: frame order, disposal
// methods, transparency, names, Draw twice, and Stop in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include <sys/stat.h>

#include "converter/picture/convert_picture.h"
#include "converter/picture/tests/picture_fixture.h"
#include "tests/support/gif_oracle.h"

namespace panelcast {
namespace {

using testing_support::BuildGif;
using testing_support::Bytes;
using testing_support::FrameSpec;
using testing_support::GifFrameSpec;

// Colour indices of the test animations.
constexpr std::uint8_t kWhite = 0, kBlack = 1, kRed = 2, kClear = 3;
const std::vector<std::uint32_t> kPalette = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00};

class Playback : public testing::Test, public testing_support::PictureTest {
protected:
    // Loads the animation and plays it through.
    void Play(const std::string& name, int width, int height, const std::vector<GifFrameSpec>& frames) {
        ASSERT_EQ(control.Load(Source(name, BuildGif(width, height, kPalette, frames))), 1);
        ASSERT_EQ(control.AnimationFrameCount(), frames.size());
        EXPECT_EQ(control.Draw(), 0) << "an animation plays on its own thread";
        control.WaitForPlayback();
    }

    // Waits until the playback thread has written the line of a frame; it
    // then goes straight into that frame's wait.
    void AwaitLine(const std::string& name) {
        for (int i = 0; i < 20000 && Index().find(name) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(Index().find(name), std::string::npos);
    }
};

TEST_F(Playback, ThreeFramesPlayOnceThroughAndClearTheMemoryPicture) {
    Play("anim.gif", 2, 1,
         {FrameSpec(0, 0, 2, 1, {kBlack, kWhite}), FrameSpec(0, 0, 2, 1, {kWhite, kBlack}),
          FrameSpec(0, 0, 2, 1, {kRed, kRed})});
    EXPECT_EQ(Index(), "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n");
    EXPECT_EQ(OutputBytes("anim-01.dob"), (Bytes{0x02, 0x01, 0x0F}));
    EXPECT_EQ(OutputBytes("anim-02.dob"), (Bytes{0x02, 0x01, 0xF0}));
    EXPECT_EQ(OutputBytes("anim-03.dob"), (Bytes{0x02, 0x01, 0xAA}));
    EXPECT_EQ(control.CurrentFrame(), 0u);
    EXPECT_FALSE(control.IsConverting());
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(window.invalidations, 3);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(control.CopyMemoryPicture(pixels, width, height));
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(2, 0xF0F0F0)) << "cleared to the button face";
    EXPECT_TRUE(reporter.Problems().empty());
}

// What the second frame's image shows of the first frame, by the first
// frame's disposal: kept (1), cleared to the background (2).
struct DisposalCase {
    const char* name;
    int disposal;
    Bytes secondImage;
};

void PrintTo(const DisposalCase& c, std::ostream* out) { *out << c.name; }

class PlaybackDisposal : public testing::TestWithParam<DisposalCase>, public testing_support::PictureTest {};

TEST_P(PlaybackDisposal, DecidesWhatTheNextFrameIsDrawnOver) {
    const auto path = Source("d.gif", BuildGif(2, 1, kPalette,
                                               {FrameSpec(0, 0, 2, 1, {kBlack, kBlack}, GetParam().disposal),
                                                FrameSpec(0, 0, 2, 1, {kClear, kRed})}));
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    control.WaitForPlayback();
    // Level 0 is the background's 240 gray, 15 black, 10 red.
    EXPECT_EQ(OutputBytes("d-02.dob"), GetParam().secondImage);
}

INSTANTIATE_TEST_SUITE_P(Methods, PlaybackDisposal,
                         testing::Values(DisposalCase{"Keep", 1, {0x02, 0x01, 0xAF}},
                                         DisposalCase{"Background", 2, {0x02, 0x01, 0xA0}},
                                         DisposalCase{"None", 0, {0x02, 0x01, 0xAF}}),
                         [](const testing::TestParamInfo<DisposalCase>& info) { return info.param.name; });

TEST_F(Playback, DisposalToPreviousRestoresTheAreaUnderTheFrame) {
    // A red dot over the black screen, taken back before the third frame,
    // which is transparent and so shows what lies under it.
    Play("p.gif", 2, 1,
         {FrameSpec(0, 0, 2, 1, {kBlack, kBlack}), FrameSpec(0, 0, 1, 1, {kRed}, 3),
          FrameSpec(0, 0, 2, 1, {kClear, kClear})});
    // Every frame is the whole screen: the red dot, then black beside it.
    EXPECT_EQ(OutputBytes("p-02.dob"), (Bytes{0x02, 0x01, 0xFA}));
    EXPECT_EQ(OutputBytes("p-03.dob"), (Bytes{0x02, 0x01, 0xFF}));
    EXPECT_FALSE(control.HasSavedArea()) << "the saved area goes with the disposal";
}

TEST_F(Playback, SmallerFrameShowsTheEarlierFrameThroughItsTransparentPixels) {
    // A 3 x 2 screen all black, then a 2 x 1 frame at (1, 1): transparent,
    // red.
    Play(
        "s.gif", 3, 2,
        {FrameSpec(0, 0, 3, 2, std::vector<std::uint8_t>(6, kBlack)), FrameSpec(1, 1, 2, 1, {kClear, kRed})});
    EXPECT_EQ(OutputBytes("s-01.dob"), (Bytes{0x03, 0x02, 0xFF, 0xFF, 0xFF}));
    // The whole screen again: black all round, red at (2, 1).
    EXPECT_EQ(OutputBytes("s-02.dob"), (Bytes{0x03, 0x02, 0xFF, 0xFF, 0xAF}));
}

// Each animation goes every way a capture can take: frames read again from
// the file, cut out and decoded as they are played (the plain conversion),
// composed by the decoder itself, every frame decoded once at load too,
// copied out to the writer as pictures under options are, and cut out of
// bytes handed in. All must write the same package.
struct RouteCase {
    const char* name;
    int width, height;
    std::vector<GifFrameSpec> frames;
    bool loop = false;
    bool decoderComposes = true;  // frames decoded as they play, so the oracle applies
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

class PlaybackRoutes : public testing::TestWithParam<RouteCase> {};

std::map<std::string, std::string> PackageIn(const testing_support::PictureTest& run) {
    std::map<std::string, std::string> files;
    for (const auto& name : testing_support::FileNames(run.dir.Path() / "adv"))
        files[name] = testing_support::ReadFile(run.Output(name));
    return files;
}

// The window's player, the engine's ConvertPicture and a GIF handed in as
// bytes write the same package; where the decoder composes the animation
// itself, its frames are the ones written.
TEST_P(PlaybackRoutes, GiveTheSamePackage) {
    const RouteCase& c = GetParam();
    const Bytes gif = BuildGif(c.width, c.height, kPalette, c.frames, c.loop);
    const char* ways[] = {"played in the window", "converted by the engine", "handed in as bytes"};
    std::vector<std::map<std::string, std::string>> packages;
    for (const char* way : ways) {
        testing_support::PictureTest run;
        const std::string path = run.Source("r.gif", gif);
        if (way == ways[1]) {
            OutputFolderWriter writer(run.dir.Path().string(), OutputFolderWriter::Opening::PerItem);
            EXPECT_EQ(ConvertPicture(path, PictureOptions{}, writer, run.reporter),
                      PictureOutcome::Converted);
        } else {
            if (way == ways[2]) {
                // Kept as bytes, not read again from the file.
                run.control.ExtractBaseName(path);
                ASSERT_EQ(run.control.LoadFromMemory(gif.data(), static_cast<std::uint32_t>(gif.size())), 1);
            } else {
                ASSERT_EQ(run.control.Load(path), 1);
            }
            run.control.Draw();
            run.control.WaitForPlayback();
        }
        EXPECT_TRUE(run.reporter.Problems().empty()) << way;
        packages.push_back(PackageIn(run));
        EXPECT_EQ(packages.back().size(), c.frames.size() + 1) << way;
    }
    for (std::size_t k = 1; k < packages.size(); ++k) EXPECT_EQ(packages[k], packages[0]) << ways[k];
    const auto oracle = testing_support::OracleDobFrames(gif.data(), gif.size());
    EXPECT_EQ(oracle.has_value(), c.decoderComposes);
    if (!oracle) return;
    ASSERT_EQ(oracle->size(), c.frames.size());
    for (std::size_t k = 0; k < oracle->size(); ++k) {
        const std::string name = "r-" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + ".dob";
        EXPECT_EQ(packages[0][name], std::string(oracle->at(k).begin(), oracle->at(k).end())) << name;
    }
}

std::vector<RouteCase> RouteCases() {
    std::vector<std::uint8_t> stripes;
    for (int k = 0; k < 5 * 4; ++k) stripes.push_back(static_cast<std::uint8_t>(k % 4));
    std::vector<GifFrameSpec> many;
    for (int f = 0; f < 12; ++f)
        many.push_back(
            FrameSpec(f % 3, f % 2, 3, 2, {kRed, kClear, kBlack, kWhite, kClear, kRed}, 1 + f % 3));
    return {
        {"Disposals",
         5,
         4,
         {FrameSpec(0, 0, 5, 4, stripes), FrameSpec(1, 1, 2, 2, {kRed, kClear, kBlack, kRed}, 3),
          FrameSpec(0, 0, 3, 3, std::vector<std::uint8_t>(9, kClear), 2),
          FrameSpec(2, 1, 3, 3, {kBlack, kRed, kClear, kWhite, kClear, kBlack, kRed, kRed, kClear})}},
        {"ManyFramesLooping", 5, 3, many, true, true},
        {"FirstFrameSmallAndTransparent",
         4,
         4,
         {FrameSpec(1, 1, 2, 2, {kClear, kRed, kBlack, kClear}),
          FrameSpec(0, 0, 1, 4, {kRed, kRed, kRed, kRed}, 2)}},
        // The decoder does not take these whole; both ways cut frames out.
        {"FirstFrameDisposedToPrevious",
         2,
         2,
         {FrameSpec(0, 0, 2, 2, {kBlack, kRed, kRed, kBlack}, 3), FrameSpec(0, 0, 2, 1, {kClear, kWhite})},
         false,
         false},
        {"FramePartlyOffTheScreen",
         3,
         3,
         {FrameSpec(0, 0, 3, 3, std::vector<std::uint8_t>(9, kBlack)),
          FrameSpec(2, 2, 2, 2, {kRed, kRed, kRed, kRed})},
         false,
         false},
    };
}

INSTANTIATE_TEST_SUITE_P(Animations, PlaybackRoutes, testing::ValuesIn(RouteCases()),
                         [](const testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

// Frames are read from the file again as they play. A file written to after
// it was loaded gives no frame, and the animation is left out whole; one
// replaced by another file under its name is still the file that was loaded.
struct ChangedFileCase {
    const char* name;
    bool inPlace;         // written to, rather than replaced
    bool sameLength;      // in place: the same length again, a later time of last write
    bool timePutBack;     // in place: the time of last write set back to what it was (touch -r)
    const char* problem;  // expected, or null for none
};

// The time the file at path last changed in any way, which no call sets.
std::int64_t ChangeTimeOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return -1;
    return std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
}

// File times come from a clock that moves in steps of some milliseconds:
// waits until a file changed now would get a later time than path has.
void WaitForTheFileClock(const std::string& path, const std::string& probe) {
    const std::int64_t then = ChangeTimeOf(path);
    for (int tries = 0; tries < 2000; ++tries) {
        std::ofstream(probe, std::ios::binary | std::ios::trunc) << tries;
        if (ChangeTimeOf(probe) > then) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PrintTo(const ChangedFileCase& c, std::ostream* out) { *out << c.name; }

class PlaybackOfAChangedFile : public testing::TestWithParam<ChangedFileCase> {};

TEST_P(PlaybackOfAChangedFile, NeverMixesTwoFiles) {
    const ChangedFileCase& c = GetParam();
    testing_support::PictureTest run;
    const auto gif = BuildGif(2, 1, kPalette,
                              {FrameSpec(0, 0, 2, 1, {kBlack, kWhite}), FrameSpec(0, 0, 2, 1, {kRed, kRed})});
    const auto other = BuildGif(
        2, 1, kPalette, {FrameSpec(0, 0, 2, 1, {kWhite, kWhite}), FrameSpec(0, 0, 2, 1, {kWhite, kBlack})});
    ASSERT_EQ(gif.size(), other.size());
    const std::string path = run.Source("c.gif", gif);
    ASSERT_EQ(run.control.Load(path), 1);
    if (!c.inPlace) {
        const std::string fresh = run.Source("fresh.gif", other);
        std::filesystem::rename(fresh, path);
    } else {
        const auto before = std::filesystem::last_write_time(path);
        if (c.timePutBack) WaitForTheFileClock(path, run.Source("probe", {}));
        {
            std::ofstream out(path, std::ios::binary | std::ios::in);
            out.write(reinterpret_cast<const char*>(other.data()),
                      static_cast<std::streamsize>(c.sameLength ? other.size() : other.size() / 2));
        }
        if (!c.sameLength) std::filesystem::resize_file(path, other.size() / 2);
        // The clock of file times may not have moved since the load.
        std::filesystem::last_write_time(path, c.timePutBack ? before : before + std::chrono::seconds(1));
    }
    run.control.Draw();
    run.control.WaitForPlayback();
    if (c.problem == nullptr) {
        EXPECT_TRUE(run.reporter.Problems().empty());
        EXPECT_EQ(run.Index(), "c-01.dob,500\nc-02.dob,1500\n\n");
        EXPECT_EQ(run.OutputBytes("c-01.dob"), (Bytes{0x02, 0x01, 0x0F})) << "the file that was loaded";
        return;
    }
    ASSERT_EQ(run.reporter.Problems().size(), 1u);
    EXPECT_EQ(run.reporter.Problems()[0].file, path);
    EXPECT_EQ(run.reporter.Problems()[0].message, c.problem);
    EXPECT_EQ(run.Index(), "");
    EXPECT_FALSE(std::filesystem::exists(run.Output("c-01.dob")));
}

INSTANTIATE_TEST_SUITE_P(
    Animations, PlaybackOfAChangedFile,
    testing::Values(ChangedFileCase{"ReplacedUnderItsName", false, false, false, nullptr},
                    ChangedFileCase{"CutShort", true, false, false,
                                    "frame 1 cannot be read again: the file has changed since it was read"},
                    ChangedFileCase{"RewrittenAtTheSameLength", true, true, false,
                                    "frame 1 cannot be read again: the file has changed since it was read"},
                    ChangedFileCase{"RewrittenWithItsTimePutBack", true, true, true,
                                    "frame 1 cannot be read again: the file has changed since it was read"}),
    [](const testing::TestParamInfo<ChangedFileCase>& info) { return info.param.name; });

// The engine's conversion plays nothing: the whole animation is written
// before ConvertPicture returns, however long its frames would show.
TEST_F(Playback, ConvertPictureWritesAnAnimationThroughWithoutWaiting) {
    const std::string path = Source("here.gif", BuildGif(1, 1, kPalette,
                                                         {FrameSpec(0, 0, 1, 1, {kWhite}, 1, 65535),
                                                          FrameSpec(0, 0, 1, 1, {kBlack}, 1, 65535)}));
    OutputFolderWriter writer(dir.Path().string(), OutputFolderWriter::Opening::PerItem);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConvertPicture(path, PictureOptions{}, writer, reporter), PictureOutcome::Converted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(655))
        << "a played frame of this delay shows 655 ms";
    EXPECT_EQ(Index(), "here-01.dob,655350\nhere-02.dob,1500\n\n");
    EXPECT_EQ(window.invalidations, 0);
}

// Each frame its own time: the two short frames before the long one go
// into its entry, the short last one is raised to the shortest time; the
// window's player and the engine write the same package.
TEST(PlaybackFrameTimes, ShortFramesMergeIntoTheNextInBothRoutes) {
    const Bytes gif = BuildGif(
        2, 1, kPalette,
        {FrameSpec(0, 0, 2, 1, {kBlack, kWhite}, 1, 8), FrameSpec(0, 0, 2, 1, {kWhite, kBlack}, 1, 8),
         FrameSpec(0, 0, 2, 1, {kRed, kRed}, 1, 100), FrameSpec(0, 0, 2, 1, {kBlack, kBlack}, 1, 30)});
    PictureOptions options;
    options.frameTimes = FrameTimes::Own;
    for (const bool window : {true, false}) {
        testing_support::PictureTest run;
        const std::string path = run.Source("t.gif", gif);
        if (window) {
            run.control.SetOptions(options);
            ASSERT_EQ(run.control.Load(path), 1);
            run.control.Draw();
            run.control.WaitForPlayback();
        } else {
            OutputFolderWriter writer(run.dir.Path().string(), OutputFolderWriter::Opening::PerItem);
            EXPECT_EQ(ConvertPicture(path, options, writer, run.reporter), PictureOutcome::Converted);
        }
        EXPECT_EQ(run.Index(), "t-01.dob,1160\nt-02.dob,500\n\n") << window;
        EXPECT_EQ(run.OutputBytes("t-01.dob"), (Bytes{0x02, 0x01, 0xAA}))
            << "the long frame stands for the run";
        EXPECT_EQ(run.OutputBytes("t-02.dob"), (Bytes{0x02, 0x01, 0xFF}));
        EXPECT_EQ(testing_support::FileNames(run.dir.Path() / "adv").size(), 3u);
        ASSERT_EQ(run.reporter.Count(), 1u);
        EXPECT_EQ(run.reporter.Problems()[0].kind, ProblemKind::Warning);
        EXPECT_EQ(run.reporter.Lines()[0],
                  path +
                      ": 2 of its 4 frames are merged into later ones (the panel shows none shorter than "
                      "500 ms); the animation lasts 1.66 s in 2 frames");
    }
}

// Red on blue is one plain gray: said once for the whole animation, and
// the package is the one written without the hint.
TEST(PlaybackMergedColors, HintedOncePerAnimationPackageUnchanged) {
    const std::vector<std::uint32_t> palette = {0xFF0000, 0x0000FF};
    const Bytes gif = BuildGif(
        2, 1, palette,
        {FrameSpec(0, 0, 2, 1, {0, 1}), FrameSpec(0, 0, 2, 1, {1, 0}), FrameSpec(0, 0, 2, 1, {0, 1})});
    std::vector<std::map<std::string, std::string>> packages;
    for (const bool hint : {false, true}) {
        testing_support::PictureTest run;
        const std::string path = run.Source("rb.gif", gif);
        PictureOptions options;
        options.hintMergedColors = hint;
        OutputFolderWriter writer(run.dir.Path().string(), OutputFolderWriter::Opening::PerItem);
        EXPECT_EQ(ConvertPicture(path, options, writer, run.reporter), PictureOutcome::Converted);
        if (hint) {
            ASSERT_EQ(run.reporter.Count(), 1u);
            EXPECT_EQ(run.reporter.Problems()[0].kind, ProblemKind::Warning);
            EXPECT_EQ(run.reporter.Lines()[0], path + ": red and blue areas became the same gray");
            EXPECT_EQ(run.reporter.Problems()[0].remedy, Remedy::GrayFromLuminance);
        } else {
            EXPECT_EQ(run.reporter.Count(), 0u);
        }
        packages.push_back(PackageIn(run));
    }
    EXPECT_EQ(packages[1], packages[0]);
}

TEST_F(Playback, FrameNamesGoFromTwoDigitsPastNine) {
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 11; ++i) frames.push_back(FrameSpec(0, 0, 1, 1, {kWhite}));
    Play("n.gif", 1, 1, frames);
    std::string expected;
    for (const char* name : {"n-01", "n-02", "n-03", "n-04", "n-05", "n-06", "n-07", "n-08", "n-09", "n-10"})
        expected += std::string(name) + ".dob,500\n";
    expected += "n-11.dob,1500\n\n";
    EXPECT_EQ(Index(), expected);
}

TEST_F(Playback, DrawAgainAfterThePassWritesNothing) {
    Play("twice.gif", 1, 1, {FrameSpec(0, 0, 1, 1, {kWhite}), FrameSpec(0, 0, 1, 1, {kBlack})});
    const std::string index = Index();
    EXPECT_EQ(control.Draw(), 0);
    control.WaitForPlayback();
    EXPECT_EQ(Index(), index);
    EXPECT_EQ(window.invalidations, 2);
}

// An animation taken out of the package at a frame holds nothing back: the
// pass ends there instead of showing the frames left for their time.
TEST_F(Playback, ATakenOutAnimationEndsItsPassAtOnce) {
    const auto path = Source("out.gif", BuildGif(1, 1, kPalette,
                                                 {FrameSpec(0, 0, 1, 1, {kWhite}, 1, 65535),
                                                  FrameSpec(0, 0, 1, 1, {kBlack}, 1, 65535),
                                                  FrameSpec(0, 0, 1, 1, {kWhite}, 1, 65535)}));
    std::filesystem::create_directory(Output("out-01.dob"));  // the first frame cannot be written
    ASSERT_EQ(control.Load(path), 1);
    const auto start = std::chrono::steady_clock::now();
    control.Draw();
    control.WaitForPlayback();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
        << "the pass showed the frames of an animation nothing of which is in the package";
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(Index(), "");
    EXPECT_FALSE(std::filesystem::exists(Output("out-02.dob")));
}

// With writes-at-once (the window's way), a converting pass shows no frame
// for its time; a pass after it does, writing nothing.
TEST_F(Playback, WritesAtOnceConvertsWithoutWaitingAndTheSameBytes) {
    const Bytes gif = BuildGif(2, 1, kPalette,
                               {FrameSpec(0, 0, 2, 1, {kWhite, kBlack}, 1, 65535),
                                FrameSpec(0, 0, 1, 1, {kRed}, 3, 65535), FrameSpec(1, 0, 1, 1, {kBlack}, 2, 65535)});
    std::map<std::string, std::string> paced;
    {
        testing_support::PictureTest run;
        OutputFolderWriter writer(run.dir.Path().string(), OutputFolderWriter::Opening::PerItem);
        ASSERT_EQ(ConvertPicture(run.Source("same.gif", gif), PictureOptions{}, writer, run.reporter),
                  PictureOutcome::Converted);
        paced = PackageIn(run);
    }
    control.SetWritesAtOnce(true);
    ASSERT_EQ(control.Load(Source("same.gif", gif)), 1);
    const auto start = std::chrono::steady_clock::now();
    control.Draw();
    control.WaitForPlayback();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(655))
        << "a played frame of this delay shows 655 ms";
    EXPECT_EQ(PackageIn(*this), paced) << "the bytes the engine writes";
    EXPECT_FALSE(control.IsConverting());
}

TEST_F(Playback, StopDuringAWaitKeepsTheFrameDueAndUnloadReleasesIt) {
    // The second frame waits 655 ms, disposal 3 pending.
    const auto path = Source("stop.gif", BuildGif(2, 1, kPalette,
                                                  {FrameSpec(0, 0, 2, 1, {kBlack, kBlack}, 1, 5),
                                                   FrameSpec(0, 0, 1, 1, {kRed}, 3, 65535)}));
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    AwaitLine("stop-02.dob");
    control.Stop();
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_FALSE(control.StopRequested());
    EXPECT_EQ(control.CurrentFrame(), 1u);
    EXPECT_TRUE(control.HasSavedArea()) << "the disposal of the stopped frame is still due";
    EXPECT_TRUE(control.IsConverting()) << "the pass was not complete";
    control.Unload();
    EXPECT_FALSE(control.HasSavedArea());
    EXPECT_TRUE(control.Frames().empty());
    EXPECT_EQ(control.CurrentFrame(), 0u);
}

TEST_F(Playback, LoadingAnotherFileStopsThePlayingAnimation) {
    const auto path = Source("long.gif", BuildGif(1, 1, kPalette,
                                                  {FrameSpec(0, 0, 1, 1, {kBlack}, 1, 65535),
                                                   FrameSpec(0, 0, 1, 1, {kWhite}, 1, 65535)}));
    ASSERT_EQ(control.Load(path), 1);
    control.Draw();
    AwaitLine("long-01.dob");
    const auto next = Source("next.gif", BuildGif(1, 1, kPalette, {FrameSpec(0, 0, 1, 1, {kWhite})}));
    ASSERT_EQ(control.Load(next), 1);
    control.Draw();
    // The stopped animation's frames keep their own name.
    EXPECT_EQ(Index(), "long-01.dob,655350\nnext.dob,3000\n\n");
}

TEST_F(Playback, DestroyingTheControlDuringPlaybackEndsTheThread) {
    auto doomed = std::make_unique<PictureCtrl>(dir.Path().string(), reporter);
    doomed->SetWindow(&window);
    const auto path = Source("gone.gif", BuildGif(1, 1, kPalette,
                                                  {FrameSpec(0, 0, 1, 1, {kBlack}, 1, 65535),
                                                   FrameSpec(0, 0, 1, 1, {kWhite}, 1, 65535)}));
    ASSERT_EQ(doomed->Load(path), 1);
    doomed->Draw();
    AwaitLine("gone-01.dob");
    doomed.reset();
    EXPECT_EQ(Index(), "gone-01.dob,655350\n");
}

TEST_F(Playback, PaintingWhilePlayingNeverSeesAFrameHalfDrawn) {
    // Full-screen frames of one colour each: every copy must be of one colour.
    std::vector<GifFrameSpec> frames;
    for (const std::uint8_t color : {kBlack, kWhite, kRed, kBlack, kWhite, kRed})
        frames.push_back(FrameSpec(0, 0, 64, 64, std::vector<std::uint8_t>(64 * 64, color), 1, 100));
    ASSERT_EQ(control.Load(Source("paint.gif", BuildGif(64, 64, kPalette, frames))), 1);
    control.Draw();
    int copies = 0;
    while (control.IsPlaying()) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(control.CopyMemoryPicture(pixels, width, height));
        ASSERT_EQ(pixels.size(), 64u * 64u);
        ASSERT_EQ(std::count(pixels.begin(), pixels.end(), pixels[0]), 64 * 64) << "copy " << copies;
        ++copies;
    }
    control.WaitForPlayback();
    EXPECT_GT(copies, 0);
}

// The stored delay counts hundredths of a second, and a played frame waits
// that number of hundredths of a millisecond (so a pass is quick); below 5,
// and without a delay, it waits 100 ms.
TEST(PlaybackWait, IsTheStoredDelayTakenAsHundredthsOfAMillisecond) {
    const std::pair<std::int32_t, int> cases[] = {
        {0, 100}, {1, 100}, {4, 100}, {5, 0},   {10, 0},    {50, 0},      {99, 0},         {100, 1},
        {150, 1}, {199, 1}, {200, 2}, {250, 2}, {1000, 10}, {65535, 655}, {kNoDelay, 100},
    };
    for (const auto& [delay, wait] : cases)
        EXPECT_EQ(PlaybackWait(delay), std::chrono::milliseconds(wait)) << delay;
}

}  // namespace
}  // namespace panelcast
