/*
 * Runs the text pager on files made in a temporary folder and compares the pages, the index lines
 * and the reported problems with what is expected. In most tests the fixture writes notes.txt,
 * pages it and reads the pages back from the adv folder until a number is missing. One pager and
 * one reporter serve a whole test, so tests that count the problems of several inputs clear the
 * reporter before each. The character set comes from environment variables, which are set for a
 * scope and take effect at the next paging. Two tests build their own pager, one of them on a
 * writer that records its calls and fails on request.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "converter/output/codepage.h"
#include "converter/output/text_pager.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/recording_writer.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

using testing_support::ReadFile;
using testing_support::RecordingReporter;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

// The UTF-8 byte-order mark. Put before a text, it settles the encoding, so the result does not
// depend on the code page of the machine.
const std::string kBom = "\xEF\xBB\xBF";

// The letters a to z over and over. Letters(55) is the start of Letters(60), so expected pages can
// be cut out with substr, and since 55 is no multiple of 26, a lost or doubled line shows.
std::string Letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

// Writes the mark FF FE and then each unit with its low byte first: U+4F60 becomes 60 4F. Callers
// that need the bytes without the mark take substr(2).
std::string Utf16Le(std::u16string_view units) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

// The same with the high byte first and no mark, so that an ASCII letter starts with its 0 byte: H
// becomes 00 48.
std::string Utf16BeNoMark(std::u16string_view units) {
    std::string bytes;
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u >> 8));
        bytes.push_back(static_cast<char>(u & 0xFF));
    }
    return bytes;
}

// The fixture of most tests here: a temporary folder, a reporter that keeps the problems, and a
// pager that works on the two.
class TextPagerTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so adv does not exist yet when the pager is
    // made. The pager has to look for the folder when it pages a text.
    TextPagerTest() { std::filesystem::create_directory(dir / "adv"); }

    // Pages a file named notes.txt holding bytes; returns the page files in order.
    std::vector<std::string> Page(const std::string& bytes) {
        WriteFile(dir / "notes.txt", bytes);
        pager.PageTextFile(dir / "notes.txt");
        std::vector<std::string> pages;
        // Goes by the files that are there, not by what this call wrote. Pages left over from a
        // longer text paged earlier in the same test would be read too, so such a test has to make
        // adv anew.
        for (unsigned n = 1;; ++n) {
            const auto path = dir.Path() / "adv" / ("notes-" + TwoDigit(n) + ".txt");
            if (!std::filesystem::exists(path)) break;
            // A folder that bears a page's name is passed over without ending the search, so pages
            // behind it would still be found.
            if (std::filesystem::is_directory(path)) continue;
            pages.push_back(ReadFile(path));
        }
        return pages;
    }
    // Pads to two digits at least: 9 gives "09", 100 stays "100".
    static std::string TwoDigit(unsigned n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    // An index that does not exist reads as empty, so a comparison with "" holds for both.
    std::string Index() const {
        const auto path = dir.Path() / "adv" / "advertising.index";
        return std::filesystem::exists(path) ? ReadFile(path) : std::string();
    }
    // The index lines of a text that was paged whole: one line for each page, in order, each shown
    // for 6000.
    static std::string IndexFor(unsigned pages) {
        std::string lines;
        for (unsigned n = 1; n <= pages; ++n) lines += "notes-" + TwoDigit(n) + ".txt,6000\n";
        return lines;
    }

    // The order matters: the pager takes the folder's path and a reference to the reporter, so
    // both are made before it and outlive it.
    TempDir dir;
    RecordingReporter reporter;
    TextPager pager{dir.Path().string(), reporter};
};

struct PagingCase {
    const char* name;
    std::string text;  // UTF-8, written with a byte-order mark
    std::vector<std::string> pages;
};

// gtest finds this overload by the type's namespace and prints the case's name, where it would
// otherwise print the raw bytes of the struct or its strings.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.name; }

class PagingTest : public TextPagerTest, public ::testing::WithParamInterface<PagingCase> {};

// A page has 5 times 11, or 55, cells. Each case is checked twice, by the text of its pages and by
// an index with exactly one line per page.
TEST_P(PagingTest, CutsPagesOfFiveLinesByElevenCells) {
    const auto& c = GetParam();
    EXPECT_EQ(Page(kBom + c.text), c.pages);
    EXPECT_EQ(Index(), IndexFor(static_cast<unsigned>(c.pages.size())));
    // Only warnings: a text that did not decode cleanly is still paged whole.
    for (const auto& problem : reporter.Problems())
        EXPECT_EQ(problem.kind, ProblemKind::Warning) << problem.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, PagingTest,
    ::testing::Values(PagingCase{"LineFeedPadsItsLine", "ab\ncd", {"ab\ncd"}},
                      PagingCase{"CrLfBecomesLf", "ab\r\ncd", {"ab\ncd"}},
                      PagingCase{"CrCrLfKeepsOneCr", "a\r\r\nb", {"a\r\nb"}},
                      PagingCase{"TrailingCrStays", "ab\r", {"ab\r"}},
                      PagingCase{"TabIsFourSpaces", "a\tb", {"a    b"}},
                      PagingCase{"ZeroPaddingEndsTheText", std::string("ab\0\0\0", 5), {"ab"}},
                      PagingCase{"SixtyLetters", Letters(60), {Letters(55), Letters(60).substr(55)}},
                      PagingCase{"ExactlyOnePage", Letters(55), {Letters(55)}},
                      PagingCase{"ExactlyTwoPages", Letters(110), {Letters(55), Letters(110).substr(55)}},
                      PagingCase{"LineFeedInLastCellOfLine", Letters(10) + "\nb", {Letters(10) + "\nb"}},
                      PagingCase{"LineFeedInFirstCellOfLine", Letters(11) + "\nb", {Letters(11) + "\nb"}},
                      PagingCase{"FiveLineFeeds", "\n\n\n\n\nq", {"\n\n\n\n\n", "q"}},
                      PagingCase{"LineFeedPadsToPageEnd", Letters(44) + "\nc", {Letters(44) + "\n", "c"}},
                      PagingCase{"LineFeedEmptiesLastLine", Letters(43) + "\nc", {Letters(43) + "\n", "c"}},
                      PagingCase{"LineFeedInCell55CarriesALine",
                                 Letters(54) + "\n" + Letters(60),
                                 {Letters(54) + "\n", Letters(60).substr(0, 44), Letters(60).substr(44)}},
                      PagingCase{"OutsideBmpTakesTwoCells",
                                 Letters(53) + "\xF0\x9F\x98\x80",
                                 {Letters(53) + "\xF0\x9F\x98\x80"}},
                      // The pair would straddle cells 55 and 56: it opens the next page whole.
                      PagingCase{"SurrogatePairNeverSplit",
                                 Letters(54) + "\xF0\x9F\x98\x80" + "z",
                                 {Letters(54), "\xF0\x9F\x98\x80z"}},
                      PagingCase{"MalformedUtf8", "a\xFF\xC3z", {"a\xEF\xBF\xBD\xEF\xBF\xBDz"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A letter and its combining mark are one character, and take one cell.
INSTANTIATE_TEST_SUITE_P(
    Composed, PagingTest,
    ::testing::Values(
        PagingCase{"DecomposedLetterIsComposed", "Scho\xCC\x88n", {"Sch\xC3\xB6n"}},
        PagingCase{"ComposedLetterTakesOneCell", Letters(54) + "e\xCC\x81z", {Letters(54) + "\xC3\xA9", "z"}},
        PagingCase{"MarkWithoutPrecomposedFormStays", "q\xCC\x87", {"q\xCC\x87"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a UTF-16 mark the tab stays a tab and CR LF stays as it is, unlike the UTF-8 cases above.
// Half a surrogate pair cannot be written as UTF-8 and becomes U+FFFD.
TEST_F(TextPagerTest, Utf16IsPagedAsItStands) {
    EXPECT_EQ(Page(Utf16Le(u"a\tb\r\nc")), (std::vector<std::string>{"a\tb\r\nc"}));
    EXPECT_EQ(Page(Utf16Le(u"x\xD83D")), (std::vector<std::string>{"x\xEF\xBF\xBD"}));
}

TEST_F(TextPagerTest, Utf16TrailingOddByteIsDropped) {
    // Seven bytes: the mark, two units and one byte that makes no unit.
    EXPECT_EQ(Page(Utf16Le(u"ab") + "c"), (std::vector<std::string>{"ab"}));
}

TEST_F(TextPagerTest, LongUtf16TextIsPagedWhole) {
    // Each line feed fills a line and five fill a page: 4096 make 819 full pages and one more for
    // the last.
    EXPECT_EQ(Page(Utf16Le(std::u16string(4096, u'\n'))).size(), 820u);
    // The writer holds adv open, and Windows does not make a folder again
    // while the old one is held.
    PANELCAST_SKIP_ON_WINDOWS("a folder held open cannot be removed and made again");
    // Clears away the 820 pages, which would otherwise be counted along with those of the shorter
    // text.
    std::filesystem::remove_all(dir.Path() / "adv");
    std::filesystem::create_directory(dir.Path() / "adv");
    const auto pages = Page(Utf16Le(std::u16string(5000, u'q')));
    ASSERT_EQ(pages.size(), 91u);  // 90 full pages and 50 units
    EXPECT_EQ(pages.back(), std::string(50, 'q'));
}

TEST_F(TextPagerTest, LongUtf8TextIsPagedWhole) {
    // 1024 tabs grow to 4096 spaces; with the letter that is 4097 units.
    const auto pages = Page(kBom + std::string(1024, '\t') + "x");
    // 4097 cells are 74 full pages, or 4070 cells, and 27 more: 26 spaces and the letter.
    ASSERT_EQ(pages.size(), 75u);
    EXPECT_EQ(pages.back(), std::string(26, ' ') + "x");
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "adv" / "notes-75.txt"));
}

// A text too long is refused whole before any page is written; reading
// stops at the first 0 byte, so zeros cost nothing.
TEST_F(TextPagerTest, TextOverTheLimitsIsRefusedWhole) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The number of letters that fills the permitted pages exactly, so a single letter more needs
    // one page too many.
    const std::size_t pageLimitText = std::size_t{kTextPageLimit} * kPageCells;
    // Both limits are tried in 8-bit text and in UTF-16, where a unit takes two bytes and half the
    // byte limit plus one unit is over it.
    for (const Case& c : {
             Case{"one page too many", Letters(pageLimitText + 1), "would make more than 10000 pages"},
             Case{"one page too many in UTF-16", Utf16Le(std::u16string(pageLimitText + 1, u'q')),
                  "would make more than 10000 pages"},
             Case{"bytes over the limit", std::string(kTextByteLimit + 1, '\n'), "bytes of text"},
             Case{"UTF-16 bytes over the limit", Utf16Le(std::u16string(kTextByteLimit / 2 + 1, u'\n')),
                  "bytes of text"},
         }) {
        reporter.Clear();
        EXPECT_TRUE(Page(c.bytes).empty()) << c.what;
        EXPECT_EQ(Index(), "") << c.what;
        // An ASSERT, because the lines after it read the first problem.
        ASSERT_EQ(reporter.Problems().size(), 1u) << c.what;
        EXPECT_NE(reporter.Problems()[0].message.find(c.message), std::string::npos)
            << c.what << ": " << reporter.Problems()[0].message;
        EXPECT_NE(reporter.Problems()[0].message.find("none of it is written"), std::string::npos);
    }
    // 0 bytes that go on for 64 KiB end the text, however much follows them.
    reporter.Clear();
    // A long run of zeros ends the text, so the bytes after it count neither as text nor towards
    // the limit. A short run with text behind it is refused instead, as the ZeroInsideTheText case
    // shows.
    EXPECT_EQ(Page("ab" + std::string(64 * 1024 + 1, '\0') + std::string(kTextByteLimit, 'x')),
              (std::vector<std::string>{"ab"}));
    EXPECT_TRUE(reporter.Problems().empty());
}

TEST_F(TextPagerTest, SparseFileOfGigabytesIsAnEmptyText) {
    const auto path = dir.Path() / "sparse.txt";
    { std::ofstream touch(path); }
    // Sets the size to 2 GiB without writing data. The cast keeps the shift out of int, which 2 <<
    // 30 would overflow where int has 32 bits.
    std::filesystem::resize_file(path, std::uintmax_t{2} << 30);
    pager.PageTextFile(path.string());
    EXPECT_EQ(reporter.Lines(), std::vector<std::string>{path.string() + ": holds no text"});
    EXPECT_EQ(Index(), "");
}

TEST_F(TextPagerTest, NoRegularFileIsRead) {
    PANELCAST_SKIP_ON_WINDOWS("FIFOs");
    const auto fifo = dir.Path() / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // Reading either would never come to an end: opening a pipe for reading waits for a writer,
    // and /dev/zero has no last byte. The kind of file must be checked before it is read, or this
    // test hangs.
    for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
        reporter.Clear();
        pager.PageTextFile(path);
        ASSERT_EQ(reporter.Problems().size(), 1u) << path;
        EXPECT_NE(reporter.Problems()[0].message.find("not a regular file; it is not read"),
                  std::string::npos)
            << reporter.Problems()[0].message;
    }
    EXPECT_EQ(Index(), "");
}

// The page number grows to three digits without a change to the earlier names, and the index lists
// page 100 after page 99, in the order of the numbers.
TEST_F(TextPagerTest, HundredthPageHasThreeDigits) {
    const auto pages = Page(Letters(100 * 55));
    ASSERT_EQ(pages.size(), 100u);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "adv" / "notes-100.txt"));
    EXPECT_TRUE(Index().ends_with("notes-99.txt,6000\nnotes-100.txt,6000\n"));
}

// A file that gives no page says why, as a failure, and writes nothing.
struct RefusedCase {
    const char* name;
    std::string bytes;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedFileTest : public TextPagerTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFileTest, SaysWhyAndWritesNothing) {
    const auto& c = GetParam();
    // Replaces whatever value the test run was started with, since a named character set would
    // change how these bytes are read.
    ScopedEnv none(kCodePageVariable, "");
    EXPECT_TRUE(Page(c.bytes).empty());
    EXPECT_EQ(Index(), "");
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_EQ(reporter.Problems()[0].file, dir / "notes.txt");
    EXPECT_EQ(reporter.Problems()[0].message, c.message);
    // A failure and not a warning, because the file gives no page at all.
    EXPECT_EQ(reporter.Problems()[0].kind, ProblemKind::Failure);
}

// The byte positions count from 0. In "ab" and a zero it is byte 2, and with the three bytes of
// the mark before it byte 5; the damaged signature has eight bytes, so its first zero is byte 8.
// Zeros at odd positions hint at little-endian UTF-16 and zeros at even ones at big-endian. A
// colour code counts as one control character, so the last case has two. Strings with zeros are
// given their length, or they would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        RefusedCase{"Empty", "", "holds no text"}, RefusedCase{"ByteOrderMarkAlone", kBom, "holds no text"},
        RefusedCase{"Utf16ByteOrderMarkAlone", Utf16Le(u""), "holds no text"},
        RefusedCase{"ZerosAlone", std::string(100, '\0'), "holds no text"},
        RefusedCase{"ZeroInsideTheText", std::string("ab\0cd", 5), "is not a text: a 0 byte at byte 2"},
        // Counted from the file's start, the byte-order mark included.
        RefusedCase{"ZeroAfterTheMark", kBom + std::string("ab\0\0x", 5),
                    "is not a text: a 0 byte at byte 5"},
        RefusedCase{"DamagedPngSignature", std::string("\x89PNX\r\n\x1A\n\0\0\0\x0DIHDR", 16),
                    "is not a text: a 0 byte at byte 8"},
        RefusedCase{"Utf16LittleEndianWithoutMark", Utf16Le(u"Hello, world").substr(2),
                    "is not a text: a 0 byte at byte 1; if it is UTF-16 without a byte-order mark, set "
                    "PANELCAST_CODEPAGE=UTF-16LE"},
        RefusedCase{"Utf16BigEndianWithoutMark", Utf16BeNoMark(u"Hello"),
                    "is not a text: a 0 byte at byte 0; if it is UTF-16 without a byte-order mark, set "
                    "PANELCAST_CODEPAGE=UTF-16BE"},
        RefusedCase{"Video",
                    std::string("\0\0\0\x18"
                                "ftypisom\0\0\0\0",
                                16) +
                        "isomavc1",
                    "is a video (MP4), not a picture or a text"},
        RefusedCase{"Pdf", "%PDF-1.4\n1 0 obj\n", "is a PDF document, not a picture or a text"},
        RefusedCase{"ControlsAlone", kBom + "\x1B[0m\x07",
                    "holds no text: 2 control characters are left out"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextPagerTest, AnsiUsesTheNamedCodePage) {
    {
        // The pager was made before this variable was set, so the name must be looked up at each
        // paging. The blocks end one setting before the next begins.
        ScopedEnv gbk(kCodePageVariable, "GBK");
        EXPECT_EQ(Page("\xC4\xE3\xBA\xC3"), (std::vector<std::string>{"\xE4\xBD\xA0\xE5\xA5\xBD"}));
    }
    {
        ScopedEnv latin(kCodePageVariable, "CP1252");
        // E9 is é and 80 is the euro sign in CP1252; as UTF-8 they take two and three bytes on the
        // page.
        EXPECT_EQ(Page("caf\xE9\x80"), (std::vector<std::string>{"caf\xC3\xA9\xE2\x82\xAC"}));
    }
    {
        // Bytes the code page does not know become U+FFFD, one each.
        ScopedEnv ascii(kCodePageVariable, "ASCII");
        EXPECT_EQ(Page("a\xE9z"), (std::vector<std::string>{"a\xEF\xBF\xBDz"}));
    }
}

// A named character set of 16- or 32-bit units reads the whole file, its 0
// bytes included, and normalises it like any other named code page.
TEST_F(TextPagerTest, WideCodePageReadsTheWholeFile) {
    struct Case {
        const char* codePage;
        std::string bytes;
        std::string page;
    };
    // UTF-16 without its mark. Read under a named character set, its tab becomes four spaces and
    // its CR LF a line feed, which does not happen to UTF-16 that is recognised by its mark.
    const std::string le = Utf16Le(u"Hi\tyou\r\n\u4F60").substr(2);
    // The name may be spelled in lower case and without the hyphen. Plain "UTF-16" takes the byte
    // order from the mark, which does not reach the page, or else from where the zeros lie. FF FE
    // 00 00 also begins like the UTF-16 mark, but the named UTF-32 decides. In UTF-32LE the bytes
    // 00 F6 01 00 are U+1F600.
    for (const Case& c : {
             Case{"UTF-16LE", le, "Hi    you\n\xE4\xBD\xA0"},
             Case{"utf16le", le, "Hi    you\n\xE4\xBD\xA0"},
             Case{"UTF-16", le, "Hi    you\n\xE4\xBD\xA0"},  // the order its zeros show
             Case{"UTF-16BE", Utf16BeNoMark(u"Hi"), "Hi"},
             Case{"UTF-16", Utf16BeNoMark(u"\uFEFFHi"), "Hi"},
             Case{"UTF-32LE", std::string("H\0\0\0\0\xF6\x01\0", 8), "H\xF0\x9F\x98\x80"},
             Case{"UTF-32", std::string("\xFF\xFE\0\0H\0\0\0i\0\0\0", 12), "Hi"},
             Case{"UCS-2BE", std::string("\0a\0b", 4), "ab"},
         }) {
        ScopedEnv codePage(kCodePageVariable, c.codePage);
        reporter.Clear();
        EXPECT_EQ(Page(c.bytes), std::vector<std::string>{c.page}) << c.codePage;
        EXPECT_TRUE(reporter.Problems().empty()) << c.codePage;
    }
}

TEST_F(TextPagerTest, AnsiInPlainLocaleIsUtf8) {
    PANELCAST_SKIP_ON_WINDOWS("its ANSI code page is a setting of its own, not the locale's");
    // Both settings are needed: a named code page would come before the locale, and the locale of
    // the machine could name another character set.
    ScopedEnv none(kCodePageVariable, "");
    ScopedEnv locale("LC_ALL", "C");
    EXPECT_EQ(AnsiCharset(), "UTF-8");
    EXPECT_EQ(Page("\xE4\xBD\xA0"), (std::vector<std::string>{"\xE4\xBD\xA0"}));
}

struct DetectCase {
    // The whole content of the file, often shorter than a mark.
    std::string head;
    TextEncoding kind;
};

// A mark counts only when it is complete: EF BB or a single FE falls back to Ansi, as an empty
// file does. A third byte after FE FF changes nothing. A file that does not exist has a value of
// its own and is not mistaken for an empty one.
TEST_F(TextPagerTest, DetectsEncodingByByteOrderMark) {
    for (const auto& c : std::vector<DetectCase>{{"\xFF\xFE", TextEncoding::Utf16Le},
                                                 {"\xFF\x00", TextEncoding::Ansi},
                                                 {"\xEF\xBB\xBF", TextEncoding::Utf8},
                                                 {"\xEF\xBB", TextEncoding::Ansi},
                                                 {"\xFE\xFF", TextEncoding::Utf16Be},
                                                 {"\xFE\xFFz", TextEncoding::Utf16Be},
                                                 {"\xFE\xFE", TextEncoding::Ansi},
                                                 {"\xFE", TextEncoding::Ansi},
                                                 {"", TextEncoding::Ansi}}) {
        WriteFile(dir / "t.txt", c.head);
        EXPECT_EQ(TextPager::DetectTextEncoding(dir / "t.txt"), c.kind);
    }
    EXPECT_EQ(TextPager::DetectTextEncoding(dir / "missing.txt"), TextEncoding::Missing);
}

TEST_F(TextPagerTest, MissingFileOrFolderIsReported) {
    // A folder whose name looks like a text file gets the same message as a file that is not
    // there.
    std::filesystem::create_directory(dir / "folder.txt");
    for (const std::string& path : {dir / "missing.txt", dir / "folder.txt"}) {
        reporter.Clear();
        pager.PageTextFile(path);
        ASSERT_EQ(reporter.Problems().size(), 1u);
        EXPECT_EQ(reporter.Problems()[0].message, "Cant find file!");
        EXPECT_EQ(reporter.Problems()[0].file, path);
    }
    // Not even an index is begun for a source that cannot be read.
    EXPECT_EQ(testing_support::FileNames(dir.Path() / "adv").size(), 0u);
}

TEST_F(TextPagerTest, TextGoesInWholeOrNotAtAll) {
    // Another text before it stays as it was.
    WriteFile(dir / "other.txt", "kept");
    pager.PageTextFile(dir / "other.txt");
    // A folder in the way of page 2 leaves the whole text out, with one line.
    std::filesystem::create_directory(dir.Path() / "adv" / "notes-02.txt");
    // 150 letters need three pages. The first is written, the second meets the folder, and the
    // third is not reached.
    Page(kBom + Letters(150));
    EXPECT_EQ(Index(), "other-01.txt,6000\n");
    // notes-01.txt has been removed again. The notes-02.txt in the list is the folder put in the
    // way, which the clean-up must not touch.
    EXPECT_EQ(testing_support::FileNames(dir.Path() / "adv"),
              (std::vector<std::string>{"advertising.index", "notes-02.txt", "other-01.txt"}));
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_EQ(reporter.Problems()[0].file, dir / "notes.txt");
    const std::string message = reporter.Problems()[0].message;
    EXPECT_TRUE(message.starts_with("is left out: " + (dir.Path() / "adv" / "notes-02.txt").string() +
                                    ": cannot create the file"))
        << message;
    EXPECT_TRUE(message.ends_with("; the page written before is removed again")) << message;
}

TEST_F(TextPagerTest, PageWhoseLineCannotBeAppendedIsRemovedAgain) {
    // A folder in the place of the index: page files can be written, but no line can be added.
    std::filesystem::create_directory(dir.Path() / "adv" / "advertising.index");
    Page(kBom + Letters(60));
    // The one name left is that folder. A page without its index line would never be shown, so it
    // may not stay behind.
    EXPECT_TRUE(testing_support::FileNames(dir.Path() / "adv") ==
                std::vector<std::string>{"advertising.index"});
    ASSERT_EQ(reporter.Count(), 1u);
    EXPECT_NE(reporter.Problems()[0].message.find("advertising.index: cannot"), std::string::npos)
        << reporter.Problems()[0].message;
}

// The writer's calls for a text whose third page fails: the item is begun
// once and dropped once, and nothing is written after the failure.
TEST(TextItemTest, FailingPageDropsTheWholeText) {
    TempDir dir;
    // 220 letters make four pages, so one page would still follow the one that fails.
    WriteFile(dir / "notes.txt", Letters(55 * 4));
    testing_support::RecordingWriter writer;
    // The calls are counted from 0: begin is call 0 and the third page file is call 5.
    writer.failFrom = 5;  // begin, file 1, line 1, file 2, line 2, then file 3 fails
    RecordingReporter reporter;
    TextPager(dir.Path().string(), reporter, &writer).PageTextFile(dir / "notes.txt");
    // A page's file comes before its index line, so that the index never names a file that is not
    // there yet. The failed call is recorded too; the drop follows it directly, without a third
    // line or a fourth page.
    EXPECT_EQ(writer.Calls(),
              (std::vector<std::string>{"begin", "file notes-01.txt 55", "line notes-01.txt,6000\n",
                                        "file notes-02.txt 55", "line notes-02.txt,6000\n",
                                        "file notes-03.txt 55", "drop"}));
    EXPECT_EQ(reporter.Lines(),
              std::vector<std::string>{(dir / "notes.txt") +
                                       ": is left out: /package/notes-03.txt: cannot write the file whole: "
                                       "recorded failure; the 2 pages written before are removed again"});
}

TEST(TextItemTest, NameTheIndexCannotCarryIsRefusedBeforeReading) {
    TempDir dir;
    std::filesystem::create_directory(dir / "adv");
    // The comma separates name and time in an index line, so "x,3000-01.txt,6000" would be read as
    // a file named x.
    WriteFile(dir / "x,3000.txt", "hello");
    RecordingReporter reporter;
    TextPager(dir.Path().string(), reporter).PageTextFile(dir / "x,3000.txt");
    EXPECT_EQ(testing_support::FileNames(dir.Path() / "adv"), std::vector<std::string>{});
    ASSERT_EQ(reporter.Count(), 1u);
    // The problem names the page that would have been made, not the source file, because it is the
    // page's name that the index cannot carry.
    EXPECT_EQ(reporter.Lines(),
              std::vector<std::string>{
                  (dir / testing_support::Native("adv/x,3000-01.txt")) +
                  ": cannot create the file: its name holds a line feed, a carriage return, a "
                  "comma or a separator, which the index cannot carry; the text is not converted"});
}

TEST_F(TextPagerTest, MissingOutputFolderIsReported) {
    // This succeeds because adv is still empty; remove does not delete a folder with files in it.
    std::filesystem::remove(dir.Path() / "adv");
    Page(kBom + "hello");
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_NE(reporter.Problems()[0].message.find("cannot create"), std::string::npos);
}

// A text whose bytes do not all fit the character set it is read in, or that looks like another
// one, with the warning expected for it.
struct UndecodedCase {
    const char* name;
    std::string bytes;
    const char* codePage;  // PANELCAST_CODEPAGE; the locale is C
    std::string warning;   // empty: none
};

void PrintTo(const UndecodedCase& c, std::ostream* os) { *os << c.name; }

class UndecodedTextTest : public TextPagerTest, public ::testing::WithParamInterface<UndecodedCase> {};

TEST_P(UndecodedTextTest, IsSaidOncePerFileAndStillPaged) {
    const auto& c = GetParam();
    // Without a named code page the result rests on the locale, which does not decide it on
    // Windows.
    if (!c.codePage || !*c.codePage)
        PANELCAST_SKIP_ON_WINDOWS("its ANSI code page is a setting of its own, not the locale's");
    ScopedEnv codePage(kCodePageVariable, c.codePage);
    // Fixes the character set for the cases that name none: in the C locale such a text is read as
    // UTF-8.
    ScopedEnv locale("LC_ALL", "C");
    const auto pages = Page(c.bytes);
    // Undecoded bytes cost no text: the file gives its page and the problem stays a warning.
    EXPECT_EQ(pages.size(), 1u);
    if (c.warning.empty()) {
        EXPECT_TRUE(reporter.Problems().empty());
        return;
    }
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_EQ(reporter.Problems()[0].file, dir / "notes.txt");
    EXPECT_EQ(reporter.Problems()[0].message, c.warning);
    EXPECT_EQ(reporter.Problems()[0].kind, ProblemKind::Warning);
}

// Bytes are counted, not places or runs, so the GBK text read as UTF-8 has 4. In UTF-16 the halves
// without a partner count, and the complete pair after them does not. "café" in UTF-8 is valid GBK
// by chance, and of the three bytes of the next character the last is left without a second one,
// hence 1 byte. Plain ASCII reads the same in both and gives no hint of UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Texts, UndecodedTextTest,
    ::testing::Values(
        UndecodedCase{"GbkReadAsUtf8", "\xC4\xE3\xBA\xC3 ok", "",
                      "4 bytes are not valid UTF-8; set PANELCAST_CODEPAGE to the file's character "
                      "set, for example GBK"},
        UndecodedCase{"OneByteInManyPlaces", Letters(20) + "\xFF" + Letters(20), "",
                      "1 byte is not valid UTF-8; set PANELCAST_CODEPAGE to the file's character "
                      "set, for example GBK"},
        // The character set the user named is not second-guessed.
        UndecodedCase{"NamedCodePage", "a\xFF\xFFz", "GBK",
                      "2 bytes are not valid GBK: the file is not in GBK, which PANELCAST_CODEPAGE names; "
                      "they show as U+FFFD"},
        UndecodedCase{"NamedWideCodePage", std::string("a\0\xFF", 3), "UTF-16LE",
                      "1 byte is not valid UTF-16LE: the file is not in UTF-16LE, which PANELCAST_CODEPAGE "
                      "names; they show as U+FFFD"},
        UndecodedCase{"Utf8WithByteOrderMark", kBom + "a\xFF\xC3z", "",
                      "2 bytes are not valid UTF-8 (the file starts with the UTF-8 byte-order "
                      "mark); they show as U+FFFD"},
        UndecodedCase{"LoneSurrogatesInUtf16", Utf16Le(u"x\xD83Dy\xDC00\U0001F600"), "",
                      "2 16-bit units are halves of a surrogate pair without the other half; "
                      "they show as U+FFFD"},
        // A replacement character that the text itself holds is no fault.
        UndecodedCase{"ReplacementCharacterItself", kBom + "a\xEF\xBF\xBDz", "", ""},
        UndecodedCase{"CleanGbk", "\xC4\xE3\xBA\xC3", "GBK", ""},
        // UTF-8 without a byte-order mark (as Notepad saves) is read in the
        // code page all the same, and the file is told so; in GBK too, the
        // code page the hint for undecoded bytes would name.
        UndecodedCase{"Utf8WithoutMarkInCp1252", "caf\xC3\xA9", "CP1252",
                      "looks like UTF-8 without a byte-order mark; set PANELCAST_CODEPAGE=UTF-8"},
        UndecodedCase{"Utf8WithoutMarkInGbk", "caf\xC3\xA9 \xE4\xBD\xA0", "GBK",
                      "1 byte is not valid GBK and shows as U+FFFD; it looks like UTF-8 without a "
                      "byte-order mark; set PANELCAST_CODEPAGE=UTF-8"},
        // 0x81 is no character of code page 1252 (on Windows its table gave a
        // C1 control): U+FFFD, counted in the same line.
        UndecodedCase{"Utf8WithoutMarkAndAHoleOfCp1252", "a\xC2\x81z", "CP1252",
                      "1 byte is not valid CP1252 and shows as U+FFFD; it looks like UTF-8 without a "
                      "byte-order mark; set PANELCAST_CODEPAGE=UTF-8"},
        UndecodedCase{"AsciiInCp1252", "plain", "CP1252", ""},
        UndecodedCase{"Utf8NamedAsUtf8", "caf\xC3\xA9", "UTF-8", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Colour codes and other controls are left out of the pages, with one
// warning for the file; tab, CR and LF are treated as before.
TEST_F(TextPagerTest, ControlCharactersAreLeftOutWithOneWarning) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string page;
        const char* warning;  // empty: none
    };
    for (const Case& c : {
             // A colour code is left out from its escape to its final letter and counts once: four
             // codes and a bell make 5. In the UTF-16 case the zero between the line feed and "z"
             // counts as a control character, while the two at the end just end the text; the
             // length 13 keeps them in the string. "b" is a literal of its own because \x0Cb would
             // be read as one escape.
             Case{"fortune", "\x1B[32mQ:\x1B[0m Why?\r\n\x1B[1;34mA:\x1B[0m\tBecause.\x07\n%\n",
                  "Q: Why?\nA:    Because.\n%\n", "5 control characters are left out"},
             Case{"one", kBom + "a\x0C" + "b", "ab", "1 control character is left out"},
             Case{"UTF-16", Utf16Le(std::u16string(u"\x1B[7mx\ty\r\n\0z\0\0", 13)), "x\ty\r\nz",
                  "2 control characters are left out"},
             Case{"none", "a\tb\rc\r\nd", "a    b\rc\nd", ""},
         }) {
        // The problems of the case before would otherwise be counted with this one.
        reporter.Clear();
        EXPECT_EQ(Page(c.bytes), std::vector<std::string>{c.page}) << c.what;
        if (!*c.warning) {
            EXPECT_TRUE(reporter.Problems().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(reporter.Problems().size(), 1u) << c.what;
        EXPECT_EQ(reporter.Problems()[0].message, c.warning) << c.what;
        EXPECT_EQ(reporter.Problems()[0].kind, ProblemKind::Warning) << c.what;
    }
}

TEST_F(TextPagerTest, Utf16BigEndianIsPagedAsLittleEndian) {
    // The mark FE FF is followed by each unit with its high byte first, built here because the
    // helper above leaves the mark out.
    std::string big = "\xFE\xFF";
    for (char16_t u : std::u16string(u"a\tb\r\nc\u4F60\U0001F600")) {
        big.push_back(static_cast<char>(u >> 8));
        big.push_back(static_cast<char>(u & 0xFF));
    }
    const auto expected = Page(Utf16Le(u"a\tb\r\nc\u4F60\U0001F600"));
    // Makes sure there is a page to compare with, since two empty results would also be equal.
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(Page(big), expected);
    EXPECT_EQ(Page(big + "z"), expected);  // a trailing odd byte is dropped there too
    // The odd byte at the end is dropped without a warning, and the complete surrogate pair gives
    // none either.
    EXPECT_TRUE(reporter.Problems().empty());
}

}  // namespace
}  // namespace panelcast
