/*
 * Checks the conversion of colours to gray levels and the byte layout EncodeDob gives a picture.
 * Parameterized cases cover chosen colours and sizes, a loop covers each mix of top bits, and
 * worked pictures fix the order of rows and half-bytes. The expected bytes are two for width and
 * height, then two levels to a byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "converter/output/dob.h"

namespace panelcast {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00,
                        kBlue = 0x0000FF, kMidGray = 0x808080;

struct LevelCase {
    std::uint32_t pixel;
    int level;
};

// GoogleTest needs names that are unique and made of letters, digits or underscores. %06X sets a
// least width only, so 0xFF000000 prints eight digits and does not clash with black.
std::string LevelCaseName(const LevelCase& c) {
    char name[40];
    std::snprintf(name, sizeof name, "Pixel%06XLevel%d", static_cast<unsigned>(c.pixel), c.level);
    return name;
}

// GoogleTest finds this by argument type and prints the name in place of the raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << LevelCaseName(c); }

class GrayLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(GrayLevelTest, MapsColourToLevel) { EXPECT_EQ(GrayLevel(GetParam().pixel), GetParam().level); }

// The gray pairs sit on both sides of a step: 0x0F0F0F has top bits 0 and gives 15, 0x101010 has 1
// and gives 14. For 0x201000 the mean is (2 + 1 + 0) / 3 = 1, so 14.
INSTANTIATE_TEST_SUITE_P(Boundaries, GrayLevelTest,
                         ::testing::Values(LevelCase{kWhite, 0}, LevelCase{kBlack, 15},
                                           LevelCase{kMidGray, 7}, LevelCase{kRed, 10}, LevelCase{kGreen, 10},
                                           LevelCase{kBlue, 10}, LevelCase{0xFFFF00, 5},
                                           LevelCase{0x201000, 14}, LevelCase{0x0F0F0F, 15},
                                           LevelCase{0x101010, 14}, LevelCase{0xEFEFEF, 1},
                                           LevelCase{0xF0F0F0, 0},
                                           // the top byte is ignored
                                           LevelCase{0xFF000000, 15}),
                         [](const auto& info) { return LevelCaseName(info.param); });

// Every mix of the top four bits of red, green and blue, whatever the low
// bits: 15 less the mean of the three, rounded down.
TEST(GrayLevelOfTest, IsFifteenLessTheMeanOfTheTopBits) {
    for (unsigned r = 0; r < 16; ++r)
        for (unsigned g = 0; g < 16; ++g)
            for (unsigned b = 0; b < 16; ++b) {
                // Varies the low bits from mix to mix, with green getting the complement, so a
                // level that leaned on them would show. For r, g, b of 1, 2, 3 low is 0: the bytes
                // are 0x10, 0x2F, 0x30 and the level is 13.
                const auto low = static_cast<std::uint8_t>((r * 7 + g * 3 + b) & 15);
                const auto level = GrayLevelOf(static_cast<std::uint8_t>(r << 4 | low),
                                               static_cast<std::uint8_t>(g << 4 | (15 - low)),
                                               static_cast<std::uint8_t>(b << 4 | low));
                ASSERT_EQ(level, 15 - (r + g + b) / 3) << r << " " << g << " " << b;
            }
}

TEST(EncodeDobTest, WorkedExamples) {
    // Bottom row first: green, blue, mid gray; then the top row white, black, red.
    const std::vector<std::uint32_t> threeByTwo = {kGreen, kBlue, kMidGray, kWhite, kBlack, kRed};
    // The input starts with the bottom row, the output with the top one. Levels 0, 15, 10, then
    // 10, 10, 7 pack with the earlier pixel in the low half: F0, AA, 7A. The middle byte holds red
    // and green, from two rows.
    EXPECT_EQ(EncodeDob(threeByTwo.data(), 3, 2), (std::vector<std::uint8_t>{0x03, 0x02, 0xF0, 0xAA, 0x7A}));

    const std::vector<std::uint32_t> row = {kWhite, kBlack, kMidGray};
    // With an odd number of pixels the last high half stays zero: 7 becomes 0x07.
    EXPECT_EQ(EncodeDob(row.data(), 3, 1), (std::vector<std::uint8_t>{0x03, 0x01, 0xF0, 0x07}));

    const std::uint32_t white = kWhite;
    EXPECT_EQ(EncodeDob(&white, 1, 1), (std::vector<std::uint8_t>{0x01, 0x01, 0x00}));
}

TEST(EncodeDobTest, OddWidthPacksAcrossRows) {
    // 3 x 3, each row a different level: rows share bytes without padding.
    const std::vector<std::uint32_t> pixels = {kBlack,   kBlack,   kBlack,    // bottom: 15
                                               kMidGray, kMidGray, kMidGray,  // middle: 7
                                               kWhite,   kWhite,   kWhite};   // top: 0
    // Nine levels take five bytes; 0x70 holds the last white and the first gray pixel.
    EXPECT_EQ(EncodeDob(pixels.data(), 3, 3),
              (std::vector<std::uint8_t>{3, 3, 0x00, 0x70, 0x77, 0xFF, 0x0F}));
}

struct LengthCase {
    int width, height;
    std::size_t length;
    // The width's low byte, which is all the file's first byte can hold.
    std::uint8_t widthByte;
};

std::string LengthCaseName(const LengthCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height);
}

void PrintTo(const LengthCase& c, std::ostream* os) { *os << LengthCaseName(c); }

class DobLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DobLengthTest, LengthComesFromFullSizes) {
    const auto& c = GetParam();
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width) * c.height, kWhite);
    const auto bytes = EncodeDob(pixels.data(), c.width, c.height);
    // Two bytes plus half the pixels, rounded up: 255 x 255 is 65025 pixels, so 32513 + 2 = 32515.
    EXPECT_EQ(bytes.size(), c.length);
    EXPECT_EQ(DobFileLength(c.width, c.height), c.length);
    EXPECT_EQ(bytes[0], c.widthByte);
}

// The last two widths do not fit a byte: 300 is stored as 0x2C and 256 as 0, yet the lengths 302
// and 130 follow from the full widths.
INSTANTIATE_TEST_SUITE_P(Sizes, DobLengthTest,
                         ::testing::Values(LengthCase{1, 1, 3, 1}, LengthCase{2, 1, 3, 2},
                                           LengthCase{128, 64, 4098, 128}, LengthCase{255, 255, 32515, 255},
                                           LengthCase{300, 2, 302, 0x2C}, LengthCase{256, 1, 130, 0}),
                         [](const auto& info) { return LengthCaseName(info.param); });

}  // namespace
}  // namespace panelcast
