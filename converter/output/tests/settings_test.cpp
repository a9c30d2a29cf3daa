#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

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

// The file as a text editor saves it in another form: "[IntervalTime]",
// CR LF, "StaticGifPlayTime=2500", CR LF.
std::string Utf16(std::string_view text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : text) {
        const char pair[2] = {little ? c : '\0', little ? '\0' : c};
        bytes.append(pair, 2);
    }
    return bytes;
}
const std::string kNotepadText = "[IntervalTime]\r\nStaticGifPlayTime=2500\r\n";

struct EncodedCase {
    const char* name;
    std::string contents;
    const char* expected;
    bool warned;  // that it holds no [IntervalTime] line that can be read
};

void PrintTo(const EncodedCase& c, std::ostream* os) { *os << c.name; }

class EncodedSettingsTest : public ::testing::TestWithParam<EncodedCase> {};

// A settings file saved as UTF-16 with a byte-order mark is read; one that
// holds no [IntervalTime] line the lookup can read gets the defaults and a
// warning saying so, told once.
TEST_P(EncodedSettingsTest, ReadsOrSaysWhyNot) {
    const EncodedCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    WriteFile(path, c.contents);
    SettingsFile settings(path);
    std::string problem;
    EXPECT_EQ(settings.ReadDisplayTime("IntervalTime", "StaticGifPlayTime", "3000", &problem), c.expected);
    if (!c.warned) {
        EXPECT_EQ(problem, "");
        return;
    }
    EXPECT_EQ(problem,
              "holds no [IntervalTime] line that can be read (a settings file is read as UTF-8, or as UTF-16 "
              "with a byte-order mark); the default display times are used");
    std::string again;
    settings.ReadDisplayTime("IntervalTime", "DynamicGifLastPicPlayTime", "1500", &again);
    EXPECT_EQ(again, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, EncodedSettingsTest,
    ::testing::Values(
        EncodedCase{"Utf8", kNotepadText, "2500", false},
        EncodedCase{"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + kNotepadText, "2500", false},
        EncodedCase{"Utf16LittleEndianAsNotepadSavesIt", Utf16(kNotepadText, true), "2500", false},
        EncodedCase{"Utf16BigEndian", Utf16(kNotepadText, false), "2500", false},
        EncodedCase{"Utf16WithoutByteOrderMark", Utf16(kNotepadText, true).substr(2), "3000", true},
        EncodedCase{"Utf32", std::string("\xFF\xFE\0\0[\0\0\0I\0\0\0]\0\0\0", 16), "3000", true},
        EncodedCase{"MisspelledSection", "[IntervalTimes]\nStaticGifPlayTime=1\n", "3000", true},
        EncodedCase{"KeysWithoutTheSection", "StaticGifPlayTime=1\n", "3000", true},
        EncodedCase{"Empty", "", "3000", true},
        // The section alone is enough: its keys may be left to their defaults.
        EncodedCase{"SectionWithoutKeys", "[IntervalTime]\n", "3000", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileLookupTest, ReadsTheFileAgainAtEveryCall) {
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=100\n");
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000"), "100");
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=200\n");
    EXPECT_EQ(ReadProfileString(path, "IntervalTime", "StaticGifPlayTime", "3000"), "200");
}

// A run sees one settings file for all its lines: the file appearing,
// changing or going counts from the next run on.
TEST(SettingsFileTest, ARunSeesOneFileAndTheNextRunItsEdit) {
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    SettingsFile settings(path);
    const auto read = [&] { return settings.Read("IntervalTime", "StaticGifPlayTime", "3000"); };
    EXPECT_EQ(read(), "3000");
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=100\n");
    EXPECT_EQ(read(), "3000") << "appeared during the run";
    settings.NewRun();
    EXPECT_EQ(read(), "100");
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=200\n");
    EXPECT_EQ(read(), "100") << "edited during the run";
    settings.NewRun();
    EXPECT_EQ(read(), "200");
    std::remove(path.c_str());
    EXPECT_EQ(read(), "200") << "removed during the run";
    settings.NewRun();
    EXPECT_EQ(read(), "3000");
}

}  // namespace
}  // namespace panelcast

namespace panelcast {
namespace {

struct DisplayTimeCase {
    const char* name;
    std::string value;
    const char* expected;
    const char* problem;  // a part of the problem told; empty: none
};

void PrintTo(const DisplayTimeCase& c, std::ostream* os) { *os << c.name; }

class DisplayTimeTest : public ::testing::TestWithParam<DisplayTimeCase> {};

// A value the index line cannot carry is no display time: the default, and
// the problem says why.
TEST_P(DisplayTimeTest, TakesOnlyWhatTheIndexLineCanCarry) {
    const DisplayTimeCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=" + c.value + "\n");
    SettingsFile settings(path);
    std::string problem;
    EXPECT_EQ(settings.ReadDisplayTime("IntervalTime", "StaticGifPlayTime", "3000", &problem), c.expected);
    if (*c.problem)
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    else
        EXPECT_EQ(problem, "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, DisplayTimeTest,
    ::testing::Values(DisplayTimeCase{"Number", "2500", "2500", ""},
                      DisplayTimeCase{"NotANumberStillCopied", "soon", "soon", ""},
                      DisplayTimeCase{"Empty", "", "", ""},
                      DisplayTimeCase{"CarriageReturn", "1\r2", "3000",
                                      "StaticGifPlayTime=\"1\\r2\" holds a carriage return"},
                      DisplayTimeCase{"Comma", "1,2", "3000", "holds a comma"},
                      DisplayTimeCase{"Nul",
                                      std::string("1\0"
                                                  "2",
                                                  3),
                                      "3000", "holds a NUL"},
                      // Only the nine characters used count.
                      DisplayTimeCase{"CommaPastTheNinth", "123456789,0", "123456789", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes this process has read so far, as Linux counts them.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// A run reads the file once, whatever the clock says, and tells its problem
// once; a later run reads it again, and tells the problem again only when
// the file is another.
TEST(SettingsFileTest, ReadsTheFileOnceARunAndTellsItsProblemOnce) {
    TempDir dir;
    const std::string path = dir / "advTimeSetting.ini";
    const std::string padding(kProfileReadLimit, ';');
    WriteFile(path, "[IntervalTime]\nStaticGifPlayTime=1\n" + padding);
    SettingsFile settings(path);
    std::string problem;
    EXPECT_EQ(settings.ReadDisplayTime("IntervalTime", "StaticGifPlayTime", "3000", &problem), "1");
    EXPECT_NE(problem.find("only that much of it is read"), std::string::npos) << problem;
    // Written just now, so a look at its times could not tell a change
    // within the same tick: the run does not look again all the same.
    const std::uint64_t before = BytesRead();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(settings.ReadDisplayTime("IntervalTime", "StaticGifPlayTime", "3000", &problem), "1");
        EXPECT_EQ(problem, "");
    }
    if (before > 0) {
        EXPECT_LT(BytesRead() - before, kProfileReadLimit) << "the file was read again";
    }
    settings.NewRun();
    EXPECT_EQ(settings.ReadDisplayTime("IntervalTime", "StaticGifPlayTime", "3000", &problem), "1");
    EXPECT_EQ(problem, "") << "the same file: told already";

    // Rewritten in place, one byte, its modification time put back.
    const auto written = std::filesystem::last_write_time(path);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(33);  // the value's one digit
        file.put('2');
    }
    std::filesystem::last_write_time(path, written);
    EXPECT_EQ(settings.ReadDisplayTime("IntervalTime", "StaticGifPlayTime", "3000", &problem), "1");
    settings.NewRun();
    EXPECT_EQ(settings.ReadDisplayTime("IntervalTime", "StaticGifPlayTime", "3000", &problem), "2");

    // A new file under the name.
    WriteFile(dir / "new.ini", "[IntervalTime]\nStaticGifPlayTime=3\n" + padding);
    std::filesystem::rename(dir / "new.ini", path);
    settings.NewRun();
    EXPECT_EQ(settings.ReadDisplayTime("IntervalTime", "StaticGifPlayTime", "3000", &problem), "3");
    EXPECT_NE(problem.find("only that much of it is read"), std::string::npos) << "another file: " << problem;
}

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
