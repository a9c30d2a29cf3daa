// The text pager on a disk that fills up or refuses writes: nothing
// half-written stays, and no index line names a page that is not there whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "converter/output/package_check.h"
#include "converter/output/package_writer.h"
#include "converter/output/text_pager.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RecordingReporter;
using testing_support::ScratchMount;
using testing_support::TempDir;
using testing_support::WriteFile;

// For items whose warnings no test looks at.
SilentReporter silent;

// Page n of a text of repeated 'a'..'z' letters, 55 a page.
std::string ExpectedPage(const std::string& text, unsigned n) { return text.substr((n - 1) * 55, 55); }

TEST(DiskFaultTest, FullDiskLeavesOnlyWholePagesInTheIndex) {
    TempDir dir;
    ScratchMount disk(dir.Path() / "adv", 5 * 4096);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    std::string text;
    for (int i = 0; i < 55 * 40; ++i) text.push_back(static_cast<char>('a' + i % 26));
    WriteFile(dir / "notes.txt", text);
    RecordingReporter reporter;
    TextPager(dir.Path().string(), reporter).PageTextFile(dir / "notes.txt");
    EXPECT_GT(reporter.Count(), 0u);

    std::istringstream index(
        fs::exists(dir / "adv/advertising.index") ? ReadFile(dir / "adv/advertising.index") : std::string());
    std::string line;
    std::size_t listed = 0;
    while (std::getline(index, line)) {
        const auto comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        const std::string name = line.substr(0, comma);
        ASSERT_EQ(line.substr(comma), ",6000");
        const unsigned page = static_cast<unsigned>(std::stoul(name.substr(6, name.size() - 10)));
        EXPECT_EQ(ReadFile(dir.Path() / "adv" / name), ExpectedPage(text, page)) << name;
        ++listed;
    }
    // Every page on the disk is whole; the ones that did not fit are gone.
    std::size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "adv")) {
        const std::string name = entry.path().filename().string();
        if (name == "advertising.index") continue;
        const unsigned page = static_cast<unsigned>(std::stoul(name.substr(6, name.size() - 10)));
        EXPECT_EQ(ReadFile(entry.path()), ExpectedPage(text, page)) << name;
        ++pages;
    }
    EXPECT_LT(pages, 40u);
    // Every page on the disk has its line: none is left that no line names.
    EXPECT_EQ(listed, pages);
    EXPECT_TRUE(CheckPackage(dir / "adv").Sound());
}

// A name converted again on a full disk: the new file does not fit, and the
// one the package had stays as it was, still named by its line.
TEST(DiskFaultTest, FullDiskKeepsTheFileThePackageHad) {
    TempDir dir;
    ScratchMount disk(dir.Path() / "adv", 8 * 4096);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/false, nullptr));
    const std::string old = std::string("\x02\x01", 2) + '\x12';
    writer.BeginItem("one/sunrise.bmp", silent);
    ASSERT_TRUE(writer.WriteWholeFile("sunrise.dob", old.data(), old.size(), nullptr));
    ASSERT_TRUE(writer.AppendIndexEntry("sunrise.dob,3000\n\n", nullptr));
    ASSERT_TRUE(writer.EndItem(nullptr));
    // The rest of the disk is taken.
    {
        std::ofstream filler(dir.Path() / "adv/filler.bin", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 16 && filler.write(block.data(), block.size()); ++i) filler.flush();
    }
    const std::string bigger(3 * 4096, '\x11');
    writer.BeginItem("two/sunrise.bmp", silent);
    std::string error;
    EXPECT_FALSE(writer.WriteWholeFile("sunrise.dob", bigger.data(), bigger.size(), &error));
    EXPECT_NE(error.find("cannot write the file whole"), std::string::npos) << error;
    writer.DropItem();
    EXPECT_EQ(ReadFile(dir / "adv/sunrise.dob"), old);
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "sunrise.dob,3000\n\n");
    EXPECT_EQ(testing_support::FileNames(dir.Path() / "adv"),
              (std::vector<std::string>{"advertising.index", "filler.bin", "sunrise.dob"}));
}

TEST(DiskFaultTest, ReadOnlyOutputFolderWritesNothing) {
    TempDir dir;
    ScratchMount disk(dir.Path() / "adv", 4096, /*readOnly=*/true);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    WriteFile(dir / "notes.txt", std::string(120, 'x'));
    RecordingReporter reporter;
    TextPager(dir.Path().string(), reporter).PageTextFile(dir / "notes.txt");
    EXPECT_EQ(reporter.Count(), 3u);  // each of the three pages
    EXPECT_TRUE(testing_support::FileNames(dir.Path() / "adv").empty());
}

}  // namespace
}  // namespace panelcast
