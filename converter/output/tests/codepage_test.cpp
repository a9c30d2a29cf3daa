/*
 * Runs byte strings through the UTF-8, UTF-16/32 and ANSI decoders, and UTF-16 text through the
 * UTF-8 encoder, comparing whole results. A decoder returns UTF-16 text and stores through its
 * last argument how many input bytes belonged to no character, so the tests check both. The ANSI
 * test steers the character set with environment variables, which take effect on the next call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "converter/output/codepage.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

// invalidBytes counts source bytes, not replacements: E4 BD cut off at the end gives one U+FFFD
// but counts 2, while C0 AF gives two and counts 2 as well.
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
        // Starts at a value that no case expects, so a decoder that leaves the count unwritten for
        // valid input fails too.
        std::size_t invalid = 99;
        EXPECT_EQ(Utf8ToUtf16(c.bytes, &invalid), c.units) << c.bytes;
        EXPECT_EQ(invalid, c.invalidBytes) << c.bytes;
    }
}

TEST(WideDecodeTest, WhatIsNoCharacterBecomesOneReplacement) {
    using Order = WideCharset::Order;
    struct Case {
        std::string bytes;
        WideCharset charset;
        std::u16string units;
        std::size_t invalidBytes;
    };
    // Lengths are spelled out because a string built from a bare literal would end at its first
    // zero byte. In the first case 3D D8 00 DE reads little-endian as D83D DE00, the surrogate
    // pair of U+1F600.
    for (const auto& c : std::vector<Case>{
             {std::string("a\0=\xD8\0\xDE", 6), {2, Order::Little}, u"a\U0001F600", 0},
             {std::string("\0a\xD8\x3D\0b", 6), {2, Order::Big}, u"a\uFFFDb", 2},  // a high half alone
             {std::string("\0\xDC"
                          "a\0",
                          4),
              {2, Order::Little},
              u"\uFFFDa",
              2},                                                                // a low half alone
             {std::string("a\0b", 3), {2, Order::Little}, u"a\uFFFD", 1},        // cut off at the end
             {std::string("\0\0\x11\0", 4), {4, Order::Little}, u"\uFFFD", 4},   // above U+10FFFF
             {std::string("\0\xD8\0\0", 4), {4, Order::Little}, u"\uFFFD", 4},   // a surrogate
             {std::string("\xFE\xFF\0a", 4), {2, Order::Unmarked}, u"a", 0},     // the mark decides
             {std::string("\0\0\0a", 4), {4, Order::Unmarked}, u"a", 0},         // so do the zeros
             {std::string("\0\0\xFE\xFF\0\0\0a", 8), {4, Order::Big}, u"a", 0},  // a mark of the named order
             {"", {2, Order::Unmarked}, u"", 0},
         }) {
        std::size_t invalid = 99;
        EXPECT_EQ(WideToUtf16(c.bytes, c.charset, &invalid), c.units);
        EXPECT_EQ(invalid, c.invalidBytes);
    }
}

TEST(WideDecodeTest, KnowsTheWideNames) {
    for (const char* wide : {"UTF-16", "utf-16le", "UTF_16BE", "UTF16", "UCS-2", "UTF-32LE", "ucs4be"})
        EXPECT_TRUE(WideCharsetOf(wide).has_value()) << wide;
    for (const char* narrow : {"UTF-8", "GBK", "UTF-7", "UTF-16X", "CP1252", ""})
        EXPECT_FALSE(WideCharsetOf(narrow).has_value()) << narrow;
    EXPECT_EQ(WideCharsetOf("UTF-32BE")->unitBytes, 4u);
    EXPECT_EQ(WideCharsetOf("UTF-32BE")->order, WideCharset::Order::Big);
}

TEST(CodePageVariableTest, AnUnknownNameIsRefusedAndPassedOver) {
    // LC_ALL outranks the other locale variables, so the fallback checked below does not depend on
    // the machine's own locale.
    testing_support::ScopedEnv locale("LC_ALL", "C");
    testing_support::ScopedEnv variable(kCodePageVariable, "NO-SUCH-SET");
    EXPECT_EQ(CodePageVariableProblem(),
              "PANELCAST_CODEPAGE: unknown character set \"NO-SUCH-SET\" (iconv -l lists the known ones)");
#ifndef _WIN32
    EXPECT_EQ(AnsiCharset(), "UTF-8");  // the C locale's (Windows has its ANSI code page instead)
#endif
    // Case and a missing hyphen do not matter, and an empty value counts as no complaint.
    for (const char* known : {"GBK", "cp1252", "utf8", ""}) {
        testing_support::SetEnv(kCodePageVariable, known);
        EXPECT_EQ(CodePageVariableProblem(), "") << known;
    }
    testing_support::SetEnv(kCodePageVariable, "GBK");
    std::size_t invalid = 99;
    // C4 E3 is one GBK character; FF begins none, so it alone is replaced and counted.
    EXPECT_EQ(AnsiToUtf16("\xC4\xE3\xFF", &invalid), u"\u4F60\uFFFD");
    EXPECT_EQ(invalid, 1u);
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
