#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "converter/output/codepage.h"

namespace panelcast {
namespace {

struct DecodeCase {
    std::string bytes;
    std::u16string units;
    std::size_t invalidBytes;
};

TEST(Utf8DecodeTest, EachBadSequenceBecomesOneReplacement) {
    for (const auto& c : std::vector<DecodeCase>{
             {"abc", u"abc", 0},
             {"\xC3\xA9", u"\u00E9", 0},
             {"\xF0\x9F\x98\x80", u"\U0001F600", 0},
             {"\xEF\xBF\xBD", u"\uFFFD", 0},              // a replacement character itself
             {"\x80", u"\uFFFD", 1},                      // lone trail byte
             {"\xC0\xAF", u"\uFFFD\uFFFD", 2},            // overlong lead
             {"\xE4\xBD", u"\uFFFD", 2},                  // cut off at the end
             {"\xE4\xBDz", u"\uFFFDz", 2},                // cut off before a letter
             {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 3},  // encoded surrogate
             {"\xF5\x80", u"\uFFFD\uFFFD", 2},            // beyond U+10FFFF
         }) {
        std::size_t invalid = 99;
        EXPECT_EQ(Utf8ToUtf16(c.bytes, &invalid), c.units) << c.bytes;
        EXPECT_EQ(invalid, c.invalidBytes) << c.bytes;
    }
}

TEST(CodePageVariableTest, AnUnknownNameIsRefusedAndPassedOver) {
    const char* old = std::getenv(kCodePageVariable);
    const std::string kept = old ? old : "";
    ::setenv("LC_ALL", "C", 1);
    ::setenv(kCodePageVariable, "NO-SUCH-SET", 1);
    EXPECT_EQ(CodePageVariableProblem(),
              "PANELCAST_CODEPAGE: unknown character set \"NO-SUCH-SET\" (iconv -l lists the known ones)");
    EXPECT_EQ(AnsiCharset(), "UTF-8");  // the locale's
    for (const char* known : {"GBK", "cp1252", "utf8", ""}) {
        ::setenv(kCodePageVariable, known, 1);
        EXPECT_EQ(CodePageVariableProblem(), "") << known;
    }
    ::setenv(kCodePageVariable, "GBK", 1);
    std::size_t invalid = 99;
    EXPECT_EQ(AnsiToUtf16("\xC4\xE3\xFF", &invalid), u"\u4F60\uFFFD");
    EXPECT_EQ(invalid, 1u);
    if (old)
        ::setenv(kCodePageVariable, kept.c_str(), 1);
    else
        ::unsetenv(kCodePageVariable);
    ::unsetenv("LC_ALL");
}

TEST(Utf8EncodeTest, PairsJoinAndLoneHalvesAreReplaced) {
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD800), u'a'}),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(Utf16ToUtf8(u"\u00E9\u4F60"), "\xC3\xA9\xE4\xBD\xA0");
}

}  // namespace
}  // namespace panelcast
