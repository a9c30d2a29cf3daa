#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_run.h"
#include "tests/support/package_builder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteFile;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliCheckTest, WhatConvertWritesIsSound) {
    TempDir dir;
    WriteFile(dir / "advTimeSetting.ini", "[IntervalTime]\nStaticGifPlayTime=\n");
    ASSERT_EQ(RunCli(dir, "convert '" PANELCAST_SAMPLES "' '" PANELCAST_SAMPLES "/spinner.gif'").status, 0);
    const auto run = RunCli(dir, "check");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "adv: sound package, ")) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(CliCheckTest, FaultsGiveStatusOneAndNameTheirLines) {
    TempDir dir;
    testing_support::PackageBuilder package(dir / "pkg");
    package.Index("a-01.txt,6000\n\nb.dob,x\n\n").File("a-01.txt", "fine").Dob("b.dob", 1, 1);
    const auto run = RunCli(dir, "check pkg");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "pkg/advertising.index:2: error: an empty line after a text page: only a picture's "
              "line, or an animation's last frame, is followed by an empty line\n"
              "pkg/advertising.index:3: warning: b.dob: the display time \"x\" is not a number of "
              "milliseconds\n"
              "pkg: faulty package, 2 entries, 1 error, 1 warning\n");

    // A warning alone leaves the package sound.
    package.Index("a-01.txt,6000\nb.dob,x\n\n");
    EXPECT_EQ(RunCli(dir, "check pkg/").status, 0);
}

TEST(CliCheckTest, MissingPackageAndUsage) {
    TempDir dir;
    auto run = RunCli(dir, "check");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.out, "adv: error: cannot open the folder: No such file or directory\n"))
        << run.out;
    WriteFile(dir / "file", "not a folder");
    run = RunCli(dir, "check file");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.out, "file: error: is not a folder\n")) << run.out;
    EXPECT_EQ(RunCli(dir, "check a b").status, 2);
    EXPECT_EQ(RunCli(dir, "check --strict").status, 2);
}

}  // namespace
