/*
 * Runs convert in temporary folders under different worker counts and holds the result in adv to
 * that of a -j 1 run, so that the number of workers never shows in the output. The -j 1 run comes
 * first in each comparison, because the later runs are measured against what it left. Two of the
 * tests feed inputs that compete for one output name and pin down who keeps it, what the others
 * are called and what standard error says. The last one gives worker counts that must be refused
 * before anything is written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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
    // The reference for every run below, so a failure here ends the test: comparing with a broken
    // package would prove nothing.
    const auto serialRun = RunCli(serial, "convert -j 1 '" PANELCAST_SAMPLES "'");
    ASSERT_EQ(serialRun.status, 0) << serialRun.err;
    // The folder mode's one warning: the animation is not a *.bmp.
    EXPECT_EQ(serialRun.err, "panelcast-cli: warning: " PANELCAST_SAMPLES
                             ": left out 1 file that is neither *.bmp nor *.txt: spinner.gif"
                             " (use --all to convert it, or pass it by name)\n");
    // The empty string leaves the option out, so the default number of workers is held to the
    // serial result too.
    for (const char* option : {"-j 3", "-j3", "--jobs 2", "--jobs=16", ""}) {
        TempDir dir;
        const auto run = RunCli(dir, std::string("convert ") + option + " '" PANELCAST_SAMPLES "'");
        ASSERT_EQ(run.status, 0) << option << ": " << run.err;
        // The same lines as a serial run, and no progress line off a terminal.
        EXPECT_EQ(run.err, serialRun.err) << option;
        // The names are compared as a whole first, since the loop after this goes through the
        // serial names only and would not notice an extra file in the other package.
        EXPECT_EQ(FileNames(dir / "adv"), FileNames(serial / "adv")) << option;
        for (const auto& name : FileNames(serial / "adv"))
            EXPECT_EQ(ReadFile(dir / ("adv/" + name)), ReadFile(serial / ("adv/" + name)))
                << option << ": " << name;
        // This looks beside adv, in the folder the run worked in, and does not descend; a stray
        // file inside adv is caught by the comparison of names above.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".panelcast-convert"), std::string::npos);
    }
}

// The err of a run with dir's path as "@", so that the lines compare across runs.
std::string WithFolderAsAt(const std::string& text, const TempDir& dir) {
    // With the folder /t/d, "in /t/d/a, /t/d/b" becomes "in @/a, @/b": the first match is at 3,
    // "in " and "@" are copied, and the search goes on from 7. The folder must not be empty, as a
    // match of no length would never move the search on.
    const std::string folder = dir.Path().string();
    std::string out;
    for (std::size_t from = 0;;) {
        const auto at = text.find(folder, from);
        // A count of npos copies all that is left, so the tail after the last match, or a text
        // with no match, comes through unchanged.
        out.append(text, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) return out;
        out.push_back('@');
        from = at + folder.size();
    }
}

// Inputs whose outputs would take one name: each keeps its own files, a
// later one under the next free NAME~N, said once each and the same under
// -j. A file named twice is one input; a still named like a frame of a GIF
// before it takes a name of its own too.
TEST(CliJobsTest, InputsOfOneNameKeepTheirOwnFilesTheSameUnderJobs) {
    TempDir inputs;
    fs::create_directory(inputs / "in");
    WriteFile(inputs / "small.jpeg", testing_support::GrayBmp(4, 3));
    WriteFile(inputs / "small.tiff", testing_support::GrayBmp(3, 4));
    WriteFile(inputs / "x.gif", testing_support::AnimatedGif(3, 10));
    WriteFile(inputs / "in/x-02.bmp", testing_support::GrayBmp(2, 2));  // frame 2 of x.gif
    WriteFile(inputs / "n.txt", "one");
    WriteFile(inputs / "n.text", "two");  // paged as n, as n.txt is
    // The order matters: the earlier input keeps the plain name. The folder in stands after x.gif,
    // so its still is the one to give way, and the two repeats of small.jpeg must add neither a
    // file nor a line.
    const std::string args = " small.jpeg small.tiff x.gif in n.txt n.text small.jpeg small.jpeg";
    const std::string expected =
        "panelcast-cli: small.tiff: is written as small~2.dob: small.dob is small.jpeg's\n"
        "panelcast-cli: in/x-02.bmp: is written as x-02~2.dob: x-02.dob is frame 2 of x.gif\n"
        "panelcast-cli: n.text: is written as n~2-01.txt: n-01.txt is n.txt's\n";
    std::string serialIndex;
    for (const char* jobs : {"-j 1", "-j 4"}) {
        TempDir dir;
        // Each run gets a folder of its own with links to the same inputs, so the second does not
        // find the adv of the first. The folder in is linked as one entry, and its picture is
        // reached through that link.
        for (const auto& entry : fs::directory_iterator(inputs.Path()))
            fs::create_symlink(entry.path(), dir / entry.path().filename().string());
        const auto run = RunCli(dir, std::string("convert ") + jobs + args);
        EXPECT_EQ(run.status, 0) << jobs << ": " << run.err;  // notices only
        // The whole text is compared, so a further line, a missing one or another order fails
        // under either count. As no "@" is expected, a notice that gave the folder's full path
        // would fail too.
        EXPECT_EQ(WithFolderAsAt(run.err, dir), expected) << jobs;
        EXPECT_EQ(ReadFile(dir / "adv/n-01.txt"), "one") << jobs;
        EXPECT_EQ(ReadFile(dir / "adv/n~2-01.txt"), "two") << jobs;
        EXPECT_TRUE(fs::exists(dir / "adv/small~2.dob")) << jobs;
        EXPECT_FALSE(fs::exists(dir / "adv/small~3.dob")) << jobs;
        EXPECT_TRUE(fs::exists(dir / "adv/x-02~2.dob")) << jobs;
        const std::string index = ReadFile(dir / "adv/advertising.index");
        // The first pass, -j 1, fills this in and so compares with itself; the pass with workers
        // is the real comparison.
        if (serialIndex.empty()) serialIndex = index;
        EXPECT_EQ(index, serialIndex) << jobs;
        EXPECT_NE(index.find("small~2.dob,"), std::string::npos) << index;
    }
}

// One row of the table below: the files to create, the command's inputs in order, and what must
// come out.
struct ClashCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path, what it holds
    std::string args;
    // Given without the program's name and the line end, which the test adds. With an empty list
    // no line is looked for, and the index shows that the names were kept.
    std::vector<std::string> notices;  // each a line of standard error
    // Compared exactly, so order and blank lines count: in these cases a blank line follows each
    // still and each whole animation, but not a text page.
    std::string index;                 // adv/advertising.index afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClashCase. Failures then show the case's label in place of the picture bytes.
void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.what; }

class CliNameClashTest : public ::testing::TestWithParam<ClashCase> {};

TEST_P(CliNameClashTest, EveryInputKeepsItsOwnFilesAndJobsWriteTheSerialPackage) {
    const ClashCase& c = GetParam();
    // Declared outside the loop so that the package of the first pass is still on disk when the
    // second is compared with it.
    TempDir serial;
    for (const char* jobs : {"-j 1", "-j 3"}) {
        TempDir local;
        // The -j 1 pass works in serial itself and must stay first in the list; the other works in
        // local. The std::string makes this a comparison of text, not of pointers.
        TempDir& dir = std::string(jobs) == "-j 1" ? serial : local;
        for (const auto& [path, bytes] : c.files) {
            // For a path such as a/logo.jpg this makes the folder a; for a file at the top the
            // parent is the temporary folder, which exists already, and nothing happens.
            fs::create_directories(fs::path(dir / path).parent_path());
            WriteFile(dir / path, bytes);
        }
        const auto run = RunCli(dir, std::string("convert ") + jobs + " " + c.args);
        ASSERT_EQ(run.status, 0) << c.what << " " << jobs << ": " << run.err;
        for (const auto& notice : c.notices)
            EXPECT_NE(run.err.find("panelcast-cli: " + notice + "\n"), std::string::npos)
                << c.what << " " << jobs << ": " << run.err;
        // Taking another name is reported as a notice, not as a warning.
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << c.what << " " << jobs << ": " << run.err;
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), c.index) << c.what << " " << jobs;
        EXPECT_EQ(FileNames(dir / "adv"), FileNames(serial / "adv")) << c.what << " " << jobs;
        for (const auto& name : FileNames(serial / "adv"))
            EXPECT_EQ(ReadFile(dir / ("adv/" + name)), ReadFile(serial / ("adv/" + name)))
                << c.what << " " << jobs << ": " << name;
        // The renamed files and their index lines must also agree in the eyes of the program's own
        // check, run on the adv just written.
        const auto check = RunCli(dir, "check");
        EXPECT_EQ(check.status, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("0 errors, 0 warnings"), std::string::npos) << c.what << ": " << check.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clashes, CliNameClashTest,
    ::testing::Values(
        ClashCase{"two folders' pictures of one name",
                  {{"a/5120x2880.bmp", testing_support::GrayBmp(4, 3)},
                   {"b/5120x2880.bmp", testing_support::GrayBmp(3, 4)}},
                  "a b",
                  {"b/5120x2880.bmp: is written as 5120x2880~2.dob: 5120x2880.dob is a/5120x2880.bmp's"},
                  "5120x2880.dob,3000\n\n5120x2880~2.dob,3000\n\n"},
        ClashCase{"three inputs, one already named like the second's new name",
                  {{"a/logo.jpg", testing_support::GrayBmp(4, 3)},
                   {"b/logo.png", testing_support::GrayBmp(3, 4)},
                   {"c/logo.gif", testing_support::GrayBmp(2, 2)},
                   {"logo~2.bmp", testing_support::GrayBmp(5, 5)}},
                  "a/logo.jpg b/logo.png c/logo.gif logo~2.bmp",
                  {"b/logo.png: is written as logo~3.dob: logo.dob is a/logo.jpg's",
                   "c/logo.gif: is written as logo~4.dob: logo.dob is a/logo.jpg's"},
                  "logo.dob,3000\n\nlogo~3.dob,3000\n\nlogo~4.dob,3000\n\nlogo~2.dob,3000\n\n"},
        ClashCase{"two folders' texts of one name",
                  {{"a/notes.txt", "one"}, {"b/notes.txt", "two"}},
                  "a b",
                  {"b/notes.txt: is written as notes~2-01.txt: notes-01.txt is a/notes.txt's"},
                  "notes-01.txt,6000\nnotes~2-01.txt,6000\n"},
        ClashCase{"a still named like a frame of a GIF before it",
                  {{"x.gif", testing_support::AnimatedGif(3, 50)}, {"x-02.bmp", testing_support::GrayBmp(4, 3)}},
                  "x.gif x-02.bmp",
                  {"x-02.bmp: is written as x-02~2.dob: x-02.dob is frame 2 of x.gif"},
                  "x-01.dob,500\nx-02.dob,500\nx-03.dob,1500\n\nx-02~2.dob,3000\n\n"},
        ClashCase{"a GIF after a still named like one of its frames",
                  {{"x-02.bmp", testing_support::GrayBmp(4, 3)}, {"x.gif", testing_support::AnimatedGif(3, 50)}},
                  "x-02.bmp x.gif",
                  {"x.gif: is written as x~2-01.dob to x~2-03.dob: x-02.dob is x-02.bmp's"},
                  "x-02.dob,3000\n\nx~2-01.dob,500\nx~2-02.dob,500\nx~2-03.dob,1500\n\n"},
        ClashCase{"a still numbered past a GIF's frames keeps its name",
                  {{"x.gif", testing_support::AnimatedGif(3, 50)}, {"x-05.bmp", testing_support::GrayBmp(4, 3)}},
                  "x.gif x-05.bmp",
                  {},
                  "x-01.dob,500\nx-02.dob,500\nx-03.dob,1500\n\nx-05.dob,3000\n\n"},
        ClashCase{"a text and a picture of one stem keep it both",
                  {{"logo.txt", "words"}, {"logo.bmp", testing_support::GrayBmp(4, 3)}},
                  "logo.txt logo.bmp",
                  {},
                  "logo-01.txt,6000\nlogo.dob,3000\n\n"},
        // Names compare as the system's do (on Windows these clash: the
        // convert tests show it): here both keep their own.
        ClashCase{"two folders' names that differ in case",
                  {{"a/Logo.bmp", testing_support::GrayBmp(4, 3)}, {"b/logo.bmp", testing_support::GrayBmp(3, 4)}},
                  "a b",
                  {},
                  "Logo.dob,3000\n\nlogo.dob,3000\n\n"}));

TEST(CliJobsTest, BadCountsAreUsageErrors) {
    TempDir dir;
    // Zero, no number at all, a negative one, an empty value, and a number with something after
    // it: "2x" must not be read as 2.
    for (const char* option : {"-j 0", "-j x", "-jx", "--jobs=-1", "--jobs=", "-j 2x"}) {
        const auto run = RunCli(dir, std::string("convert ") + option + " '" PANELCAST_SAMPLES "'");
        EXPECT_EQ(run.status, 2) << option;
        EXPECT_NE(run.err.find("-j needs a whole number of workers from 1 up"), std::string::npos)
            << option << ": " << run.err;
    }
    // Here the option is the last word, with no value to take.
    EXPECT_EQ(RunCli(dir, "convert -j").status, 2);
    // All the runs above share this folder, so one look at the end shows that none of them got as
    // far as creating the package.
    EXPECT_FALSE(fs::exists(dir / "adv"));
}

}  // namespace
