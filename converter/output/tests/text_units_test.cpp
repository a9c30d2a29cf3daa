// What the pager does to a text's units before paging: controls left out,
// letters composed with their marks, in pieces.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "converter/output/codepage.h"
#include "converter/output/text_units.h"
#include "converter/platform/charset.h"

namespace panelcast {
namespace {

std::u16string Repeated(std::u16string_view piece, std::size_t times) {
    std::u16string out;
    for (std::size_t k = 0; k < times; ++k) out += piece;
    return out;
}

// The whole text composed in one call, as the system composes it.
std::u16string ComposedWhole(std::u16string_view units) {
    const std::optional<std::u16string> composed = platform::ComposedNfc(units);
    EXPECT_TRUE(composed.has_value());
    return composed.value_or(std::u16string());
}

struct ComposeCase {
    const char* name;
    std::u16string text;
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

class ComposeTest : public ::testing::TestWithParam<ComposeCase> {};

// Composing in pieces gives what composing the whole text at once gives,
// for texts long enough to be cut in many places, in the scripts whose
// texts run long without a space.
TEST_P(ComposeTest, PiecesGiveTheWholeTextsComposition) {
    const std::u16string& text = GetParam().text;
    ASSERT_GT(text.size(), 2000u);
    const std::u16string whole = ComposedWhole(text);
    EXPECT_EQ(ComposedText(text), whole);
    // Composed once, the text stays as it is.
    EXPECT_EQ(ComposedText(whole), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ComposeTest,
    ::testing::Values(
        ComposeCase{"FrenchDecomposed", Repeated(u"e\u0301te\u0301 a\u0300 la pla\u0302ge, ", 200)},
        ComposeCase{"FrenchComposed", Repeated(u"été à la plâge, ", 200)},
        ComposeCase{"FrenchWithoutSpaces", Repeated(u"e\u0301te\u0301", 1000)},
        // Marks in another order than their classes give, reordered by composing.
        ComposeCase{"VietnameseMarksOutOfOrder", Repeated(u"Vie\u0301\u0323t Nam ", 300)},
        ComposeCase{"JapaneseDecomposedWithoutSpaces",
                    Repeated(u"か\u3099き\u3099く\u3099は\u309Aひ\u309A。漢字", 300)},
        ComposeCase{"KoreanJamoWithoutSpaces", Repeated(u"\u1112\u1161\u11AB\u1100\u1173\u11AF", 500)},
        ComposeCase{"ThaiWithoutSpaces", Repeated(u"ภาษาไทย\u0E48\u0E49กั\u0E4Dน", 300)},
        ComposeCase{"TibetanSyllables", Repeated(u"\u0F56\u0F7C\u0F51\u0F0B\u0F42\u0FB7\u0F0B", 400)},
        ComposeCase{"DevanagariNuktaForms", Repeated(u"\u0915\u093C\u093F\u0924\u093E\u092C \u095B ", 300)},
        ComposeCase{"TamilTwoPartVowels", Repeated(u"\u0B95\u0BC6\u0BBE\u0B95\u0BC6\u0BD7 ", 400)},
        ComposeCase{
            "GreekPolytonic",
            Repeated(u"\u03B1\u0313\u0301\u03BD\u03B8\u03C1\u03C9\u0342\u0345\u03C0\u03BF\u03C2 ", 250)},
        ComposeCase{"CompatibilityIdeographs", Repeated(u"\uF900\uFA10\u4E00\u2126\u212B\u0301", 500)},
        ComposeCase{"OutsideTheBmp", Repeated(u"\U0001D15E\U0001D165\U00011099\U000110BA\U0001F600 ", 300)}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing before a character where a piece may end changes with it or with
// what follows it: composing the two halves apart gives what composing them
// together gives, and the character itself stays. Each probe ends in a
// character that composes with the next when it can (a vowel sign, a jamo,
// a syllable, a kana), or in a mark that a combining mark after it would be
// reordered past.
TEST(ComposeTest, PiecesEndOnlyWhereNothingComposesAcross) {
    const std::u16string probes[] = {u"a\u0345", u"e",      u"\u0B47", u"\u0BC6", u"\u0CC6",
                                     u"\u0D46",  u"\u0DD9", u"\u09C7", u"\u1025", u"\u1B05",
                                     u"\u1100",  u"\uAC00", u"\u304B", u"\u0E01", u"\u0F40"};
    std::size_t checked = 0;
    // Every unit up to U+3000, then a sample of the large blocks.
    for (char32_t u = 1; u < 0xFFFF; u += u < 0x3000 ? 1 : 7) {
        const auto unit = static_cast<char16_t>(u);
        if (!ComposingMayStartAt(unit)) continue;
        const std::u16string after = std::u16string(1, unit) + u"\u0301";
        ASSERT_EQ(ComposedWhole(std::u16string(1, unit)), std::u16string(1, unit))
            << std::hex << static_cast<unsigned>(u);
        for (const std::u16string& probe : probes)
            ASSERT_EQ(ComposedWhole(probe + after), ComposedWhole(probe) + ComposedWhole(after))
                << "U+" << std::hex << static_cast<unsigned>(u) << " after U+"
                << static_cast<unsigned>(probe[0]);
        ++checked;
    }
    EXPECT_GT(checked, 5000u);
    // What a piece may not end before: marks, and what composes with the
    // character before it.
    for (const char16_t unit : {u'\u0301', u'\u0345', u'\u3099', u'\u0E48', u'\u0BBE', u'\u102E', u'\u1161',
                                u'\u11A8', u'\u0F43', u'\u0FB7'})
        EXPECT_FALSE(ComposingMayStartAt(unit)) << std::hex << static_cast<unsigned>(unit);
}

// A letter with thousands of marks has no place where composing may start
// afresh: it is cut all the same, and what comes out is the same text to
// Unicode (composed whole, it gives what the text gives), no longer than it.
TEST(ComposeTest, EndlessMarksAreCutAndStayTheSameText) {
    const std::u16string sameMark = u"e" + std::u16string(3000, u'\u0301');
    EXPECT_EQ(ComposedText(sameMark), u"\u00E9" + std::u16string(2999, u'\u0301'));
    for (const std::u16string& text :
         {u"e" + Repeated(u"\u0301\u0323", 1500), u"a" + Repeated(u"\u0323\u0301\u0345\u0316", 900),
          Repeated(u"\u0301", 2000) + u"x", u"\u1100" + Repeated(u"\u1161\u11A8", 800)}) {
        const std::u16string cut = ComposedText(text);
        EXPECT_LE(cut.size(), text.size());
        EXPECT_EQ(ComposedWhole(cut), ComposedWhole(text));
    }
}

TEST(ComposeTest, UnitsThatAreNoCharacterStayWhereTheyAre) {
    const std::u16string lone = std::u16string(u"e\u0301") + char16_t(0xD800) + u"e\u0301";
    EXPECT_EQ(ComposedText(lone), std::u16string(u"\u00E9") + char16_t(0xD800) + u"\u00E9");
    const std::u16string nul = std::u16string(u"o\u0308", 2) + char16_t(0) + u"\u0308" + char16_t(0xDC00);
    EXPECT_EQ(ComposedText(nul), std::u16string(u"\u00F6", 1) + char16_t(0) + u"\u0308" + char16_t(0xDC00));
}

struct ControlCase {
    const char* name;
    std::u16string text;
    std::u16string kept;
    std::size_t leftOut;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlTest, LeavesOutControlsAndColourCodes) {
    std::u16string units = GetParam().text;
    EXPECT_EQ(LeaveOutControls(units), GetParam().leftOut);
    EXPECT_EQ(Utf16ToUtf8(units), Utf16ToUtf8(GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ControlTest,
    ::testing::Values(ControlCase{"ColourCodes", u"\x1B[32mGreen\x1B[0m text\n", u"Green text\n", 2},
                      ControlCase{"ColourCodeWithSeveralParameters", u"\x1B[1;31;40mX\x1B[m", u"X", 2},
                      ControlCase{"PrivateParameterAndIntermediate", u"a\x1B[?25hb\x1B[1 qc", u"abc", 2},
                      ControlCase{"TabLineFeedAndCarriageReturnStay", u"a\tb\r\nc\rd", u"a\tb\r\nc\rd", 0},
                      ControlCase{"BellFormFeedAndOthers",
                                  u"a\x07"
                                  u"b\x0C\x01\x1F",
                                  u"ab", 4},
                      ControlCase{"EscapeWithoutBracketGoesAlone", u"a\x1B(Bc", u"a(Bc", 1},
                      // Cut short, a sequence goes up to where it stops.
                      ControlCase{"SequenceCutShortByALineFeed", u"a\x1B[12\nb", u"a\nb", 1},
                      ControlCase{"SequenceCutShortByTheEnd", u"a\x1B[", u"a", 1},
                      ControlCase{"DeleteAndC1Stay", u"a\x7F\x85z", u"a\x7F\x85z", 0},
                      ControlCase{"NulInsideTheText", std::u16string(u"a\0b", 3), u"ab", 1},
                      ControlCase{"NulsThatEndTheTextArePadding", std::u16string(u"ab\0\0\0", 5), u"ab", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panelcast
