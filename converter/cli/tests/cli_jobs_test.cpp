#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_run.h"
#include "tests/support/picture_bytes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(CliJobsTest, EverySpellingGivesTheSerialPackage) {
    TempDir serial;
    const auto serialRun = RunCli(serial, "convert -j 1 '" PANELCAST_SAMPLES "'");
    ASSERT_EQ(serialRun.status, 0) << serialRun.err;
    // The folder mode's one warning: the animation is not a *.bmp.
    EXPECT_EQ(serialRun.err, "panelcast-cli: warning: " PANELCAST_SAMPLES
                             ": left out 1 file that is neither *.bmp nor *.txt: spinner.gif"
                             " (use --all to convert it, or pass it by name)\n");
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

// Inputs whose outputs meet on one name: the later replaces the earlier, as
// ever, but now it is said, naming both, and the same way under -j.
TEST(CliJobsTest, NameClashesAreWarnedNamingBothSourcesInTheSerialOrder) {
    TempDir inputs;
    fs::create_directory(inputs / "in");
    WriteFile(inputs / "small.jpeg", testing_support::GrayBmp(4, 3));
    WriteFile(inputs / "small.tiff", testing_support::GrayBmp(3, 4));
    WriteFile(inputs / "x.gif", testing_support::AnimatedGif(3, 10));
    WriteFile(inputs / "in/x-02.bmp", testing_support::GrayBmp(2, 2));  // frame 2 of x.gif
    WriteFile(inputs / "n.txt", "one");
    WriteFile(inputs / "n.text", "two");  // paged as n, as n.txt is
    const std::string args = " small.jpeg small.tiff x.gif in n.txt n.text small.jpeg small.jpeg";
    const std::string warning = "panelcast-cli: warning: @/adv/";
    const std::string expected =
        warning +
        "small.dob: written from small.jpeg and again from small.tiff, which replaces it; "
        "the index names the one file for both (rename one of them)\n" +
        warning +
        "x-02.dob: written from x.gif and again from in/x-02.bmp, which replaces it; "
        "the index names the one file for both (rename one of them)\n" +
        warning +
        "n-01.txt: written from n.txt and again from n.text, which replaces it; "
        "the index names the one file for both (rename one of them)\n" +
        warning +
        "small.dob: written from small.tiff and again from small.jpeg, which replaces it; "
        "the index names the one file for both (rename one of them)\n";
    for (const char* jobs : {"-j 1", "-j 4"}) {
        TempDir dir;
        for (const auto& entry : fs::directory_iterator(inputs.Path()))
            fs::create_symlink(entry.path(), dir / entry.path().filename().string());
        const auto run = RunCli(dir, std::string("convert ") + jobs + args);
        EXPECT_EQ(run.status, 0) << jobs << ": " << run.err;  // warnings only
        // The folder's path as "@", so that the lines compare across runs.
        const std::string folder = dir.Path().string();
        std::string err;
        for (std::size_t from = 0;;) {
            const auto at = run.err.find(folder, from);
            err.append(run.err, from, at == std::string::npos ? std::string::npos : at - from);
            if (at == std::string::npos) break;
            err.push_back('@');
            from = at + folder.size();
        }
        EXPECT_EQ(err, expected) << jobs;
        EXPECT_EQ(ReadFile(dir / "adv/n-01.txt"), "two") << jobs;

        // check sees the same from the index: one file named by two items.
        const auto check = RunCli(dir, "check");
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("0 errors, 5 warnings"), std::string::npos)
            << jobs << ": " << check.out << check.err;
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
