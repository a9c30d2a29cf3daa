// The text pager on a disk that fills up or refuses writes: nothing
// half-written stays, and no index line names a page that is not there whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

// The writers of the tests below: one of its own a text, as the window's
// pager makes, or the one writer of a run that holds the lock and keeps a
// journal, as convert's.
class DiskFaultTest : public ::testing::TestWithParam<bool> {
protected:
    // A writer of dir's adv, or none for a pager that makes its own.
    OutputFolderWriter* Writer(const TempDir& dir) {
        if (!GetParam()) return nullptr;
        run = std::make_unique<OutputFolderWriter>(dir.Path().string());
        if (!run->Open(/*create=*/false, nullptr) ||
            run->Lock(/*wait=*/false, nullptr) != OutputFolderWriter::LockResult::Taken)
            ADD_FAILURE() << "adv cannot be opened and locked";
        run->Recover(nullptr);
        return run.get();
    }
    // The run ends: its journal goes.
    void EndRun() {
        if (run) run->Close();
    }

private:
    std::unique_ptr<OutputFolderWriter> run;
};

INSTANTIATE_TEST_SUITE_P(Writers, DiskFaultTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "RunWithJournal" : "WriterOfItsOwn");
                         });

// A text of 40 pages on a disk with room for a few: it goes in whole or not
// at all, and what the package held before stays.
TEST_P(DiskFaultTest, FullDiskLeavesTheWholeTextOut) {
    TempDir dir;
    ScratchMount disk(dir.Path() / "adv", 5 * 4096);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    std::string text;
    for (int i = 0; i < 55 * 40; ++i) text.push_back(static_cast<char>('a' + i % 26));
    WriteFile(dir / "kept.txt", "kept");
    WriteFile(dir / "notes.txt", text);
    RecordingReporter reporter;
    TextPager pager(dir.Path().string(), reporter, Writer(dir));
    pager.PageTextFile(dir / "kept.txt");
    ASSERT_EQ(reporter.Count(), 0u);
    pager.PageTextFile(dir / "notes.txt");

    ASSERT_EQ(reporter.Count(), 1u);  // one line for the text, not one a page
    EXPECT_EQ(reporter.Problems()[0].file, dir / "notes.txt");
    EXPECT_TRUE(reporter.Problems()[0].message.starts_with("is left out: "))
        << reporter.Problems()[0].message;
    EndRun();
    EXPECT_EQ(testing_support::FileNames(dir.Path() / "adv"),
              (std::vector<std::string>{"advertising.index", "kept-01.txt"}));
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "kept-01.txt,6000\n");
    EXPECT_TRUE(CheckPackage(dir / "adv").Sound());
}

// A name converted again on a full disk: the new file does not fit, and the
// one the package had stays as it was, still named by its line.
TEST_P(DiskFaultTest, FullDiskKeepsTheFileThePackageHad) {
    TempDir dir;
    ScratchMount disk(dir.Path() / "adv", 8 * 4096);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    OutputFolderWriter own(dir.Path().string());
    OutputFolderWriter* run = Writer(dir);
    if (!run) {
        ASSERT_TRUE(own.Open(/*create=*/false, nullptr));
    }
    OutputFolderWriter& writer = run ? *run : own;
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
    EndRun();
    EXPECT_EQ(ReadFile(dir / "adv/sunrise.dob"), old);
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "sunrise.dob,3000\n\n");
    EXPECT_EQ(testing_support::FileNames(dir.Path() / "adv"),
              (std::vector<std::string>{"advertising.index", "filler.bin", "sunrise.dob"}));
}

TEST_P(DiskFaultTest, ReadOnlyOutputFolderWritesNothing) {
    TempDir dir;
    ScratchMount disk(dir.Path() / "adv", 4096, /*readOnly=*/true);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    WriteFile(dir / "notes.txt", std::string(120, 'x'));
    RecordingReporter reporter;
    TextPager(dir.Path().string(), reporter, Writer(dir)).PageTextFile(dir / "notes.txt");
    EndRun();
    EXPECT_EQ(reporter.Count(), 1u);  // the text, not each of its three pages
    EXPECT_TRUE(testing_support::FileNames(dir.Path() / "adv").empty());
}

}  // namespace
}  // namespace panelcast
