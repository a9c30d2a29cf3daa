/*
 * Checks the folder steps around a conversion against real files: emptying an output folder,
 * listing a source folder's matching and left-out entries, planning its items and choosing output
 * names that do not collide. Each test fills a temporary folder of its own, so none relies on
 * another's files or on the order they run in. Calls that can report get a recording reporter,
 * whose problems are then compared; the listing calls are judged by what they return.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "converter/convert/batch.h"
#include "converter/convert/plan.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::RecordingReporter;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(ClearFolderTest, FilesGoAtEveryDepthFoldersStay) {
    TempDir dir;
    const fs::path adv = dir.Path() / "adv";
    fs::create_directories(adv / "sub" / "deeper");
    WriteFile(adv / "advertising.index", "x");
    WriteFile(adv / "sub" / "a.dob", "x");
    WriteFile(adv / "sub" / "deeper" / "b.txt", "x");
    RecordingReporter reporter;
    // The path ends in a slash here and has none in the links test, so both spellings must work.
    ClearFolder(adv.string() + "/", reporter);
    EXPECT_TRUE(reporter.Problems().empty());
    // The deepest folder can only be there if its parents stayed too.
    EXPECT_TRUE(fs::is_directory(adv / "sub" / "deeper"));
    std::size_t files = 0;
    // Folders count as 0, so the sum is the number of files left at any depth.
    for (const auto& entry : fs::recursive_directory_iterator(adv)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

TEST(ClearFolderTest, LinksAreRemovedNeverFollowed) {
    PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    TempDir dir;
    const fs::path adv = dir.Path() / "adv", outside = dir.Path() / "outside";
    fs::create_directories(adv);
    fs::create_directories(outside);
    WriteFile(outside / "keep.txt", "precious");
    fs::create_directory_symlink(outside, adv / "linked-folder");
    fs::create_symlink(outside / "keep.txt", adv / "linked-file");
    RecordingReporter reporter;
    ClearFolder(adv.string(), reporter);
    EXPECT_TRUE(reporter.Problems().empty());
    // symlink_status looks at the link itself. Plain exists(path) follows it, and would also be
    // false for a link left behind whose target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(adv / "linked-folder")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(adv / "linked-file")));
    EXPECT_EQ(testing_support::ReadFile(outside / "keep.txt"), "precious");
}

TEST(ClearFolderTest, MissingFolderIsReported) {
    TempDir dir;
    RecordingReporter reporter;
    ClearFolder(dir / "nope", reporter);
    // An assertion that ends the test, because the next line reads element 0.
    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_EQ(reporter.Problems()[0].file, dir / "nope");
}

TEST(MatchingEntriesTest, CaseBlindInNameOrderWithFolders) {
    TempDir dir;
    for (const char* name : {"b.BMP", "a.bmp", "c.bmp.txt", "d.gif", "e.Bmp"}) WriteFile(dir / name, "x");
    fs::create_directory(dir / "f.bmp");
    fs::create_directories(dir.Path() / "sub");
    WriteFile(dir.Path() / "sub" / "g.bmp", "x");
    // c.bmp.txt is out because only the end of the name counts; the folder f.bmp is in because
    // entries are matched by name, not type; sub/g.bmp is out because subfolders are not entered.
    EXPECT_EQ(MatchingEntries(dir.Path().string(), ".bmp"),
              (std::vector<std::string>{"a.bmp", "b.BMP", "e.Bmp", "f.bmp"}));
    EXPECT_TRUE(MatchingEntries(dir / "missing", ".bmp").empty());
}

TEST(LeftOutEntriesTest, FilesMatchingNeitherPatternInNameOrder) {
    PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    TempDir dir;
    for (const char* name : {"b.png", "a.BMP", "c.TXT", "d", "a.gif", ".hidden"}) WriteFile(dir / name, "x");
    fs::create_directory(dir / "sub");
    fs::create_directory_symlink(dir / "sub", dir / "sublink");  // a folder, too
    fs::create_symlink(dir / "gone.png", dir / "dangling");      // an entry all the same
    // a.BMP and c.TXT match a pattern despite their case, and sub and sublink are folders, so
    // those four are absent. The dangling link has no target to be a folder, and is listed.
    EXPECT_EQ(LeftOutEntries(dir.Path().string()),
              (std::vector<std::string>{".hidden", "a.gif", "b.png", "d", "dangling"}));
    EXPECT_TRUE(LeftOutEntries(dir / "missing").empty());
    EXPECT_EQ(LeftOutMessage({}), "");
}

TEST(PlanFolderTest, PicturesBeforeTextsAndEmptyFolderPlansNothing) {
    TempDir dir;
    for (const char* name : {"b.txt", "a.bmp", "c.BMP", "d.png"}) WriteFile(dir / name, "x");
    std::vector<std::string> seen;
    // The kind goes into each string, so one comparison checks both the grouping and the name
    // order; d.png fits neither pattern and gives no item.
    for (const auto& item : PlanFolder(dir.Path().string()))
        seen.push_back((item.kind == ConvertKind::FolderPicture ? "picture " : "text ") +
                       fs::path(item.path).filename().string());
    EXPECT_EQ(seen, (std::vector<std::string>{"picture a.bmp", "picture c.BMP", "text b.txt"}));
    EXPECT_TRUE(PlanFolder("").empty()) << "an empty path is not the root folder";
}

// The stems a plan gives its items: a later input of a taken name gets the
// next free NAME~N, one named like that already keeps its own, a text and a
// picture share a name, and a file named twice is one input. Names compare
// as the system's file names do.
TEST(ChooseOutputNamesTest, EveryInputKeepsItsOwnNamesTheSystemsWay) {
    TempDir dir;
    for (const char* folder : {"a", "b", "c"}) fs::create_directory(dir / folder);
    for (const char* name : {"a/logo.bmp", "b/logo.bmp", "c/Logo.bmp", "logo~2.bmp", "a/logo.txt"})
        WriteFile(dir / name, "x");
    auto at = [&](const char* name) { return std::string(dir / name); };
    // logo~2.bmp stands after b/logo.bmp, so the second item gets logo~3 only if the names that
    // later paths give are kept free before any stem is chosen.
    std::vector<ConvertItem> items{{ConvertKind::FolderPicture, at("a/logo.bmp")},
                                   {ConvertKind::FolderPicture, at("b/logo.bmp")},
                                   {ConvertKind::FolderPicture, at("c/Logo.bmp")},
                                   {ConvertKind::FolderPicture, at("logo~2.bmp")},
                                   {ConvertKind::FolderText, at("a/logo.txt")},
                                   {ConvertKind::FolderPicture, at("a/logo.bmp")}};
    RecordingReporter reporter;
    ChooseOutputNames(items, reporter);
    std::vector<std::string> stems;
    for (const auto& item : items) stems.push_back(item.stem);
#ifdef _WIN32
    // Logo equals logo here: ~2 is kept for logo~2.bmp and ~3 went to the second item, which
    // leaves ~4. The stem keeps the capital of its own path.
    EXPECT_EQ(stems, (std::vector<std::string>{"", "logo~3", "Logo~4", "", "", ""}));
#else
    // Logo is a name of its own here, so the third item needs no stem.
    EXPECT_EQ(stems, (std::vector<std::string>{"", "logo~3", "", "", "", ""}));
#endif
    ASSERT_GE(reporter.Count(), 1u);
    const Problem first = reporter.Problems()[0];
    EXPECT_EQ(first.kind, ProblemKind::Notice);
    EXPECT_EQ(first.file, at("b/logo.bmp"));
    EXPECT_EQ(first.message, "is written as logo~3.dob: logo.dob is " + at("a/logo.bmp") + "'s");
    // One notice for each renamed input: b/logo.bmp, and c/Logo.bmp only where its stem is not
    // empty. The repeated a/logo.bmp adds none.
    EXPECT_EQ(reporter.Count(), stems[2].empty() ? 1u : 2u);
}

}  // namespace
}  // namespace panelcast
