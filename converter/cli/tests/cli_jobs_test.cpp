#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCli;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::TempDir;

TEST(CliJobsTest, EverySpellingGivesTheSerialPackage) {
    TempDir serial;
    const auto serialRun = RunCli(serial, "convert -j 1 '" PANELCAST_SAMPLES "'");
    ASSERT_EQ(serialRun.status, 0) << serialRun.err;
    // The folder mode's one warning: the animation is not a *.bmp.
    EXPECT_EQ(serialRun.err, "panelcast-cli: warning: " PANELCAST_SAMPLES
                             ": left out 1 file that is neither *.bmp nor *.txt: spinner.gif"
                             " (pass it by name to convert it)\n");
    for (const char* option : {"-j 3", "-j3", "--jobs 2", "--jobs=16", ""}) {
        TempDir dir;
        const auto run = RunCli(dir, std::string("convert ") + option + " '" PANELCAST_SAMPLES "'");
        ASSERT_EQ(run.status, 0) << option << ": " << run.err;
        // The same lines as a serial run, and no progress line off a terminal.
        EXPECT_EQ(run.err, serialRun.err) << option;
        EXPECT_EQ(FileNames(dir / "adv"), FileNames(serial / "adv")) << option;
        for (const auto& name : FileNames(serial / "adv"))
            EXPECT_EQ(ReadFile(dir / ("adv/" + name)), ReadFile(serial / ("adv/" + name)))
                << option << ": " << name;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".panelcast-convert"), std::string::npos);
    }
}

TEST(CliJobsTest, BadCountsAreUsageErrors) {
    TempDir dir;
    for (const char* option : {"-j 0", "-j x", "-jx", "--jobs=-1", "--jobs=", "-j 2x"}) {
        const auto run = RunCli(dir, std::string("convert ") + option + " '" PANELCAST_SAMPLES "'");
        EXPECT_EQ(run.status, 2) << option;
        EXPECT_NE(run.err.find("-j needs a whole number of workers from 1 up"), std::string::npos)
            << option << ": " << run.err;
    }
    EXPECT_EQ(RunCli(dir, "convert -j").status, 2);
    EXPECT_FALSE(fs::exists(dir / "adv"));
}

}  // namespace
