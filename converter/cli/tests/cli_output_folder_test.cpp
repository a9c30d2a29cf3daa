// convert and the output folder: it must be a real folder, one run at a time
// writes into it, names that would break the index are refused, and nothing
// is left in the current folder but "adv".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "converter/output/package_writer.h"
#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteFile;

struct RefusedFolder {
    const char* name;
    const char* options;
    bool link;  // adv links to the victim folder; else adv is a file
};

class CliRefusedOutputFolder : public ::testing::TestWithParam<RefusedFolder> {};

TEST_P(CliRefusedOutputFolder, TouchesNothing) {
    // Asked before anything is set up, and for the link rows alone: the plain file in the way is
    // tested on Windows too.
    if (GetParam().link) PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    TempDir dir;
    // A file at the top and one a level down, so that both writing through the link and clearing
    // through it would show.
    fs::create_directories(dir / "victim/sub");
    WriteFile(dir / "victim/keep.txt", "keep");
    WriteFile(dir / "victim/sub/deep.txt", "deep");
    if (GetParam().link)
        fs::create_directory_symlink(dir / "victim", dir / "adv");
    else
        WriteFile(dir / "adv", "a file");
    WriteFile(dir / "n.txt", "new");
    const auto run = RunCli(dir, std::string("convert ") + GetParam().options + " n.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find(GetParam().link ? "the output folder is a symbolic link"
                                     : "something that is not a folder is in the way of the output folder; "
                                       "nothing is written"),
        std::string::npos)
        << run.err;
    // Anything convert writes, such as advertising.index, would stand in this list had it gone
    // through the link.
    EXPECT_EQ(FileNames(dir / "victim"), (std::vector<std::string>{"keep.txt", "sub"}));
    EXPECT_EQ(ReadFile(dir / "victim/sub/deep.txt"), "deep");
    if (!GetParam().link) {
        EXPECT_EQ(ReadFile(dir / "adv"), "a file");
    }
}

// --clear is the case that could delete, and -j 2 has the same refusal hold with several jobs.
INSTANTIATE_TEST_SUITE_P(Cases, CliRefusedOutputFolder,
                         ::testing::Values(RefusedFolder{"Link", "", true},
                                           RefusedFolder{"LinkCleared", "--clear", true},
                                           RefusedFolder{"LinkWithJobs", "--clear -j 2", true},
                                           RefusedFolder{"File", "--clear", false}),
                         [](const ::testing::TestParamInfo<RefusedFolder>& info) {
                             return std::string(info.param.name);
                         });

TEST(CliOutputFolder, NamesWithLineBreaksAreRefusedAndNothingOfThemWritten) {
    PANELCAST_SKIP_ON_WINDOWS("a file name holds no line break there");
    TempDir dir;
    fs::create_directory(dir / "in");
    // Named to forge the index line "inj.dob,99" and a group of its own.
    fs::copy_file(PANELCAST_SAMPLES "/sunrise.bmp", dir / "in/a\ninj.dob,99\n\nz.bmp");
    WriteFile(dir / "in/b\rc.txt", "text");
    WriteFile(dir / "in/ok.txt", "fine");
    for (const char* jobs : {"-j 1", "-j 3"}) {
        const auto run = RunCli(dir, std::string("convert --clear ") + jobs + " in");
        EXPECT_EQ(run.status, 1) << jobs;
        // ok.txt still goes in although the run fails: a refused name costs that input alone.
        EXPECT_EQ(FileNames(dir / "adv"), (std::vector<std::string>{"advertising.index", "ok-01.txt"}))
            << jobs;
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "ok-01.txt,6000\n") << jobs;
        // The messages name the inputs with their breaks shown, on lines of
        // their own, and the character the index cannot carry.
        EXPECT_NE(run.err.find("a\\ninj.dob,99\\n\\nz.bmp: its name holds a line feed, which the index "
                               "cannot carry; rename the file\n"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("b\\rc.txt: its name holds a carriage return, which the index cannot carry"),
                  std::string::npos)
            << run.err;
        // A raw line feed before inj.dob would let the name pass for a line of its own; it must
        // appear as a backslash and an n.
        EXPECT_EQ(run.err.find("\ninj.dob"), std::string::npos) << run.err;
    }
}

TEST(CliOutputFolder, SecondRunRefusesWithNoWaitOrWaitsForTheFirst) {
    TempDir dir;
    WriteFile(dir / "n.txt", "new");
    // The first run is a writer in this very process, so the test decides how long the lock is
    // held.
    panelcast::OutputFolderWriter first(dir.Path().string());
    std::string error;
    // Opened with create, as no run has made adv yet.
    ASSERT_TRUE(first.Open(/*create=*/true, &error)) << error;
    ASSERT_EQ(first.Lock(/*wait=*/false, &error), panelcast::OutputFolderWriter::LockResult::Taken) << error;

    const auto refused = RunCli(dir, "convert --no-wait n.txt");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("another run is writing into the output folder; not waiting"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(dir / "adv/advertising.index"));

    // Filled by the thread and read here only after join, so it needs no lock of its own.
    testing_support::CommandResult waited{};
    // Lets the loop below stop early if the second run ends without having waited; atomic, as two
    // threads use it.
    std::atomic<bool> ended{false};
    // RunCli returns when the program ends, so it needs a thread while this one holds the lock.
    std::thread second([&] {
        waited = RunCli(dir, "convert n.txt");
        ended = true;
    });
    // The lock is let go only once the second run says it waits: a busy
    // machine may take seconds to start it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool waiting = false;
    while (!waiting && !ended && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Opened anew each round, as the log grows while the program runs; a file not there yet
        // reads as empty and does not count as waiting.
        std::ifstream err(dir / "stderr.log", std::ios::binary);
        waiting = std::string(std::istreambuf_iterator<char>(err), {}).find("waiting for it to finish") !=
                  std::string::npos;
    }
    // EXPECT, not ASSERT: returning here would destroy a thread not yet joined, which ends the
    // whole test program.
    EXPECT_TRUE(waiting) << "the second run never said it waits";
    EXPECT_FALSE(fs::exists(dir / "adv/advertising.index")) << "writes while the first run holds the folder";
    // Close must come before join, or the program would wait for the lock and the test for the
    // program.
    first.Close();
    second.join();
    EXPECT_EQ(waited.status, 0) << waited.err;
    EXPECT_NE(waited.err.find("waiting for it to finish"), std::string::npos) << waited.err;
    // One line: the refused run added nothing.
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "n-01.txt,6000\n");
}

TEST(CliOutputFolder, StaleScratchFoldersOfOlderVersionsGo) {
    PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    TempDir dir;
    WriteFile(dir / "n.txt", "new");
    fs::create_directories(dir / "elsewhere/inner");
    // What an interrupted older run left: a folder of numbered links back.
    fs::create_directory(dir / ".panelcast-convert-Ab12cD");
    // The links lead back to the test's own folder, so a cleanup that followed them would delete
    // n.txt and the rest.
    fs::create_directory_symlink(dir.Path(), dir / ".panelcast-convert-Ab12cD/0");
    fs::create_directory_symlink(dir.Path(), dir / ".panelcast-convert-Ab12cD/1");
    fs::create_directory(dir / ".panelcast-convert-empty0");
    // Not what such a run leaves: kept.
    fs::create_directory(dir / ".panelcast-convert-Keep12");
    // Six characters after the prefix, like the folders that go, but 0 is a plain file here and
    // not a link.
    WriteFile(dir / ".panelcast-convert-Keep12/0", "a file");
    // The name fits here too, but it is itself a link and not a folder.
    fs::create_directory_symlink(dir / "elsewhere", dir / ".panelcast-convert-Link12");
    // Empty like the one that goes, but with eight characters after the prefix instead of six.
    fs::create_directory(dir / ".panelcast-convert-toolong1");
    const auto run = RunCli(dir, "convert -j 2 n.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FileNames(dir.Path()),
              (std::vector<std::string>{".panelcast-convert-Keep12", ".panelcast-convert-Link12",
                                        ".panelcast-convert-toolong1", "adv", "elsewhere", "n.txt"}));
    EXPECT_TRUE(fs::is_directory(dir / "elsewhere/inner")) << "a link is never followed";
}

}  // namespace
