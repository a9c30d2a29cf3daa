#include <gtest/gtest.h>

#include <ostream>

#include "converter/output/settings.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

struct ProfileCase {
    const char* name;
    const char* contents;  // nullptr: no file at all
    const char* expected;
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class ProfileLookupTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileLookupTest, LooksUpStillTime) {
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    if (GetParam().contents) WriteFile(path, GetParam().contents);
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Behaviours, ProfileLookupTest,
    ::testing::Values(
        ProfileCase{"NoFile", nullptr, "3000"},
        ProfileCase{"Plain", "[IntervalTime]\nStaticGifPlayTime=2500\n", "2500"},
        ProfileCase{"NoSection", "[Other]\nStaticGifPlayTime=2500\n", "3000"},
        ProfileCase{"NoKey", "[IntervalTime]\nDynamicGifLastPicPlayTime=10\n", "3000"},
        ProfileCase{"CaseBlind", "[intervaltime]\nstaticgifplaytime=42\n", "42"},
        ProfileCase{"Trimmed", "  [ IntervalTime ]  \r\n  StaticGifPlayTime  =  77 \r\n", "77"},
        ProfileCase{"DoubleQuotes", "[IntervalTime]\nStaticGifPlayTime=\"12 34\"\n", "12 34"},
        ProfileCase{"SingleQuotes", "[IntervalTime]\nStaticGifPlayTime='5'\n", "5"},
        ProfileCase{"UnmatchedQuote", "[IntervalTime]\nStaticGifPlayTime=\"5\n", "\"5"},
        ProfileCase{"FirstMatchWins", "[IntervalTime]\nStaticGifPlayTime=1\nStaticGifPlayTime=2\n",
                    "1"},
        ProfileCase{"EmptyValue", "[IntervalTime]\nStaticGifPlayTime=\n", ""},
        ProfileCase{"NineCharacters", "[IntervalTime]\nStaticGifPlayTime=12345678901\n",
                    "123456789"},
        ProfileCase{"NotANumber", "[IntervalTime]\nStaticGifPlayTime=soon\n", "soon"},
        ProfileCase{"CommentSkipped", "[IntervalTime]\n;StaticGifPlayTime=1\nStaticGifPlayTime=2\n",
                    "2"},
        ProfileCase{"KeyInLaterSection", "[A]\nStaticGifPlayTime=1\n[IntervalTime]\nx=y\n"
                                         "StaticGifPlayTime=9\n",
                    "9"},
        ProfileCase{"ByteOrderMark", "\xEF\xBB\xBF[IntervalTime]\nStaticGifPlayTime=8\n", "8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileLookupTest, ReadsTheFileAgainAtEveryCall) {
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=100\n");
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000"), "100");
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=200\n");
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000"), "200");
}

}  // namespace
}  // namespace panelcast
