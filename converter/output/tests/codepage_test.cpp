#include <gtest/gtest.h>

#include "converter/output/codepage.h"

namespace panelcast {
namespace {

struct DecodeCase {
    std::string bytes;
    std::u16string units;
};

TEST(Utf8DecodeTest, EachBadSequenceBecomesOneReplacement) {
    for (const auto& c : std::vector<DecodeCase>{
             {"abc", u"abc"},
             {"\xC3\xA9", u"\u00E9"},
             {"\xF0\x9F\x98\x80", u"\U0001F600"},
             {"\x80", u"\uFFFD"},                      // lone trail byte
             {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong lead
             {"\xE4\xBD", u"\uFFFD"},                  // cut off at the end
             {"\xE4\xBDz", u"\uFFFDz"},                // cut off before a letter
             {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
             {"\xF5\x80", u"\uFFFD\uFFFD"},            // beyond U+10FFFF
         })
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.units) << c.bytes;
}

TEST(Utf8EncodeTest, PairsJoinAndLoneHalvesAreReplaced) {
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD800), u'a'}), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(Utf16ToUtf8(u"\u00E9\u4F60"), "\xC3\xA9\xE4\xBD\xA0");
}

}  // namespace
}  // namespace panelcast
