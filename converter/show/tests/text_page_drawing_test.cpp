#include <gtest/gtest.h>

#include <set>
#include <string>

#include "converter/show/text_page_drawing.h"

namespace {

using panelcast::DrawTextPage;
using panelcast::GrayPicture;

constexpr int kCell = 16;

// The cells (0 .. 54, line by line) that hold any ink.
std::set<int> InkedCells(const GrayPicture& page, int cell) {
    std::set<int> cells;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.levels[static_cast<std::size_t>(y) * page.width + x] != 0)
                cells.insert(y / cell * 11 + x / cell);
    return cells;
}

struct LayoutCase {
    const char* name;
    std::u16string units;
    std::set<int> inked;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PageLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayoutTest, InkFallsInTheCellsThePagerCounts) {
    const GrayPicture page = DrawTextPage(GetParam().units, kCell);
    ASSERT_EQ(page.width, 11 * kCell);
    ASSERT_EQ(page.height, 5 * kCell);
    EXPECT_EQ(InkedCells(page, kCell), GetParam().inked);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, PageLayoutTest,
    testing::Values(
        LayoutCase{"ChineseTakesTheFirstTwoCells", u"中文", {0, 1}},
        // The line feed takes cell 2 and moves on to line 2.
        LayoutCase{"LineFeedPadsItsLine", u"ab\ncd", {0, 1, 11, 12}},
        // A line feed in the last cell of a line leaves the next line empty.
        LayoutCase{"LineFeedInTheLastCellSkipsALine", u"0123456789\nb", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 22}},
        LayoutCase{"ElevenThenLineFeed", u"abcdefghijk\nb", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22}},
        // A character of two units: its first cell, the second left empty.
        LayoutCase{"SurrogatePairLeavesItsSecondCellEmpty", u"\U00020000x", {0, 2}},
        LayoutCase{"SpacesTabsAndCarriageReturnsShowNothing", u"a \t\rb", {0, 4}},
        LayoutCase{"FullPage", std::u16string(55, u'W'),
                   [] {
                       std::set<int> all;
                       for (int c = 0; c < 55; ++c) all.insert(c);
                       return all;
                   }()},
        // Five line feeds fill the page; what follows is not on it.
        LayoutCase{"NothingBeyondTheLastCell", u"\n\n\n\n\nq", {}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(PageDrawingTest, GlyphsAreBlackOnWhiteInTheSixteenLevels) {
    const GrayPicture page = DrawTextPage(u"中", kCell);
    bool black = false;
    for (auto level : page.levels) {
        EXPECT_LE(level, 15);
        black = black || level == 15;
    }
    EXPECT_TRUE(black);
}

TEST(PageDrawingTest, CellSizeScalesThePage) {
    const GrayPicture page = DrawTextPage(u"中文", 32);
    EXPECT_EQ(page.width, 11 * 32);
    EXPECT_EQ(page.height, 5 * 32);
    EXPECT_EQ(InkedCells(page, 32), (std::set<int>{0, 1}));
}

}  // namespace
