// The writer of the output folder: files are created relative to the folder
// it holds open, whatever stands in their way is replaced and never written
// through, and an item that fails can be taken out again whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

// For items whose warnings no test looks at.
SilentReporter silent;

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct InTheWay {
    const char* name;
    // Puts something at path; outside is a regular file outside the package.
    void (*put)(const fs::path& path, const fs::path& outside);
};

class WriterReplaces : public ::testing::TestWithParam<InTheWay> {};

TEST_P(WriterReplaces, WhatIsInTheWayOfAFileOrTheIndex) {
    if (std::string_view(GetParam().name) != "HardLink")
        PANELCAST_SKIP_ON_WINDOWS("FIFOs and symbolic links");
    TempDir dir;
    WriteFile(dir / "outside", "keep");
    OutputFolderWriter writer(dir.Path().string());
    std::string error;
    ASSERT_TRUE(writer.Open(/*create=*/true, &error)) << error;
    GetParam().put(dir / "adv/a.dob", dir / "outside");
    GetParam().put(dir / "adv/advertising.index", dir / "outside");

    writer.BeginItem("x.png", silent);
    // A FIFO would block both calls for ever if it were opened as it is.
    ASSERT_TRUE(writer.WriteWholeFile("a.dob", "\x01\x01\x00", 3, &error)) << error;
    ASSERT_TRUE(writer.AppendIndexEntry("a.dob,3000\n\n", &error)) << error;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "adv/a.dob")));
    EXPECT_EQ(ReadFile(dir / "adv/a.dob"), std::string("\x01\x01\x00", 3));
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "a.dob,3000\n\n");
    EXPECT_EQ(ReadFile(dir / "outside"), "keep");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WriterReplaces,
    ::testing::Values(
        InTheWay{"SymbolicLink", [](const fs::path& p, const fs::path& o) { fs::create_symlink(o, p); }},
        InTheWay{"LinkToAFailingDevice",
                 [](const fs::path& p, const fs::path&) { fs::create_symlink("/dev/full", p); }},
        InTheWay{"DanglingLink",
                 [](const fs::path& p, const fs::path& o) { fs::create_symlink(o.string() + ".no", p); }},
        InTheWay{"HardLink", [](const fs::path& p, const fs::path& o) { fs::create_hard_link(o, p); }},
        InTheWay{"Fifo",
                 [](const fs::path& p, const fs::path&) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }}),
    [](const ::testing::TestParamInfo<InTheWay>& info) { return std::string(info.param.name); });

TEST(PackageWriterTest, FolderInTheWayStaysAndTheFileFails) {
    TempDir dir;
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    fs::create_directories(dir / "adv/a.dob/inner");
    std::string error;
    EXPECT_FALSE(writer.WriteWholeFile("a.dob", "x", 1, &error));
    EXPECT_NE(error.find("cannot create the file"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "adv/a.dob/inner"));
    for (const char* bad : {"x\ny.dob", "x\ry.dob", "x,3000.dob", "../x.dob", "", ".."})
        EXPECT_FALSE(writer.WriteWholeFile(bad, "x", 1, &error)) << bad;
    EXPECT_EQ(FileNames(dir / "adv"), std::vector<std::string>{"a.dob"});
    EXPECT_FALSE(fs::exists(dir / "x.dob"));
}

TEST(PackageWriterTest, DropItemTakesOutTheItemsFilesAndLinesOnly) {
    TempDir dir;
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    writer.BeginItem("x.png", silent);
    ASSERT_TRUE(writer.WriteWholeFile("before.dob", "\x01\x01\x00", 3, nullptr));
    ASSERT_TRUE(writer.AppendIndexEntry("before.dob,3000\n\n", nullptr));
    writer.BeginItem("x.png", silent);
    for (const char* frame : {"anim-01.dob", "anim-02.dob"}) {
        ASSERT_TRUE(writer.WriteWholeFile(frame, "\x01\x01\x00", 3, nullptr));
        ASSERT_TRUE(writer.AppendIndexEntry(std::string(frame) + ",500\n", nullptr));
    }
    writer.DropItem();
    EXPECT_EQ(FileNames(dir / "adv"), (std::vector<std::string>{"advertising.index", "before.dob"}));
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "before.dob,3000\n\n");
}

// A file written again by a later item replaces the earlier one only once
// whole, and while that item is not in the package the earlier file is kept:
// taking the item out brings it back, the index's earlier line still names
// a sound file, and no scratch file stays.
TEST(PackageWriterTest, ItemTakenOutBringsBackTheFileItReplaced) {
    TempDir dir;
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    const auto put = [&](const char* source, const std::string& bytes) {
        writer.BeginItem(source, silent);
        ASSERT_TRUE(writer.WriteWholeFile("sunrise.dob", bytes.data(), bytes.size(), nullptr));
        ASSERT_TRUE(writer.AppendIndexEntry("sunrise.dob,3000\n\n", nullptr));
    };
    put("one/sunrise.bmp", "first");
    ASSERT_TRUE(writer.EndItem(nullptr));
    put("two/sunrise.bmp", "second");
    writer.DropItem();
    EXPECT_EQ(ReadFile(dir / "adv/sunrise.dob"), "first");
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "sunrise.dob,3000\n\n");
    EXPECT_EQ(FileNames(dir / "adv"), (std::vector<std::string>{"advertising.index", "sunrise.dob"}));

    // One that stays settles: the kept file goes, at its end or at the next item.
    put("two/sunrise.bmp", "third");
    ASSERT_TRUE(writer.EndItem(nullptr));
    put("three/sunrise.bmp", "fourth");
    writer.BeginItem("x.png", silent);
    writer.DropItem();
    EXPECT_EQ(ReadFile(dir / "adv/sunrise.dob"), "fourth");
    EXPECT_EQ(FileNames(dir / "adv"), (std::vector<std::string>{"advertising.index", "sunrise.dob"}));
}

// A run that holds the index keeps each item's lines until the item ends,
// then puts them in at once; a dropped item's lines never get there, and
// the index cleared away is made again by the next item.
TEST(PackageWriterTest, HeldIndexTakesAnItemsLinesWhenItEnds) {
    TempDir dir;
    const fs::path index = dir / "adv/advertising.index";
    {
        OutputFolderWriter writer(dir.Path().string());
        ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
        writer.HoldIndex();
        testing_support::RecordingReporter reporter;
        auto item = [&](const std::string& name, int frames) {
            writer.BeginItem(name + ".gif", reporter);
            for (int f = 1; f <= frames; ++f) {
                const std::string file = name + "-0" + std::to_string(f) + ".dob";
                ASSERT_TRUE(writer.WriteWholeFile(file, "\x01\x01\x00", 3, nullptr));
                ASSERT_TRUE(writer.AppendIndexEntry(file + ",500\n", nullptr));
            }
        };
        std::string error;
        item("a", 2);
        EXPECT_FALSE(fs::exists(index)) << "held until the item ends";
        ASSERT_TRUE(writer.EndItem(&error)) << error;
        EXPECT_EQ(ReadFile(index), "a-01.dob,500\na-02.dob,500\n");
        item("b", 1);
        writer.DropItem();
        ASSERT_TRUE(writer.EndItem(&error));
        EXPECT_EQ(ReadFile(index), "a-01.dob,500\na-02.dob,500\n");
        EXPECT_FALSE(fs::exists(dir / "adv/b-01.dob"));

        writer.Clear(reporter);
        item("c", 1);
        ASSERT_TRUE(writer.EndItem(&error)) << error;
        EXPECT_EQ(ReadFile(index), "c-01.dob,500\n") << "made again after the clearing";
        item("d", 1);  // not ended: Close puts its line in
    }
    EXPECT_EQ(ReadFile(index), "c-01.dob,500\nd-01.dob,500\n");

    // An index that cannot be written: the item's files go again.
    fs::remove(index);
    fs::create_directory(index);
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/false, nullptr));
    writer.HoldIndex();
    testing_support::RecordingReporter reporter;
    writer.BeginItem("e.bmp", reporter);
    ASSERT_TRUE(writer.WriteWholeFile("e.dob", "\x01\x01\x00", 3, nullptr));
    ASSERT_TRUE(writer.AppendIndexEntry("e.dob,3000\n\n", nullptr));
    std::string error;
    EXPECT_FALSE(writer.EndItem(&error));
    EXPECT_NE(error.find("cannot open the index"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "adv/e.dob"));
}

TEST(PackageWriterTest, ClearsTheFolderItOpenedNeverALinkPutInItsPlace) {
    PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    TempDir dir;
    fs::create_directory(dir / "victim");
    WriteFile(dir / "victim/keep.txt", "keep");
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    WriteFile(dir / "adv/old.dob", "x");
    fs::create_directory(dir / "adv/sub");
    fs::create_directory_symlink(dir / "victim", dir / "adv/sub/link");
    // Swapped between opening and clearing.
    fs::rename(dir / "adv", dir / "moved");
    fs::create_directory_symlink(dir / "victim", dir / "adv");
    EXPECT_FALSE(writer.IsCurrent());
    testing_support::RecordingReporter reporter;
    writer.Clear(reporter);
    EXPECT_TRUE(reporter.Lines().empty());
    EXPECT_EQ(FileNames(dir / "victim"), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(FileNames(dir / "moved"), std::vector<std::string>{"sub"});
    EXPECT_TRUE(FileNames(dir / "moved/sub").empty());

    std::string error;
    EXPECT_FALSE(writer.Open(/*create=*/true, &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_FALSE(writer.IsOpen());
}

// Down into every folder and back up to its siblings: every file at every
// depth goes, every folder stays.
TEST(PackageWriterTest, ClearingEmptiesEveryFolderAndKeepsThem) {
    TempDir dir;
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    const std::vector<std::string> folders = {"a", "a/b", "a/b/c", "a/b2", "a/b2/c", "z"};
    for (const auto& folder : folders) {
        fs::create_directories(dir.Path() / "adv" / folder);
        WriteFile(dir.Path() / "adv" / folder / "f.dob", "x");
        WriteFile(dir.Path() / "adv" / folder / "g-01.txt", "x");
    }
    WriteFile(dir / "adv/top.dob", "x");
    testing_support::RecordingReporter reporter;
    writer.Clear(reporter);
    EXPECT_TRUE(reporter.Lines().empty()) << reporter.Lines().front();
    EXPECT_EQ(FileNames(dir / "adv"), (std::vector<std::string>{"a", "z"}));
    EXPECT_EQ(FileNames(dir / "adv/a"), (std::vector<std::string>{"b", "b2"}));
    EXPECT_EQ(FileNames(dir / "adv/a/b"), (std::vector<std::string>{"c"}));
    EXPECT_EQ(FileNames(dir / "adv/a/b2"), (std::vector<std::string>{"c"}));
    for (const char* leaf : {"a/b/c", "a/b2/c", "z"})
        EXPECT_TRUE(FileNames(dir.Path() / "adv" / leaf).empty()) << leaf;
}

#ifndef _WIN32
// A chain of depth folders "d" below folder, each holding a file "f",
// made with one descriptor at a time.
void MakeDeepChain(const fs::path& folder, int depth) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << level;
        const int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(child, 0) << level;
        ::close(fd);
        fd = child;
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(file, 0) << level;
        ASSERT_EQ(::write(file, "x", 1), 1);
        ::close(file);
    }
    ::close(fd);
}

// Counts the levels of the chain and the files left in them, then takes
// the chain apart from the top (its paths are too long for a path-based
// removal): each second level is moved up and the emptied first removed.
void CountAndRemoveDeepChain(const fs::path& folder, int& levels, int& files) {
    levels = files = 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    struct stat info {};
    while (::fstatat(fd, "d", &info, AT_SYMLINK_NOFOLLOW) == 0) {
        ++levels;
        if (::unlinkat(fd, "d/f", 0) == 0) ++files;
        const bool deeper = ::fstatat(fd, "d/d", &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (deeper) {
            ASSERT_EQ(::renameat(fd, "d/d", fd, "next"), 0);
        }
        ASSERT_EQ(::unlinkat(fd, "d", AT_REMOVEDIR), 0);
        if (deeper) {
            ASSERT_EQ(::renameat(fd, "next", fd, "d"), 0);
        }
    }
    ::close(fd);
}

// 20,000 nested folders are cleared with a handful of descriptors: the
// clearing holds one folder open at a time and keeps no call per level.
TEST(PackageWriterTest, ClearsFoldersOfAnyDepthWithFewDescriptors) {
    constexpr int kDepth = 20000;
    TempDir dir;
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    WriteFile(dir / "adv/old.dob", "x");
    MakeDeepChain(dir / "adv", kDepth);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    few.rlim_cur = 32;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    testing_support::RecordingReporter reporter;
    writer.Clear(reporter);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_TRUE(reporter.Lines().empty()) << reporter.Lines().front();
    EXPECT_FALSE(fs::exists(dir / "adv/old.dob"));
    int levels = 0, files = 0;
    CountAndRemoveDeepChain(dir / "adv", levels, files);
    EXPECT_EQ(levels, kDepth) << "the folders stay";
    EXPECT_EQ(files, 0);
}

// Another file system mounted inside the output folder (a tmpfs), and a
// folder of the same file system bound there, are not the package's:
// neither is entered or emptied, and each is named in a warning.
TEST(PackageWriterTest, ClearingLeavesWhatIsMountedInsideTheFolder) {
    TempDir dir;
    fs::create_directories(dir / "elsewhere");
    WriteFile(dir / "elsewhere/keep.txt", "keep");
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    testing_support::ScratchMount disk(dir / "adv/sub/disk", 1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    testing_support::BindMount bound(dir / "elsewhere", dir / "adv/bound");
    if (!bound.Mounted()) GTEST_SKIP() << "cannot bind a folder here (needs root)";
    WriteFile(dir / "adv/sub/disk/keep.txt", "keep");
    WriteFile(dir / "adv/sub/old-01.txt", "x");
    WriteFile(dir / "adv/old.dob", "x");
    testing_support::RecordingReporter reporter;
    writer.Clear(reporter);
    EXPECT_EQ(ReadFile(dir / "adv/sub/disk/keep.txt"), "keep");
    EXPECT_EQ(ReadFile(dir / "elsewhere/keep.txt"), "keep");
    EXPECT_FALSE(fs::exists(dir / "adv/old.dob"));
    EXPECT_FALSE(fs::exists(dir / "adv/sub/old-01.txt"));
    std::vector<std::string> lines = reporter.Lines();
    std::sort(lines.begin(), lines.end());
    const std::string adv = writer.OutputDir();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         adv + "bound: is left as it is: another file system is mounted there",
                         adv + "sub/disk: is left as it is: another file system is mounted there"}));
    for (const auto& problem : reporter.Problems()) EXPECT_EQ(problem.kind, ProblemKind::Warning);
}
#endif

// A file written again from another source is replaced, and said; the same
// source again (a picture added twice) is not, nor anything the run no
// longer holds: a file taken out again, or the folder cleared.
TEST(PackageWriterTest, FileWrittenAgainFromAnotherSourceIsWarnedNamingBoth) {
    TempDir dir;
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    testing_support::RecordingReporter reporter;
    auto write = [&](const char* source, const char* name, const char* bytes) {
        writer.BeginItem(source, reporter);
        ASSERT_TRUE(writer.WriteWholeFile(name, bytes, 1, nullptr));
    };
    write("in/small.jpeg", "small.dob", "a");
    write("in/small.jpeg", "small.dob", "b");
    EXPECT_EQ(reporter.Count(), 0u);
    write("small.tiff", "small.dob", "c");
    write("in/small.jpeg", "small.dob", "d");
    const std::string dob = writer.OutputDir() + "small.dob";
    ASSERT_EQ(reporter.Count(), 2u);
    for (const auto& problem : reporter.Problems()) {
        EXPECT_EQ(problem.kind, ProblemKind::Warning);
        EXPECT_EQ(problem.file, dob);
    }
    EXPECT_EQ(reporter.Lines().at(0),
              dob +
                  ": written from in/small.jpeg and again from small.tiff, which replaces it; the "
                  "index names the one file for both (rename one of them)");
    EXPECT_NE(reporter.Lines().at(1).find("from small.tiff and again from in/small.jpeg"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "adv/small.dob"), "d");

    reporter.Clear();
    writer.BeginItem("x.gif", reporter);
    ASSERT_TRUE(writer.WriteWholeFile("x-01.dob", "a", 1, nullptr));
    writer.DropItem();
    write("x-01.png", "x-01.dob", "b");
    writer.Clear(reporter);
    write("small.tiff", "small.dob", "e");
    EXPECT_EQ(reporter.Count(), 0u) << reporter.Lines().at(0);
}

// A file the index named before the run is named twice only once an item
// that writes it again is in the package: not while the item may still be
// taken out, nor after it was, nor after a stopped run rolled it back.
TEST(PackageWriterTest, NamedTwiceIsWarnedOnlyOfAnItemThatStays) {
    TempDir dir;
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    writer.HoldIndex();
    writer.NoteIndexedBefore({"a-01.dob", "a-02.dob", "t-01.txt"});
    testing_support::RecordingReporter reporter;
    const auto animation = [&] {
        writer.BeginItem("a.gif", reporter);
        for (const char* frame : {"a-01.dob", "a-02.dob"}) {
            ASSERT_TRUE(writer.WriteWholeFile(frame, "\x01\x01\x00", 3, nullptr));
            ASSERT_TRUE(writer.AppendIndexEntry(std::string(frame) + ",500\n", nullptr));
        }
    };
    animation();
    EXPECT_EQ(reporter.Count(), 0u) << reporter.Lines().at(0);
    writer.DropItem();
    EXPECT_EQ(reporter.Count(), 0u) << reporter.Lines().at(0);
    writer.BeginItem("t.txt", reporter);
    ASSERT_TRUE(writer.WriteWholeFile("t-01.txt", "t", 1, nullptr));
    writer.RollBackUnfinished();
    EXPECT_EQ(reporter.Count(), 0u) << reporter.Lines().at(0);

    animation();
    std::string error;
    ASSERT_TRUE(writer.EndItem(&error)) << error;
    // One line for the item's frames, not one a file.
    EXPECT_EQ(reporter.Lines(), std::vector<std::string>{"replaced 2 frames of a that adv held from before; the "
                                                         "index now names them twice (use --clear to start afresh)"});
}

// What a killed run left, as the next run finds it: the package of version 1
// (a text of 3 pages), the journal of a run that wrote version 2 (4 pages:
// 3 replaced, 1 new) and the copies it kept, the index as the kill left it.
struct KilledRun {
    const char* name;
    const char* journal;  // after the records of the four pages
    const char* index;    // after version 1's lines
    bool whole;           // the append was whole: version 2 stays
};

class WriterRecovers : public ::testing::TestWithParam<KilledRun> {};

TEST_P(WriterRecovers, EveryItemWhollyOldOrWhollyNew) {
    TempDir dir;
    fs::create_directories(dir.Path() / "adv");
    const std::string v1 = "t-01.txt,6000\nt-02.txt,6000\nt-03.txt,6000\n";
    for (int page = 1; page <= 3; ++page) {
        const std::string name = "t-0" + std::to_string(page) + ".txt";
        WriteFile(dir / ("adv/" + name), "new " + name);
        WriteFile(dir / ("adv/.panelcast,old," + std::to_string(page)), "old " + name);
    }
    WriteFile(dir / "adv/t-04.txt", "new t-04.txt");
    WriteFile(dir / "adv/.panelcast,new,x", "half a page");
    WriteFile(dir / "adv/advertising.index", v1 + GetParam().index);
    const std::string start = std::to_string(v1.size()), end = std::to_string(2 * v1.size() + 14);
    std::string journal = "O .panelcast,old,1 t-01.txt\nO .panelcast,old,2 t-02.txt\nO .panelcast,old,3 t-03.txt\n"
                          "R 7 t-04.txt\n";
    for (std::string_view rest = GetParam().journal; !rest.empty();) {
        // START and END stand for where the append of version 2 begins and ends.
        const auto at = rest.find_first_of("SE");
        journal.append(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        journal.append(rest[at] == 'S' ? start : end);
        rest.remove_prefix(at + 1);
    }
    WriteFile(dir / "adv/.panelcast,journal", journal);

    testing_support::RecordingReporter reporter;
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/false, nullptr));
    ASSERT_EQ(writer.Lock(/*wait=*/false, nullptr), OutputFolderWriter::LockResult::Taken);
    writer.Recover(&reporter);
    const bool whole = GetParam().whole;
    EXPECT_EQ(FileNames(dir / "adv"),
              whole ? (std::vector<std::string>{"advertising.index", "t-01.txt", "t-02.txt", "t-03.txt", "t-04.txt"})
                    : (std::vector<std::string>{"advertising.index", "t-01.txt", "t-02.txt", "t-03.txt"}));
    for (int page = 1; page <= 3; ++page) {
        const std::string name = "t-0" + std::to_string(page) + ".txt";
        EXPECT_EQ(ReadFile(dir / ("adv/" + name)), (whole ? "new " : "old ") + name);
    }
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), v1 + (whole ? GetParam().index : ""));
    EXPECT_EQ(reporter.Count(), whole ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, WriterRecovers,
    ::testing::Values(
        // Killed before the append: nothing of it is in the index.
        KilledRun{"BeforeTheAppend", "", "", false},
        // Killed half-way through the append.
        KilledRun{"InTheAppend", "C S E t-01.txt,t-02.txt,t-03.txt,t-04.txt\n", "t-01.txt,6000\nt-0", false},
        // The append was whole: the item is in, its kept copies go.
        KilledRun{"AfterTheAppend", "C S E t-01.txt,t-02.txt,t-03.txt,t-04.txt\n",
                  "t-01.txt,6000\nt-02.txt,6000\nt-03.txt,6000\nt-04.txt,6000\n", true},
        // An append cut back (a full disk), then the item's own, killed.
        KilledRun{"AfterAnAppendCutBack",
                  "C S E t-01.txt,t-02.txt,t-03.txt,t-04.txt\nC S E t-01.txt,t-02.txt,t-03.txt,t-04.txt\n", "t-01.tx",
                  false},
        // A record cut short by the kill says nothing.
        KilledRun{"RecordCutShort", "C S E t-01.txt,t-0", "", false}),
    [](const ::testing::TestParamInfo<KilledRun>& info) { return std::string(info.param.name); });

TEST(PackageWriterTest, OneLockPerFolderAcrossWriters) {
    TempDir dir;
    OutputFolderWriter first(dir.Path().string()), second(dir.Path().string());
    ASSERT_TRUE(first.Open(/*create=*/true, nullptr));
    ASSERT_TRUE(second.Open(/*create=*/false, nullptr));
    EXPECT_EQ(first.Lock(/*wait=*/false, nullptr), OutputFolderWriter::LockResult::Taken);
    EXPECT_EQ(second.Lock(/*wait=*/false, nullptr), OutputFolderWriter::LockResult::Busy);
    first.Close();
    EXPECT_EQ(second.Lock(/*wait=*/false, nullptr), OutputFolderWriter::LockResult::Taken);
}

}  // namespace
}  // namespace panelcast
