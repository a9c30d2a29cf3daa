#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include <sys/stat.h>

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
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000"), GetParam().expected);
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
        ProfileCase{"FirstMatchWins", "[IntervalTime]\nStaticGifPlayTime=1\nStaticGifPlayTime=2\n", "1"},
        ProfileCase{"EmptyValue", "[IntervalTime]\nStaticGifPlayTime=\n", ""},
        ProfileCase{"NineCharacters", "[IntervalTime]\nStaticGifPlayTime=12345678901\n", "123456789"},
        ProfileCase{"NotANumber", "[IntervalTime]\nStaticGifPlayTime=soon\n", "soon"},
        ProfileCase{"CommentSkipped", "[IntervalTime]\n;StaticGifPlayTime=1\nStaticGifPlayTime=2\n", "2"},
        ProfileCase{"KeyInLaterSection",
                    "[A]\nStaticGifPlayTime=1\n[IntervalTime]\nx=y\n"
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

// A missing file is remembered as missing only while its folder stays as it
// was: the file appearing, or coming back after it was removed, counts from
// the next lookup on. The folder is left to settle first, so that the
// lookup does remember.
TEST(ProfileLookupTest, SeesAMissingFileAppearAtTheNextCall) {
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    SettingsFile settings(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(settings.Read("IntervalTime", "StaticGifPlayTime", "3000"), "3000");
        EXPECT_EQ(settings.Read("IntervalTime", "StaticGifPlayTime", "3000"), "3000");
        WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=" + std::to_string(100 + round) + "\n");
        EXPECT_EQ(settings.Read("IntervalTime", "StaticGifPlayTime", "3000"), std::to_string(100 + round));
        std::remove(path.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

}  // namespace
}  // namespace panelcast

namespace panelcast {
namespace {

// The lookup reads a bounded start of the file and nothing that is not a
// regular file; what it leaves out it says.
TEST(ProfileLookupTest, ReadsOnlyTheStartOfARegularFile) {
    PANELCAST_SKIP_ON_WINDOWS("FIFOs and symbolic links");
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    std::string problem;
    const std::string padding(kProfileReadLimit, ';');
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=1\n" + padding + "\nDynamicGifLastPicPlayTime=2\n");
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000", 9, &problem), "1");
    EXPECT_NE(problem.find("only that much of it is read"), std::string::npos) << problem;
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "DynamicGifLastPicPlayTime", "1500", 9, &problem),
              "1500");

    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=1\n");
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000", 9, &problem), "1");
    EXPECT_EQ(problem, "");

    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000", 9, &problem), "3000");
    EXPECT_NE(problem.find("is a FIFO, not a regular file"), std::string::npos) << problem;

    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000", 9, &problem), "3000");
    EXPECT_NE(problem.find("is a character device"), std::string::npos) << problem;
}

}  // namespace
}  // namespace panelcast
