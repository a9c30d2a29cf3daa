// The hint for colours that the plain gray formula merges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "converter/output/dob.h"
#include "converter/output/merged_colors.h"
#include "converter/output/tone.h"

namespace panelcast {
namespace {

// count pixels of colour a, then the rest up to total of colour b.
std::vector<std::uint32_t> TwoAreas(std::uint32_t a, std::size_t count, std::uint32_t b, std::size_t total) {
    std::vector<std::uint32_t> pixels(total, b);
    std::fill(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count), a);
    return pixels;
}

std::string HintOf(const std::vector<std::uint32_t>& pixels) {
    const auto merged = FindMergedColors(pixels.data(), pixels.size());
    return merged ? MergedColorsHint(*merged) : "";
}

TEST(MergedColors, RedTextOnBlueIsNamed) {
    ASSERT_EQ(GrayLevel(0xFF0000), GrayLevel(0x0000FF));  // the plain formula's one gray
    EXPECT_EQ(HintOf(TwoAreas(0xFF0000, 300, 0x0000FF, 1000)),
              "red and blue areas became the same gray");
    // Lighter by luminance first, whichever covers more.
    EXPECT_EQ(HintOf(TwoAreas(0x0000FF, 300, 0xFF0000, 1000)),
              "red and blue areas became the same gray");
}

TEST(MergedColors, NoiseOfAPhotoDoesNotHideTheAreas) {
    // A JPEG's red and blue are never one value each: every pixel a few steps off.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    const auto near = [&](int r, int g, int b) {
        const auto c = [&](int v) {
            return static_cast<std::uint32_t>(std::clamp(v + noise(random), 0, 255));
        };
        return (c(r) << 16) | (c(g) << 8) | c(b);
    };
    std::vector<std::uint32_t> pixels;
    for (int k = 0; k < 4000; ++k) pixels.push_back(k < 1000 ? near(230, 20, 20) : near(20, 20, 230));
    EXPECT_EQ(HintOf(pixels), "red and blue areas became the same gray");
}

TEST(MergedColors, NoHintWhereNothingIsLostOrTooLittle) {
    const struct {
        const char* what;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {"red on white: two grays", TwoAreas(0xFF0000, 500, 0xFFFFFF, 1000)},
        {"red and blue, blue under 2 %", TwoAreas(0x0000FF, 19, 0xFF0000, 1000)},
        {"one gray, luminance two levels apart", TwoAreas(0x993333, 500, 0xFF0000, 1000)},
        {"one colour", std::vector<std::uint32_t>(1000, 0x0000FF)},
        {"no pixels", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(HintOf(c.pixels), "") << c.what;
    // At 2 % it counts.
    EXPECT_NE(HintOf(TwoAreas(0x0000FF, 20, 0xFF0000, 1000)), "");
}

TEST(MergedColors, TheLargestPairIsNamed) {
    // Green and red meet red and blue on the plain formula's gray 10; blue covers
    // little, green much.
    std::vector<std::uint32_t> pixels(1000, 0xFF0000);
    std::fill(pixels.begin(), pixels.begin() + 300, 0x00FF00);
    std::fill(pixels.begin() + 300, pixels.begin() + 330, 0x0000FF);
    EXPECT_EQ(HintOf(pixels), "green and red areas became the same gray");
}

// The hint says --gray=luma keeps the two apart: it must take the levels
// --gray=luma gives, for any two colours of one plain gray.
TEST(MergedColors, LevelsAreThoseOfGrayLuma) {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::uint32_t> color(0, 0xFFFFFF);
    ToneMapper luma(ToneOptions{GrayMode::Luma, DitherMode::None, false});
    int hinted = 0, quiet = 0;
    for (int k = 0; k < 20000; ++k) {
        const std::uint32_t a = color(random);
        std::uint32_t b = color(random);
        while (GrayLevel(b) != GrayLevel(a)) b = color(random);
        const std::vector<std::uint32_t> pair = {a, b};
        const std::vector<std::uint8_t> levels = luma.Levels(pair.data(), 2, 1);
        const bool apart = std::abs(levels[0] - levels[1]) >= kMergeLevelGap;
        EXPECT_EQ(FindMergedColors(pair.data(), pair.size()).has_value(), apart)
            << std::hex << a << " " << b << std::dec << ": luma levels " << int{levels[0]} << " and "
            << int{levels[1]};
        ++(apart ? hinted : quiet);
    }
    EXPECT_GT(hinted, 1000);
    EXPECT_GT(quiet, 1000);
}

// A large picture is looked at in samples: they must see every part of it,
// whatever its pattern, and areas well apart from 2 % keep their verdict.
TEST(MergedColors, LargePicturesAreSampledEvenly) {
    constexpr int kWidth = 300, kHeight = 200;
    const auto picture = [](auto colorAt) {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(colorAt(x, y));
        return pixels;
    };
    const std::string redAndBlue = "red and blue areas became the same gray";
    const struct {
        const char* what;
        std::vector<std::uint32_t> pixels;
        std::string hint;
    } cases[] = {
        {"red and blue columns", picture([](int x, int) { return x % 2 ? 0xFF0000u : 0x0000FFu; }), redAndBlue},
        {"red and blue rows", picture([](int, int y) { return y % 2 ? 0xFF0000u : 0x0000FFu; }), redAndBlue},
        {"every eighth column red", picture([](int x, int) { return x % 8 == 3 ? 0xFF0000u : 0x0000FFu; }),
         redAndBlue},
        {"a red band at the bottom, 4 %", picture([](int, int y) { return y >= 192 ? 0xFF0000u : 0x0000FFu; }),
         redAndBlue},
        {"a red spot of 0.7 %", picture([](int x, int y) { return x < 20 && y < 20 ? 0xFF0000u : 0x0000FFu; }), ""},
        {"red on white", picture([](int x, int) { return x < 150 ? 0xFF0000u : 0xFFFFFFu; }), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HintOf(c.pixels), c.hint) << c.what;
}

TEST(MergedColors, ColourNames) {
    const struct {
        std::uint32_t color;
        const char* name;
    } cases[] = {
        {0xFF0000, "red"},     {0x0000FF, "blue"},  {0x00FF00, "green"},     {0xFFFF00, "yellow"},
        {0xFF8000, "orange"},  {0x8B4513, "brown"}, {0x00FFFF, "cyan"},      {0x8000FF, "purple"},
        {0xFF00FF, "magenta"}, {0xFFC0CB, "pink"},  {0x000080, "dark blue"}, {0xFFFFFF, "white"},
        {0x000000, "black"},   {0x808080, "gray"},  {0x303030, "dark gray"},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorName(c.color), c.name) << std::hex << c.color;
    EXPECT_EQ(MergedColorsHint({0x6060FF, 0x000090}),
              "blue and dark blue areas became the same gray");
    EXPECT_EQ(MergedColorsHint({0x4040FF, 0x0000C0}),
              "lighter blue and darker blue areas became the same gray");
}

}  // namespace
}  // namespace panelcast
