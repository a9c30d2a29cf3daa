// Frames shown for their own delays: the index times a user sees.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "converter/output/frame_times.h"

namespace panelcast {
namespace {

// A delay counts hundredths of a second, so it is multiplied by ten: 8 gives 80 ms. Zero and
// negative delays give the default of 500. The case of 49 stays at 490, under the 500 ms minimum,
// since dealing with short times is left to MergeFrameTimes; 65535 needs a result wider than 16
// bits.
TEST(FrameTimes, OwnTimeIsTheDelayInMillisecondsOrTheDefault) {
    const struct {
        std::int32_t delay;
        std::uint32_t time;
    } cases[] = {{-1, 500}, {0, 500}, {1, 10}, {8, 80}, {49, 490}, {50, 500}, {51, 510}, {65535, 655350}};
    for (const auto& c : cases) EXPECT_EQ(OwnFrameTime(c.delay), c.time) << c.delay;
}

TEST(FrameTimes, WordsOfTheOption) {
    // Set to the value the call must replace, so a parser that returns true without storing
    // anything fails here.
    FrameTimes times = FrameTimes::Last;
    EXPECT_TRUE(ParseFrameTimes("own", times));
    EXPECT_EQ(times, FrameTimes::Own);
    EXPECT_STREQ(FrameTimesName(times), "own");
    times = FrameTimes::Last;
    EXPECT_TRUE(ParseFrameTimes("gif", times)) << "its other name";
    EXPECT_EQ(times, FrameTimes::Own);
    EXPECT_TRUE(ParseFrameTimes("last", times));
    EXPECT_EQ(times, FrameTimes::Last);
    EXPECT_FALSE(ParseFrameTimes("Own", times));
    EXPECT_FALSE(ParseFrameTimes("", times));
}

struct MergeCase {
    const char* name;
    std::vector<std::uint32_t> times;
    // One value a frame: 0 for a frame merged into a later one, else the time of the whole run
    // that ends there.
    std::vector<std::uint32_t> entries;
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, EntriesAreTheRunsAddedUp) {
    EXPECT_EQ(MergeFrameTimes(GetParam().times), GetParam().entries);
}

TEST_P(MergeTest, EveryEntryIsLongEnoughAndTheLengthIsKept) {
    const auto& times = GetParam().times;
    const auto entries = MergeFrameTimes(times);
    ASSERT_EQ(entries.size(), times.size());
    if (times.empty()) return;
    EXPECT_NE(entries.back(), 0u) << "the last frame is always shown";
    std::uint64_t total = 0, shown = 0;
    for (std::size_t k = 0; k < times.size(); ++k) {
        total += times[k];
        shown += entries[k];
        if (entries[k] != 0) {
            EXPECT_GE(entries[k], kShortestFrameTime) << k;
        } else {
            EXPECT_LT(times[k], kShortestFrameTime) << "only short frames are merged: " << k;
        }
    }
    EXPECT_GE(shown, total);
    // Time is added when the run at the end is too short and has to be raised: {600, 100} lasts
    // 700 ms and is shown for 1100, which is under 700 + 500.
    EXPECT_LT(shown, total + kShortestFrameTime);
}

// The first case by steps: seven frames of 80 make 560, the first sum of at least 500, so the
// seventh holds it; the last two of 80 join the 1000 and give 1160.
const MergeCase kMergeCases[] = {
    // Nine 80 ms frames and a 1 s hold: 1.72 s, not 9 x 1000 + 1500 ms.
    {"ScreencastRun", {80, 80, 80, 80, 80, 80, 80, 80, 80, 1000}, {0, 0, 0, 0, 0, 0, 560, 0, 0, 1160}},
    {"LongFramesStay", {500, 700, 1000}, {500, 700, 1000}},
    {"NoFrames", {}, {}},
    {"OneShortFrame", {100}, {500}},
    {"ShortRunAtTheEndIsRaised", {600, 100}, {600, 500}},
    {"RunReachesTheShortestExactly", {490, 10}, {0, 500}},
    {"ShortBeforeLong", {100, 2000, 300, 300}, {0, 2100, 0, 600}},
    {"HundredTenMillisecondFrames", std::vector<std::uint32_t>(100, 10),
     [] {
         std::vector<std::uint32_t> e(100, 0);
         // Fifty frames of 10 ms make exactly 500, so the runs end at indexes 49 and 99.
         e[49] = e[99] = 500;
         return e;
     }()},
};

INSTANTIATE_TEST_SUITE_P(Runs, MergeTest, testing::ValuesIn(kMergeCases),
                         [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(FrameTimes, TheWarningSaysHowManyFramesWereMergedAndTheLength) {
    const auto entries = MergeFrameTimes({80, 80, 80, 80, 80, 80, 80, 80, 80, 1000});
    const FrameMerge merge = SummarizeMerge(entries);
    EXPECT_EQ(merge.frames, 10u);
    EXPECT_EQ(merge.entries, 2u);
    EXPECT_EQ(merge.length, 1720u);
    EXPECT_EQ(DescribeMerge(merge),
              "8 of its 10 frames are merged into later ones (the panel shows none shorter than "
              "500 ms); the animation lasts 1.72 s in 2 frames");
    // {100, 100} becomes {0, 500}: this covers the singular wording, and the length is the raised
    // 500 ms, not the 200 ms of the source.
    EXPECT_EQ(DescribeMerge(SummarizeMerge(MergeFrameTimes({100, 100}))),
              "1 of its 2 frames is merged into later ones (the panel shows none shorter than "
              "500 ms); the animation lasts 0.50 s in 1 frame");
}

}  // namespace
}  // namespace panelcast
