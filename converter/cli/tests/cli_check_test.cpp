/*
 * Runs the built program's check command on packages in temporary folders and compares its exit
 * status and its report. The packages come from convert itself or are written by hand with known
 * faults. Findings are expected on standard output, and only errors, not warnings, turn the status
 * to 1. One test also runs preview on a faulty package, since it has to list the same errors
 * before it refuses to draw.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
    // Asserted, because without a written package the check below would have nothing to judge.
    // spinner.gif lies in the samples folder and is named once more by itself.
    ASSERT_EQ(RunCli(dir, "convert '" PANELCAST_SAMPLES "' '" PANELCAST_SAMPLES "/spinner.gif'").status, 0);
    // Without a folder name check reads adv, the folder convert has just written to.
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
    // The index now lacks the stray empty line, so only the warning about "x" is left. The slash
    // at the end must not matter.
    EXPECT_EQ(RunCli(dir, "check pkg/").status, 0);
}

// Split into lines, each without its line feed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // For a last line without a line feed end is npos, and substr cuts the huge length down to
        // what is left. Text that ends in a line feed gives no extra empty line, so "a\nb\n" is
        // two lines, which the exact counts below rely on.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// An index of 5000 empty lines, every one an error: check lists the first
// 1000, then how many more, then the summary of them all; preview lists the
// same errors the same way before it refuses.
TEST(CliCheckTest, AThousandFindingsAreListedThenHowManyMore) {
    TempDir dir;
    testing_support::PackageBuilder(dir / "pkg").Index(std::string(5000, '\n'));
    const auto check = RunCli(dir, "check pkg");
    EXPECT_EQ(check.status, 1);
    const auto lines = Lines(check.out);
    // 1000 findings, the line that counts the rest and the summary make 1002. It is asserted
    // because the checks below index into the list.
    ASSERT_EQ(lines.size(), 1002u) << check.out.substr(0, 400);
    EXPECT_EQ(lines[0], "pkg/advertising.index:1: error: the index starts with an empty line");
    // Only the first empty line starts the index; each later one follows another empty line and so
    // gets this other message.
    EXPECT_EQ(
        lines[999],
        "pkg/advertising.index:1000: error: a second empty line: one empty line closes a picture group");
    EXPECT_EQ(lines[1000], "pkg: and 4000 more (4000 errors, 0 warnings)");
    EXPECT_EQ(lines[1001], "pkg: faulty package, 0 entries, 5000 errors, 0 warnings");

    const auto preview = RunCli(dir, "preview pkg -o show.gif");
    EXPECT_EQ(preview.status, 1);
    const auto errors = Lines(preview.err);
    ASSERT_EQ(errors.size(), 1002u) << preview.err.substr(0, 400);
    // Comparing with check's own line proves that both commands word and number the findings
    // alike.
    EXPECT_EQ(errors[999], lines[999]);
    EXPECT_EQ(errors[1000], "pkg: and 4000 more errors");
    EXPECT_EQ(
        errors[1001],
        "panelcast-cli: preview: pkg: the package has 5000 errors the device would trip over; nothing drawn");
    EXPECT_FALSE(fs::exists(dir / "show.gif"));
}

TEST(CliCheckTest, MissingPackageAndUsage) {
    TempDir dir;
    auto run = RunCli(dir, "check");
    // A package that is missing or is no folder is a failed check, status 1. Status 2 is kept for
    // a wrong command line, as in the last two runs.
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
