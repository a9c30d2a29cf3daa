// Gray, dither and invert: what the user sees on the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "converter/output/dob.h"
#include "converter/output/tone.h"

namespace panelcast {
namespace {

// Puts v in all three components, so 128 gives 0x808080.
std::uint32_t Gray(unsigned v) { return (v << 16) | (v << 8) | v; }

// Every 17th value of each component: 4096 colours from black to white.
std::vector<std::uint32_t> ColourSweep() {
    std::vector<std::uint32_t> pixels;
    for (unsigned r = 0; r < 256; r += 17)
        for (unsigned g = 0; g < 256; g += 17)
            for (unsigned b = 0; b < 256; b += 17) pixels.push_back((r << 16) | (g << 8) | b);
    return pixels;
}

// Mean brightness in level steps, 0 for black to 15 for white. Levels count the other way, white
// being 0, hence the subtraction. An empty vector would divide zero by zero.
double MeanBrightness(const std::vector<std::uint8_t>& levels) {
    double sum = 0;
    for (auto level : levels) sum += 15 - level;
    return sum / static_cast<double>(levels.size());
}

TEST(Tone, DefaultsAreThePlainLevelsAndInvertTurnsThemRound) {
    const auto pixels = ColourSweep();
    // The sweep is mapped as a single row of 4096 pixels, so result k belongs to colour k.
    const int width = static_cast<int>(pixels.size());
    const auto plain = ToneMapper().Levels(pixels.data(), width, 1);
    const auto inverted =
        ToneMapper({GrayMode::Mean, DitherMode::None, true}).Levels(pixels.data(), width, 1);
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        ASSERT_EQ(plain[k], GrayLevel(pixels[k])) << std::hex << pixels[k];
        // Inverting mirrors the scale: white goes from level 0 to 15, black from 15 to 0.
        ASSERT_EQ(inverted[k], 15 - plain[k]) << std::hex << pixels[k];
    }
}

TEST(Tone, LevelsPackAsTheEncoderPacksThem) {
    // 3 x 2: white, black, red over green, blue, mid gray (source rows bottom-up).
    const std::vector<std::uint32_t> bottomUp = {0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF, 0x000000, 0xFF0000};
    const std::vector<std::uint32_t> topDown = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    // Levels takes its rows top-down while EncodeDob takes them bottom-up, so the two arrays hold
    // the same picture.
    const auto levels = ToneMapper().Levels(topDown.data(), 3, 2);
    EXPECT_EQ(EncodeDobLevels(levels, 3, 2), EncodeDob(bottomUp.data(), 3, 2));
    // Width, height, then two levels a byte with the left pixel in the low half: white 0 and black
    // 15 make 0xF0. Rows are not padded, so red ending the first row and green starting the second
    // share 0xAA. Mid gray is 7.53 steps bright, rounded to 8, hence level 7.
    EXPECT_EQ(EncodeDobLevels(levels, 3, 2), (std::vector<std::uint8_t>{3, 2, 0xF0, 0xAA, 0x7A}));
}

TEST(Tone, LumaKeepsRedGreenAndBlueOnWhiteApart) {
    const std::vector<std::uint32_t> pixels = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    const auto mean = ToneMapper().Levels(pixels.data(), 4, 1);
    // White is skipped. Each pure colour averages 255 / 3 = 85, which is brightness 5 and so level
    // 10.
    EXPECT_EQ(std::set<std::uint8_t>(mean.begin() + 1, mean.end()).size(), 1u);  // all three alike
    const auto luma = ToneMapper({GrayMode::Luma}).Levels(pixels.data(), 4, 1);
    EXPECT_EQ(std::set<std::uint8_t>(luma.begin(), luma.end()).size(), 4u);
    // Green is the brightest of the three, blue the darkest.
    EXPECT_LT(luma[0], luma[2]);
    EXPECT_LT(luma[2], luma[1]);
    EXPECT_LT(luma[1], luma[3]);
}

TEST(Tone, LumaOfAGrayIsItsNearestLevel) {
    for (unsigned v = 0; v < 256; ++v) {
        const std::uint32_t pixel = Gray(v);
        const auto level = ToneMapper({GrayMode::Luma}).Levels(&pixel, 1, 1)[0];
        // The quotient equals v / 17, which never falls halfway between whole numbers, so how
        // halves round cannot matter: 8 gives 0.47 and 0, 9 gives 0.53 and 1.
        ASSERT_EQ(15 - level, std::lround(v * 15.0 / 255.0)) << v;
    }
}

// A gray between two levels, dithered, has the gray's brightness on average.
struct DitherCase {
    DitherMode dither;
    GrayMode gray;
    const char* name;
};

class DitherTest : public ::testing::TestWithParam<DitherCase> {};

TEST_P(DitherTest, AFlatGrayAveragesToItsBrightness) {
    const int side = 64;
    // None is a multiple of 17, so each lies between two levels: 100 is 5.88 steps bright.
    for (unsigned v : {8u, 100u, 128u, 200u, 250u}) {
        const std::vector<std::uint32_t> pixels(side * side, Gray(v));
        // A new mapper for each gray, so that no memory of the previous one affects the average.
        ToneMapper mapper({GetParam().gray, GetParam().dither});
        const auto levels = mapper.Levels(pixels.data(), side, side);
        // Plain rounding would fail here: 100 would become 6 everywhere, off by 0.12.
        EXPECT_NEAR(MeanBrightness(levels), v * 15.0 / 255.0, 0.05) << v;
        EXPECT_GT(std::set<std::uint8_t>(levels.begin(), levels.end()).size(), 1u) << v;
    }
}

TEST_P(DitherTest, AStillPixelOfAnAnimationKeepsItsLevel) {
    // Frame 1: a ramp. Frame 2: the same ramp with a block moved into it.
    const int width = 48, height = 32;
    std::vector<std::uint32_t> first(width * height), second;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) first[y * width + x] = Gray(static_cast<unsigned>(x * 5 + y));
    second = first;
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) second[y * width + x] = 0x00C02020;

    // One mapper must see both frames in playing order, because the second result depends on what
    // it remembers of the first.
    ToneMapper mapper({GetParam().gray, GetParam().dither});
    const auto one = mapper.Levels(first.data(), width, height);
    const auto two = mapper.Levels(second.data(), width, height);
    // Each frame dithered afresh, as a plain per-frame ditherer does.
    ToneMapper fresh({GetParam().gray, GetParam().dither});
    // The levels are not needed; the call gives Reset something to forget. If Reset kept it,
    // diffusion would show no fresh flicker and the last check would fail.
    fresh.Levels(first.data(), width, height);
    fresh.Reset();
    const auto afresh = fresh.Levels(second.data(), width, height);
    int flicker = 0, freshFlicker = 0;
    for (std::size_t k = 0; k < first.size(); ++k) {
        // Pixels the block covers may change level; only the still ones count.
        if (first[k] != second[k]) continue;
        flicker += one[k] != two[k];
        freshFlicker += one[k] != afresh[k];
    }
    EXPECT_EQ(flicker, 0);
    // Diffusion without memory would shimmer below the block; ordered never does.
    if (GetParam().dither == DitherMode::Diffusion) {
        // Shows that this picture can flicker, so the zero above is owed to the mapper's memory.
        EXPECT_GT(freshFlicker, 0);
    }
}

// DitherMode::None is left out because plain rounding cannot meet the average. The names end up in
// the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Modes, DitherTest,
                         ::testing::Values(DitherCase{DitherMode::Ordered, GrayMode::Mean, "OrderedMean"},
                                           DitherCase{DitherMode::Ordered, GrayMode::Luma, "OrderedLuma"},
                                           DitherCase{DitherMode::Diffusion, GrayMode::Mean, "DiffusionMean"},
                                           DitherCase{DitherMode::Diffusion, GrayMode::Luma,
                                                      "DiffusionLuma"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tone, ResetForgetsTheFrameBefore) {
    // The same picture after Reset comes out exactly as the first time.
    std::vector<std::uint32_t> pixels(40 * 30);
    for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = Gray(static_cast<unsigned>(k % 251));
    ToneMapper mapper({GrayMode::Mean, DitherMode::Diffusion});
    const auto once = mapper.Levels(pixels.data(), 40, 30);
    std::vector<std::uint32_t> other(pixels.rbegin(), pixels.rend());
    // Only the memory this leaves behind matters; Reset must clear it before the first picture
    // returns.
    mapper.Levels(other.data(), 40, 30);
    mapper.Reset();
    EXPECT_EQ(mapper.Levels(pixels.data(), 40, 30), once);
}

TEST(Tone, WordsOfTheOptions) {
    GrayMode gray = GrayMode::Mean;
    DitherMode dither = DitherMode::None;
    // gray starts as Mean, so the next check proves that the parsed value was stored.
    EXPECT_TRUE(ParseGrayMode("luma", gray));
    EXPECT_EQ(gray, GrayMode::Luma);
    EXPECT_STREQ(GrayModeName(gray), "luma");
    EXPECT_FALSE(ParseGrayMode("Luma", gray));
    EXPECT_FALSE(ParseGrayMode("", gray));
    for (const char* word : {"none", "ordered", "diffusion"}) {
        ASSERT_TRUE(ParseDitherMode(word, dither)) << word;
        EXPECT_STREQ(DitherModeName(dither), word);
    }
    EXPECT_FALSE(ParseDitherMode("floyd", dither));
}

}  // namespace
}  // namespace panelcast
