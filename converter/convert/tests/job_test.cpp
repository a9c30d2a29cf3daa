// The conversion job's output folder: opened, locked, and still "adv" once
// the lock is taken.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "converter/convert/job.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Tells a waiting test when the job says that it waits for the lock.
class WaitNoticeReporter final : public Reporter {
public:
    void Report(const Problem& problem) override {
        std::lock_guard hold(mutex);
        if (problem.kind == ProblemKind::Notice)
            waiting = true;
        else
            failures.push_back(DescribeProblem(problem));
        told.notify_all();
    }
    bool AwaitWaiting() {
        std::unique_lock hold(mutex);
        return told.wait_for(hold, std::chrono::seconds(10), [&] { return waiting; });
    }
    std::vector<std::string> Failures() {
        std::lock_guard hold(mutex);
        return failures;
    }

private:
    std::mutex mutex;  // guards waiting and failures
    std::condition_variable told;
    bool waiting = false;
    std::vector<std::string> failures;
};

// Run B waits for run A's lock; meanwhile "adv" is moved away and made anew.
// B must clear and write the new "adv", never the folder moved away.
TEST(ConvertJobTest, AWaitingRunWritesTheAdvThereWhenItGetsTheLock) {
    TempDir dir;
    OutputFolderWriter runA(dir.Path().string());
    ASSERT_TRUE(runA.Open(/*create=*/true, nullptr));
    ASSERT_EQ(runA.Lock(/*wait=*/false, nullptr), OutputFolderWriter::LockResult::Taken);
    WriteFile(dir / "adv/frame.dob", "run A's frame");

    WaitNoticeReporter reporter;
    ConvertJob runB(dir.Path().string(), reporter);
    bool opened = false;
    std::thread b([&] {
        opened = runB.OpenOutputFolder(/*create=*/true, WhenBusy::Wait);
        if (!opened) return;
        runB.ClearOutputFolder(reporter);
        runB.Folder().BeginItem("b.png", reporter);
        runB.Folder().WriteWholeFile("b.dob", "\x01\x01\x00", 3, nullptr);
    });
    ASSERT_TRUE(reporter.AwaitWaiting());
    fs::rename(dir / "adv", dir / "kept");
    fs::create_directory(dir / "adv");
    runA.Close();
    b.join();

    EXPECT_TRUE(opened);
    EXPECT_TRUE(reporter.Failures().empty());
    EXPECT_EQ(ReadFile(dir / "kept/frame.dob"), "run A's frame");
    // B's item is not ended: the journal of B's run says so.
    EXPECT_EQ(FileNames(dir / "adv"), (std::vector<std::string>{kJournalName, "b.dob"}));
    // The new "adv" is the one locked: a third run finds it busy.
    OutputFolderWriter runC(dir.Path().string());
    ASSERT_TRUE(runC.Open(/*create=*/false, nullptr));
    EXPECT_EQ(runC.Lock(/*wait=*/false, nullptr), OutputFolderWriter::LockResult::Busy);
}

// A run killed while it wrote leaves hidden scratch files; the next run
// that takes the lock removes them, and nothing of the package: a page of
// the source ".panelcast-x.txt" looks like the scratch files older versions
// made, but the scratch names hold a comma, which no output's name can.
TEST(ConvertJobTest, TakingTheLockRemovesTheScratchFilesOfAKilledRun) {
    TempDir dir;
    fs::create_directories(dir.Path() / "adv/.panelcast-kept");
    WriteFile(dir / ".panelcast-x.txt", "a page");
    {
        testing_support::RecordingReporter reporter;
        ConvertJob job(dir.Path().string(), reporter);
        ASSERT_TRUE(job.OpenOutputFolder(/*create=*/true, WhenBusy::GiveUp));
        job.Run({{ConvertKind::File, dir / ".panelcast-x.txt"}}, {}, reporter);
        EXPECT_EQ(reporter.Count(), 0u);
    }
    for (const char* name : {".panelcast,new,0a1b2c3d4e", ".panelcast,old,5f6g7h8i9j", ".panelcast-new-0a1b2c3d4e",
                             ".panelcast-old-5f6g7h8i9j", "a.dob", ".hidden", ".panelcast-new-x.dob"})
        WriteFile(dir / (std::string("adv/") + name), "x");
    testing_support::RecordingReporter reporter;
    ConvertJob job(dir.Path().string(), reporter);
    ASSERT_TRUE(job.OpenOutputFolder(/*create=*/false, WhenBusy::GiveUp));
    EXPECT_EQ(FileNames(dir / "adv"),
              (std::vector<std::string>{".hidden", ".panelcast-kept", ".panelcast-new-x.dob", ".panelcast-x-01.txt",
                                        "a.dob", "advertising.index"}));
    EXPECT_EQ(ReadFile(dir / "adv/.panelcast-x-01.txt"), "a page");
    EXPECT_EQ(reporter.Count(), 0u);
}

// A run's items all see the settings file as it was when the run began,
// one after the other or with workers; the next run sees the edit.
TEST(ConvertJobTest, EveryItemOfARunSeesOneSettingsFile) {
    for (const unsigned jobs : {1u, 3u}) {
        TempDir dir;
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            WriteFile(dir / name, testing_support::GrayBmp(2, 2));
        const fs::path settings = dir.Path() / "advTimeSetting.ini";
        WriteFile(settings, "[IntervalTime]\nStaticGifPlayTime=100\n");
        testing_support::RecordingReporter reporter;
        ConvertJob job(dir.Path().string(), reporter);
        ASSERT_TRUE(job.OpenOutputFolder(/*create=*/true, WhenBusy::GiveUp));
        RunOptions options;
        options.jobs = jobs;
        // Edited once the first item is in the package.
        options.progress = [&](std::size_t done, std::size_t) {
            if (done == 1) WriteFile(settings, "[IntervalTime]\nStaticGifPlayTime=200\n");
        };
        std::vector<ConvertItem> items;
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) items.push_back({ConvertKind::File, dir / name});
        job.Run(items, options, reporter);
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "a.dob,100\n\nb.dob,100\n\nc.dob,100\n\n")
            << "-j " << jobs;
        options.progress = {};
        job.Run({items[0]}, options, reporter);
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"),
                  "a.dob,100\n\nb.dob,100\n\nc.dob,100\n\na.dob,200\n\n")
            << "-j " << jobs;
        EXPECT_EQ(reporter.Count(), 0u) << reporter.Lines().at(0);
    }
}

}  // namespace
}  // namespace panelcast
