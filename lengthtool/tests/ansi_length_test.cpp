/*
 * Checks how many bytes a text takes in a given charset, the wording of the result and error
 * lines, and how the environment selects the charset. A table of cases feeds one parameterized
 * test that calls ByteLengthIn with an explicit charset. The tests of AnsiCharset and
 * AnsiByteLength depend on process-wide environment variables instead, so they change them through
 * a fixture that puts the old values back after each test.
 */
#include "lengthtool/ansi_length.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tallybox {
namespace {

// The name becomes the suffix of the generated test's name, so it must be unique in the table and
// hold only letters, digits and underscores.
struct LengthCase {
    const char* name;
    const char* charset;
    std::wstring text;
    std::size_t bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class ByteLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(ByteLengthTest, CountsBytesOfTheCharset)
{
    const LengthCase& c = GetParam();
    // Empty text holds no character that could fail to convert, so a missing length here points to
    // the charset itself.
    if (std::string_view(c.charset) == "ISO-2022-JP" && !ByteLengthIn(L"", c.charset))
        PANELCAST_SKIP_ON_WINDOWS("no ISO-2022-JP code page (50220) on this system; Wine has none");
    EXPECT_EQ(ByteLengthIn(c.text, c.charset), std::optional<std::size_t>(c.bytes));
}

// The expected sizes can be added up by hand: the tags in CjkGbk give 7 bytes and its two
// characters 2 each, so 11, while UTF-8 takes 3 each, so 13. StatefulSetEndsInAscii is 3 + 4 + 3 =
// 10, as the escape sequences count too.
INSTANTIATE_TEST_SUITE_P(
    Table, ByteLengthTest,
    testing::Values(LengthCase{"EmptyUtf8", "UTF-8", L"", 0}, LengthCase{"EmptyGbk", "GBK", L"", 0},
                    LengthCase{"AsciiUtf8", "UTF-8", L"abc", 3},
                    LengthCase{"AsciiGbk", "GBK", L"<a>abc</a>", 10},
                    LengthCase{"CjkUtf8", "UTF-8", L"<b>\u4e2d\u6587</b>", 13},
                    LengthCase{"CjkGbk", "GBK", L"<b>\u4e2d\u6587</b>", 11},
                    LengthCase{"EmojiUtf8", "UTF-8", L"a\U0001F600b", 6},
                    // Characters the set lacks count as the one byte of '?'.
                    LengthCase{"EmojiGbk", "GBK", L"a\U0001F600b", 3},
                    LengthCase{"CjkInLatin1", "ISO-8859-1", L"\u4e2d\u6587\u00e9", 3},
                    LengthCase{"LatinInCp1252", "CP1252", L"caf\u00e9", 4},
                    LengthCase{"EuroInWindows1252", "WINDOWS-1252", L"\u20ac\u4e2d", 2},
                    LengthCase{"ThaiInGbk", "GBK", L"\u0e01\u0e02\u4e2d", 4},
                    // A lone surrogate is no character at all; it is replaced as well.
                    LengthCase{"LoneSurrogateUtf8", "UTF-8",
                               std::wstring(L"a") + wchar_t(0xD800) + L"b", 3},
                    // Line breaks count as the text holds them.
                    LengthCase{"LineFeeds", "UTF-8", L"a\nb\n", 4},
                    LengthCase{"CrLf", "UTF-8", L"a\r\nb", 4},
                    LengthCase{"LineFeedGbk", "GBK", L"\u4e2d\n\u6587", 5},
                    // ESC $ B, two double-byte characters, ESC ( B back to ASCII at the end.
                    LengthCase{"StatefulSetEndsInAscii", "ISO-2022-JP", L"\u65e5\u672c", 10},
                    // ESC $ B, one double-byte character, ESC ( B, then the replacement.
                    LengthCase{"StatefulSetReplacement", "ISO-2022-JP", L"\u65e5\U0001F600", 9},
                    // Longer than one conversion buffer.
                    LengthCase{"LongText", "GBK", std::wstring(5000, L'\u4e2d') + L"x", 10001}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(ByteLengthIn, UnknownCharsetGivesNoLength)
{
    // An unknown charset must give no value rather than 0, which is the valid length of an empty
    // text.
    EXPECT_EQ(ByteLengthIn(L"abc", "NO-SUCH-CHARSET"), std::nullopt);
    EXPECT_EQ(UnknownCharsetLine("NO-SUCH-CHARSET"),
              "TALLYBOX_CODEPAGE: unknown charset \"NO-SUCH-CHARSET\"");
}

TEST(LengthLine, FormatsTheResult)
{
    EXPECT_EQ(LengthLine(0), "The length of xml body is: 0");
    EXPECT_EQ(LengthLine(12345), "The length of xml body is: 12345");
}

// Sets environment variables for one test and restores them afterwards.
class EnvironmentTest : public testing::Test {
protected:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied into a string before SetEnv runs, because changing the
        // environment may invalidate the pointer from getenv.
        saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        testing_support::SetEnv(name, value);
    }
    void TearDown() override
    {
        // Undone newest first, because a test may set one variable several times: the entry saved
        // first holds the value from before the test and must be written last.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            testing_support::SetEnv(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
        }
    }
    // One entry for each Set call, in call order; nullopt records that the variable did not exist.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(EnvironmentTest, PlainAsciiLocaleMeansUtf8)
{
    PANELCAST_SKIP_ON_WINDOWS("the ANSI code page is the system's, not the locale variables'");
    // Cleared first, since a charset named by this variable would hide what the locale selects.
    Set(kCodePageVariable, nullptr);
    for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
        // LC_ALL overrides the other locale variables, so the machine's own settings do not affect
        // the result.
        Set("LC_ALL", locale);
        EXPECT_EQ(AnsiCharset(), "UTF-8") << locale;
        EXPECT_EQ(AnsiByteLength(L"\u4e2d"), std::optional<std::size_t>(3)) << locale;
    }
}

TEST_F(EnvironmentTest, LocaleThatIsNotInstalledMeansUtf8)
{
    PANELCAST_SKIP_ON_WINDOWS("the ANSI code page is the system's, not the locale variables'");
    Set(kCodePageVariable, nullptr);
    Set("LC_ALL", "xx_NO.SUCH-LOCALE");
    EXPECT_EQ(AnsiCharset(), "UTF-8");
}

TEST_F(EnvironmentTest, VariableNamesTheCharset)
{
    Set("LC_ALL", "C.UTF-8");
    Set(kCodePageVariable, "GBK");
    EXPECT_EQ(AnsiCharset(), "GBK");
    EXPECT_EQ(AnsiByteLength(L"\u4e2d\u6587abc"), std::optional<std::size_t>(7));

    Set(kCodePageVariable, nullptr);
    // The default depends on the system, so it is recorded and compared with instead of a fixed
    // name.
    const std::string unset = AnsiCharset();
    EXPECT_TRUE(AnsiByteLength(L"abc").has_value()) << unset;
    Set(kCodePageVariable, "");  // empty is the same as unset
    EXPECT_EQ(AnsiCharset(), unset);

    // A wrong name is not replaced by the default charset; the caller gets no length.
    Set(kCodePageVariable, "NO-SUCH-CHARSET");
    EXPECT_EQ(AnsiByteLength(L"abc"), std::nullopt);
}

}  // namespace
}  // namespace tallybox
