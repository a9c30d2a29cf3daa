#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::RunCli;

TEST(CliTest, PagesTextsOfAllThreeEncodings) {
    TempDir dir;
    fs::create_directory(dir / "in");
    WriteFile(dir / "in/a.txt", "\xEF\xBB\xBFhello\r\nworld");
    WriteFile(dir / "in/b.TXT", std::string("\xFF\xFEh\0i\0", 6));
    WriteFile(dir / "in/c.txt", "plain");
    WriteFile(dir / "in/skip.dat", "not a text");
    const auto run = RunCli(dir, "convert in");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "adv/a-01.txt"), "hello\nworld");
    EXPECT_EQ(ReadFile(dir / "adv/b-01.txt"), "hi");
    EXPECT_EQ(ReadFile(dir / "adv/c-01.txt"), "plain");
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"),
              "a-01.txt,6000\nb-01.txt,6000\nc-01.txt,6000\n");
}

TEST(CliTest, ClearEmptiesThePackageFirst) {
    TempDir dir;
    fs::create_directories(dir / "adv/sub");
    WriteFile(dir / "adv/old.dob", "x");
    WriteFile(dir / "adv/sub/old.txt", "x");
    WriteFile(dir / "n.txt", "new");
    EXPECT_EQ(RunCli(dir, "convert n.txt").status, 0);
    EXPECT_TRUE(fs::exists(dir / "adv/old.dob"));  // without --clear the package grows
    EXPECT_EQ(RunCli(dir, "convert --clear n.txt").status, 0);
    EXPECT_FALSE(fs::exists(dir / "adv/old.dob"));
    EXPECT_FALSE(fs::exists(dir / "adv/sub/old.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "adv/sub"));
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "n-01.txt,6000\n");
}

TEST(CliTest, FailureNamesTheFileAndSetsTheStatus) {
    TempDir dir;
    WriteFile(dir / "ok.txt", "fine");
    const auto run = RunCli(dir, "convert missing.txt ok.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.txt: Cant find file!"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir / "adv/ok-01.txt"), "fine");
}

TEST(CliTest, LinksInTheSourceFolderConvertAsTheFilesTheyPointTo) {
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "elsewhere/deep");
    WriteFile(dir / "elsewhere/real.txt", "linked text");
    WriteFile(dir / "elsewhere/deep/hidden.txt", "not in the folder");
    fs::create_symlink(dir / "elsewhere/real.txt", dir / "in/link.txt");
    fs::create_directory_symlink(dir / "elsewhere/deep", dir / "in/sub");
    const auto run = RunCli(dir, "convert in");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "adv/link-01.txt"), "linked text");
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "link-01.txt,6000\n");
    // Clearing removes what the package holds and never what a link in it points to.
    fs::create_symlink(dir / "elsewhere/real.txt", dir / "adv/trap.txt");
    EXPECT_EQ(RunCli(dir, "convert --clear in").status, 0);
    EXPECT_EQ(ReadFile(dir / "elsewhere/real.txt"), "linked text");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "adv/trap.txt")));
}

TEST(CliTest, UsageErrors) {
    TempDir dir;
    for (const char* args : {"", "frobnicate", "convert", "convert --bogus x"})
        EXPECT_EQ(RunCli(dir, args).status, 2) << args;
    EXPECT_EQ(RunCli(dir, "--help").status, 0);
    EXPECT_EQ(RunCli(dir, "--version").status, 0);
    EXPECT_FALSE(fs::exists(dir / "adv"));
}

TEST(CliTest, ShowsTheProjectVersion) {
    TempDir dir;
    const auto run = RunCli(dir, "--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "panelcast-cli " PROJECT_VERSION "\n");
}

}  // namespace
