// The scratch folder of the fuzz targets when libFuzzer runs several workers
// (-jobs, -fork): each is a process of its own with the one environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "fuzz/fuzz_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzScratch, EveryWorkerHasAFolderOfItsOwnBelowTheGivenOneAndRemovesIt) {
    testing_support::TempDir dir;
    const fs::path given = dir.Path() / "scratch";
    testing_support::ScopedEnv env("PANELCAST_FUZZ_SCRATCH", given.c_str());
    const fs::path started = dir.Path() / "started";  // outside the scratch folders
    fs::create_directory(started);

    // Two workers, alive at the same time (neither is reaped before both
    // are made), each telling where it works.
    std::vector<pid_t> workers;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const fs::path& mine = fuzzing::ScratchDir();
            fuzzing::ResetFolder(mine / "adv");
            std::ofstream(started / std::to_string(::getpid())) << mine.string();
            std::exit(fs::is_directory(mine / "adv") ? 0 : 3);
        }
        workers.push_back(pid);
    }
    std::vector<std::string> folders;
    for (const pid_t pid : workers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const fs::path folder = testing_support::ReadFile(started / std::to_string(pid));
        EXPECT_EQ(folder.parent_path(), given);
        EXPECT_FALSE(fs::exists(folder)) << "a normal exit removes the worker's folder";
        folders.push_back(folder.string());
    }
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_TRUE(fs::is_directory(given)) << "the given folder belongs to whoever made it";
}

}  // namespace
