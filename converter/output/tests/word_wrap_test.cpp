// Texts paged with --wrap=words, looked at as the panel shows their pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter/output/codepage.h"
#include "converter/output/text_pager.h"
#include "converter/output/word_wrap.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

using testing_support::ReadFile;
using testing_support::RecordingReporter;
using testing_support::TempDir;
using testing_support::WriteFile;

// A page as the panel shows it: its 5 lines of 11 cells, each unit in the
// cell the count gives it (a line feed moves to the next line, and leaves a
// further line empty when it took a line's last cell), lines joined by '|',
// spaces at a line's end and empty lines at the page's end left out.
std::string Shown(const std::string& pageUtf8) {
    const std::u16string units = Utf8ToUtf16(pageUtf8);
    std::vector<std::u16string> lines(5, std::u16string(kLineCells, u' '));
    int used = 0;
    for (char16_t unit : units) {
        if (unit == u'\n') {
            used += 1;
            used += kLineCells - used % kLineCells;
            continue;
        }
        if (used < kPageCells) lines[used / kLineCells][used % kLineCells] = unit;
        ++used;
    }
    std::string shown;
    for (auto& line : lines) {
        line.erase(line.find_last_not_of(u' ') + 1);
        shown += Utf16ToUtf8(line) + "|";
    }
    while (shown.ends_with("|")) shown.pop_back();
    return shown;
}

class WordWrapTest : public ::testing::Test {
protected:
    WordWrapTest() { std::filesystem::create_directory(dir / "adv"); }

    // Pages text (UTF-8, written with a byte-order mark) as notes.txt with
    // wrap; the page files in order.
    std::vector<std::string> Pages(const std::string& text, TextWrap wrap = TextWrap::Words) {
        std::filesystem::remove_all(dir / "adv");
        std::filesystem::create_directory(dir / "adv");
        WriteFile(dir / "notes.txt", "\xEF\xBB\xBF" + text);
        TextPager pager(dir.Path().string(), reporter);
        pager.SetOptions({wrap});
        pager.PageTextFile(dir / "notes.txt");
        std::vector<std::string> pages;
        for (unsigned n = 1;; ++n) {
            const auto path =
                dir.Path() / "adv" / ((n < 10 ? "notes-0" : "notes-") + std::to_string(n) + ".txt");
            if (!std::filesystem::exists(path)) break;
            pages.push_back(ReadFile(path));
        }
        return pages;
    }
    // The same pages as shown.
    std::vector<std::string> ShownPages(const std::string& text, TextWrap wrap = TextWrap::Words) {
        std::vector<std::string> shown;
        for (const std::string& page : Pages(text, wrap)) shown.push_back(Shown(page));
        return shown;
    }

    TempDir dir;
    RecordingReporter reporter;
};

struct WrapCase {
    const char* name;
    std::string text;
    std::vector<std::string> pages;  // as Shown gives them
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapCaseTest : public WordWrapTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapCaseTest, KeepsWordsWhole) {
    const auto& c = GetParam();
    EXPECT_EQ(ShownPages(c.text), c.pages);
    EXPECT_TRUE(reporter.Problems().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrapCaseTest,
    ::testing::Values(
        WrapCase{"WordThatWouldBeCutStartsTheNextLine", "The best Price in town", {"The best|Price in|town"}},
        WrapCase{"WordThatFitsTheLineExactlyStays", "Hello world", {"Hello world"}},
        WrapCase{"SpaceAtTheStartOfAWrappedLineIsDropped", "Hello world and more", {"Hello world|and more"}},
        WrapCase{"AllSpacesThatWouldOpenALineGo", "abcdefghij    klm", {"abcdefghij|klm"}},
        WrapCase{"BreaksAfterAHyphen", "A well-known fact", {"A well-|known fact"}},
        WrapCase{"BreakAfterAHyphenInTheTenthCell", "abcdefghi-xyz", {"abcdefghi-|xyz"}},
        // "-5" is a number, not the end of a word.
        WrapCase{"LeadingHyphenStaysWithItsWord", "Temperature -5 today", {"Temperature|-5 today"}},
        WrapCase{"BreakInTheLastCellLeavesNoEmptyLine", "abcdefghi ab cd", {"abcdefghi|ab cd"}},
        WrapCase{
            "WordLongerThanALineRunsOn", "An extraordinarily long word", {"An extraord|inarily|long word"}},
        WrapCase{"TextWithoutSpacesIsPagedAsUnwrapped",
                 "一二三四五六七八九十一二三",
                 {"一二三四五六七八九十一|二三"}},
        WrapCase{"IndentAfterALineFeedStays", "First\n  indented", {"First|  indented"}},
        WrapCase{"OwnLineFeedsStay", "ab\n\ncd", {"ab||cd"}},
        WrapCase{"TabsAreSpaces", "abcdefgh\tnext", {"abcdefgh|next"}},
        // The sixth line opens the second page; its word is not cut either.
        WrapCase{"PagesStayFiveLines",
                 "one two three four five six seven eight nine ten eleven twelve",
                 {"one two|three four|five six|seven eight|nine ten", "eleven|twelve"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WordWrapTest, TextWithoutSpacesGivesThePlainPagesByteForByte) {
    std::string text;
    for (int k = 0; k < 300; ++k)
        text += k % 40 == 39 ? "\n" : "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C";  // 你好，
    const auto plain = Pages(text, TextWrap::Cells);
    EXPECT_GT(plain.size(), 10u);
    EXPECT_EQ(Pages(text), plain);
}

TEST_F(WordWrapTest, WithoutTheOptionWordsAreCutAsBefore) {
    EXPECT_EQ(ShownPages("The best Price in town", TextWrap::Cells),
              std::vector<std::string>{"The best Pr|ice in town"});
}

// A letter and a combining mark that have one precomposed character take
// one cell; one that has none keeps both units, and they stay together.
TEST_F(WordWrapTest, CombiningMarksStayWithTheirLetter) {
    EXPECT_EQ(ShownPages("Cafe\xCC\x81 olé"), std::vector<std::string>{"Caf\xC3\xA9 ol\xC3\xA9"});
    const std::string qDot = "q\xCC\x87";  // q and U+0307, no precomposed form
    EXPECT_EQ(ShownPages("abcdefghi " + qDot + "rs"), std::vector<std::string>{"abcdefghi|" + qDot + "rs"});
}

TEST_F(WordWrapTest, EveryCharacterOfTheTextIsKept) {
    // Words of every length, so that breaks fall in every cell: apart from
    // the spaces at the start of wrapped lines and the breaks put in, the
    // pages hold the text in order.
    std::string text;
    for (int k = 0; k < 300; ++k)
        text += std::string(1 + k % 13, static_cast<char>('a' + k % 26)) + (k % 7 ? " " : "-");
    std::string joined;
    for (const std::string& page : Pages(text)) {
        EXPECT_LE(Utf8ToUtf16(page).size(), 55u);
        joined += page;
    }
    auto letters = [](const std::string& s) {
        std::string kept;
        for (char c : s)
            if (c != ' ' && c != '\n') kept += c;
        return kept;
    };
    EXPECT_EQ(letters(joined), letters(text));
}

}  // namespace
}  // namespace panelcast
