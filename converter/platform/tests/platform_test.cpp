// The POSIX layer: what its callers rely on and cannot see from outside
// (links never followed, nothing waited for, the lock between handles).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <sys/stat.h>

#include "converter/platform/charset.h"
#include "converter/platform/file.h"
#include "converter/platform/folder.h"
#include "converter/platform/process.h"
#include "converter/platform/utf8_tail.h"
#include "tests/support/test_support.h"

namespace panelcast::platform {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Returning true keeps the listing going. The set drops order and repeats, so callers compare only
// which names exist, and a name given twice would go unnoticed.
std::set<std::string> Names(const Folder& folder) {
    std::set<std::string> names;
    SystemError error;
    EXPECT_TRUE(folder.List(
        [&](const std::string& name) {
            names.insert(name);
            return true;
        },
        error));
    return names;
}

TEST(PlatformFolder, OpensOnlyRealFoldersUnlessLinksAreFollowed) {
    PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    WriteFile(dir / "file", "x");
    SystemError error;
    EXPECT_TRUE(Folder::Open(dir / "real", Links::Refuse, error));
    EXPECT_FALSE(Folder::Open(dir / "link", Links::Refuse, error));
    // Either fault may come back for a refused link, so code that calls Open must not rely on
    // telling the two apart.
    EXPECT_TRUE(error.fault == Fault::Link || error.fault == Fault::NotFolder);
    EXPECT_TRUE(Folder::Open(dir / "link", Links::Follow, error));
    EXPECT_FALSE(Folder::Open(dir / "file", Links::Follow, error));
    EXPECT_EQ(error.fault, Fault::NotFolder);
    EXPECT_FALSE(Folder::Open(dir / "missing", Links::Follow, error));
    EXPECT_EQ(error.fault, Fault::NotFound);
    // The text depends on the fault alone here: an error from a failed open reads the same as one
    // built by hand.
    EXPECT_EQ(Describe(error), Describe(ErrorOf(Fault::NotFound)));

    const auto top = Folder::Open(dir.Path().string(), Links::Refuse, error);
    ASSERT_TRUE(top);
    // OpenFolder takes no Links argument: a link below an open folder is refused, even one that
    // leads to a real folder beside it.
    EXPECT_FALSE(top->OpenFolder("link", error));
    EXPECT_TRUE(error.fault == Fault::Link || error.fault == Fault::NotFolder);
}

// A message names a failure in the same words on Windows as on Linux, where
// Windows' own sentences would differ for the same case ("The system cannot
// find the path specified").
TEST(PlatformFault, NamesEachFailureInTheSameWordsOnEverySystem) {
    const struct {
        Fault fault;
        const char* sentence;
    } cases[] = {
        {Fault::NotFound, "No such file or directory"},
        {Fault::Exists, "File exists"},
        {Fault::Link, "Too many levels of symbolic links"},
        {Fault::NotFolder, "Not a directory"},
        {Fault::IsFolder, "Is a directory"},
        {Fault::NoReader, "No such device or address"},
        {Fault::WouldBlock, "Resource temporarily unavailable"},
        {Fault::NoSpace, "No space left on device"},
        {Fault::Closed, "Bad file descriptor"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(ErrorOf(c.fault)), c.sentence);

    // What the system itself returns: a file missing, and one in a folder
    // that is missing (ERROR_PATH_NOT_FOUND on Windows).
    TempDir dir;
    for (const fs::path& name : {dir.Path() / "missing.txt", dir.Path() / "missing" / "file.txt"}) {
        SystemError error;
        EXPECT_FALSE(File::OpenForReading(name.string(), error));
        EXPECT_EQ(error.fault, Fault::NotFound) << name;
        EXPECT_EQ(Describe(error), "No such file or directory") << name;
    }
}

// Windows has neither FIFOs nor symbolic links that Wine makes for real: it
// runs the rest.
TEST(PlatformFolder, CreatesOnlyNewFilesAndNeverWritesThroughALink) {
    TempDir dir;
#ifndef _WIN32
    // The target does not exist, so a create or append that followed the link would make
    // "elsewhere", which is checked for below.
    fs::create_symlink(dir / "elsewhere", dir / "dangling");
#endif
    SystemError error;
    const auto folder = Folder::Open(dir.Path().string(), Links::Refuse, error);
    ASSERT_TRUE(folder);

    auto file = folder->CreateFile("new.dob", error);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->WriteAll("abc", 3, error));
    ASSERT_TRUE(file->Close(error));
    EXPECT_EQ(ReadFile(dir / "new.dob"), "abc");
    // The refused second create must also leave the contents alone: the file still holds "abc"
    // when it is renamed further down.
    EXPECT_FALSE(folder->CreateFile("new.dob", error));
    EXPECT_EQ(error.fault, Fault::Exists);
#ifndef _WIN32
    // The link's own name counts as taken although its target is missing. Appending accepts
    // existing names, so there the same link fails as Link instead of Exists.
    EXPECT_FALSE(folder->CreateFile("dangling", error));
    EXPECT_EQ(error.fault, Fault::Exists);
    EXPECT_FALSE(folder->OpenForAppending("dangling", error));
    EXPECT_EQ(error.fault, Fault::Link);
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));

    // A FIFO without a reader is refused at once instead of waited for.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(folder->OpenForAppending("fifo", error));
    EXPECT_EQ(error.fault, Fault::NoReader);
#endif

    auto index = folder->OpenForAppending("index", error);
    ASSERT_TRUE(index);
    ASSERT_TRUE(index->WriteAll("one\ntwo\n", 8, error));
    // Keeps the first 4 of 8 bytes, which is "one" and its line feed. The file is read back while
    // index is still open, so written bytes must not linger in a buffer.
    ASSERT_TRUE(index->Truncate(4, error));
    EXPECT_EQ(ReadFile(dir / "index"), "one\n");

    // Both names now stand for one file, and an existing target is refused. Rename does replace
    // its target, but only the name "index" moves on to the new file; "index.kept" still gives the
    // old contents.
    ASSERT_TRUE(folder->Link("index", "index.kept", error));
    EXPECT_FALSE(folder->Link("index", "index.kept", error));
    EXPECT_EQ(error.fault, Fault::Exists);
    ASSERT_TRUE(index->Close(error));  // Windows replaces no file that is open
    ASSERT_TRUE(folder->Rename("new.dob", "index", error));
    EXPECT_EQ(ReadFile(dir / "index"), "abc");
    EXPECT_EQ(ReadFile(dir / "index.kept"), "one\n");
#ifdef _WIN32
    const char* removed = "index.kept";
#else
    // Removing the dangling link has to work on the link itself, since there is no target to
    // remove.
    const char* removed = "dangling";
#endif
    EXPECT_TRUE(folder->Remove(removed, error));
    EXPECT_FALSE(folder->Remove(removed, error));
    EXPECT_EQ(error.fault, Fault::NotFound);
}

TEST(PlatformFolder, ListsFromTheFirstEntryEveryTimeAndWhileRemoving) {
    TempDir dir;
    for (const char* name : {"a", "b", "c"}) WriteFile(dir / name, "");
    fs::create_directory(dir / "sub");
    SystemError error;
    const auto folder = Folder::Open(dir.Path().string(), Links::Refuse, error);
    ASSERT_TRUE(folder);
    const std::set<std::string> all{"a", "b", "c", "sub"};
    EXPECT_EQ(Names(*folder), all);
    // The same handle is listed again: a read position left at the end by the first pass would
    // give an empty set.
    EXPECT_EQ(Names(*folder), all);

    ASSERT_TRUE(folder->List(
        [&](const std::string& name) {
            // The visitor has its own error, so a failed removal does not overwrite the one List
            // reports through.
            SystemError failure;
            const auto info = folder->InfoOf(name, Links::Refuse, failure);
            // Files and folders need different calls. A failure returns false, and the entry left
            // behind would show up in the final check.
            return info && (info->kind == FileKind::Folder ? folder->RemoveFolder(name, failure)
                                                           : folder->Remove(name, failure));
        },
        error));
    EXPECT_TRUE(Names(*folder).empty());
}

TEST(PlatformFolder, LockIsHeldAgainstOtherHandlesUntilClosed) {
    TempDir dir;
    SystemError error;
    auto first = Folder::Open(dir.Path().string(), Links::Refuse, error);
    // Both handles belong to this process, so the lock must be tied to the handle: one owned by
    // the process as a whole would let the second attempt through.
    auto second = Folder::Open(dir.Path().string(), Links::Refuse, error);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Lock(false, error), Folder::LockResult::Taken);
    EXPECT_EQ(second->Lock(false, error), Folder::LockResult::Busy);
    // Destroying the handle is what gives the lock up; no separate unlock is called.
    first.reset();
    EXPECT_EQ(second->Lock(false, error), Folder::LockResult::Taken);
}

TEST(PlatformFile, ReadsAtAnOffsetAndOpensAFifoWithoutWaiting) {
    PANELCAST_SKIP_ON_WINDOWS("FIFOs and symbolic links");
    TempDir dir;
    WriteFile(dir / "text", "0123456789");
    SystemError error;
    auto file = File::OpenForReading(dir / "text", error);
    ASSERT_TRUE(file);
    const auto info = file->Info(error);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, FileKind::Regular);
    EXPECT_EQ(info->size, 10u);
    char bytes[8] = {};
    // Only 4 of the 10 bytes lie at or after offset 6, so asking for 8 gives a short count, not a
    // failure. An offset past the end gives 0 in the same way.
    EXPECT_EQ(file->ReadAt(6, bytes, sizeof bytes, error), 4u);
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_EQ(file->ReadAt(20, bytes, sizeof bytes, error), 0u);

    const auto same = InfoOfPath(dir / "text", Links::Follow, error);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->SameFileAs(*info));

    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // An ordinary blocking open for reading would wait here for a writer that never comes, and the
    // test would hang.
    auto fifo = File::OpenForReading(dir / "fifo", error);
    ASSERT_TRUE(fifo);
    EXPECT_EQ(fifo->Info(error)->kind, FileKind::Fifo);

    fs::create_symlink(dir / "text", dir / "link");
    // The link leads to an existing file, which must be neither opened nor emptied. The fault is
    // Link here, where Folder::CreateFile gives Exists.
    EXPECT_FALSE(File::CreateAtPath(dir / "link", error));
    EXPECT_EQ(error.fault, Fault::Link);
    EXPECT_EQ(ReadFile(dir / "text"), "0123456789");
}

// A current folder longer than MAX_PATH, with a name outside every ANSI
// code page, comes back whole (in UTF-8 on Windows).
TEST(PlatformFile, TheCurrentFolderIsReadWhole) {
    TempDir root;
    fs::path deep = root.Path() / fs::u8path("\u4E2D\u6587-\u00E9");
    while (deep.native().size() < 400) deep /= std::string(60, 'd');
    fs::create_directories(deep);
    testing_support::CurrentDirectory cwd(deep);
    // (MinGW's std::filesystem::current_path gives an empty path there.)
    SystemError error;
    const std::u8string made = deep.u8string();
    EXPECT_EQ(CurrentFolder(error), std::string(made.begin(), made.end()));
}

// Names outside ASCII go to the system and come back from it as UTF-8 on
// every call of the layer: on Windows none of them passes through the ANSI
// code page, which holds few of these letters or none (the test looks at
// them on disk through std::filesystem's u8path, which widens them itself).
TEST(PlatformFile, NamesOutsideAsciiReachTheSystemWholeAndComeBackSo) {
    const char* const names[] = {
        "caf\xC3\xA9",               // café: in the Western code pages only
        "\xE4\xB8\xAD\xE6\x96\x87",  // 中文: in no Western code page
        "\xCE\xA9-\xC3\x9F",         // Ω-ß
        "smile-\xF0\x9F\x98\x80",    // beyond the BMP: a surrogate pair in UTF-16
    };
    TempDir dir;
    const std::string root = dir.Path().string() + kSeparator;
    for (const std::string name : names) {
        SCOPED_TRACE(name);
        const std::string folderPath = root + name;
        const fs::path onDisk = dir.Path() / fs::u8path(name);
        SystemError error;
        ASSERT_TRUE(MakeFolder(folderPath, error)) << Describe(error);
        EXPECT_TRUE(fs::is_directory(onDisk));
        const auto folderInfo = InfoOfPath(folderPath, Links::Follow, error);
        ASSERT_TRUE(folderInfo) << Describe(error);
        EXPECT_EQ(folderInfo->kind, FileKind::Folder);

        // A file of the same name inside, by its whole path.
        const std::string filePath = folderPath + kSeparator + name + ".txt";
        auto created = File::CreateAtPath(filePath, error);
        ASSERT_TRUE(created) << Describe(error);
        ASSERT_TRUE(created->WriteAll("bytes", 5, error));
        ASSERT_TRUE(created->Close(error));
        EXPECT_EQ(ReadFile(onDisk / fs::u8path(name + ".txt")), "bytes");
        EXPECT_TRUE(IsReadableFile(filePath));
        auto read = File::OpenForReading(filePath, error);
        ASSERT_TRUE(read) << Describe(error);
        char bytes[5] = {};
        EXPECT_EQ(read->ReadAt(0, bytes, sizeof bytes, error), 5u);
        const auto fileInfo = InfoOfPath(filePath, Links::Refuse, error);
        ASSERT_TRUE(fileInfo) << Describe(error);
        EXPECT_EQ(fileInfo->size, 5u);

        // The folder held open lists the name as it was given, and finds
        // it again by that name.
        const auto folder = Folder::Open(folderPath, Links::Refuse, error);
        ASSERT_TRUE(folder) << Describe(error);
        EXPECT_EQ(Names(*folder), std::set<std::string>{name + ".txt"});
        const auto inside = folder->InfoOf(name + ".txt", Links::Follow, error);
        ASSERT_TRUE(inside) << Describe(error);
        EXPECT_TRUE(inside->SameFileAs(*fileInfo));

        read.reset();  // Windows renames and removes no file that is open
        const std::string renamed = folderPath + kSeparator + "renamed-" + name;
        ASSERT_TRUE(RenamePath(filePath, renamed, error)) << Describe(error);
        EXPECT_EQ(Names(*folder), std::set<std::string>{"renamed-" + name});
        ASSERT_TRUE(RemovePath(renamed, error)) << Describe(error);
        EXPECT_TRUE(Names(*folder).empty());
    }
    SystemError error;
    const auto top = Folder::Open(dir.Path().string(), Links::Refuse, error);
    ASSERT_TRUE(top);
    EXPECT_EQ(Names(*top), std::set<std::string>(std::begin(names), std::end(names)));
}

// What goes to a console in pieces is cut only between characters.
TEST(PlatformConsole, AWholeUtf8PrefixLeavesOnlyACharacterCutShort) {
    struct Case {
        const char* text;
        std::size_t whole;
    };
    const Case cases[] = {
        {"", 0},
        {"plain", 5},
        {"caf\xC3\xA9", 5},        // ends in a whole two-byte character
        {"caf\xC3", 3},            // its lead byte alone
        {"\xE4\xB8\xAD", 3},       // a whole three-byte character
        {"a\xE4\xB8", 1},          // two of its three bytes
        {"a\xF0\x9F\x98", 1},      // three of four
        {"a\xF0\x9F\x98\x80", 5},  // all four
        {"a\x80\x80\x80\x80", 5},  // no lead byte: not UTF-8, not held back
    };
    for (const Case& c : cases) EXPECT_EQ(WholeUtf8Length(c.text), c.whole) << c.text;
}

TEST(PlatformCharset, StopsAtEachKindOfTrouble) {
    EXPECT_FALSE(CharsetConverter::Open("UTF-16LE", "NO-SUCH-CHARSET"));
    // The target charset comes first and the source second: the inputs below are UTF-8, and each
    // of their ASCII letters becomes two bytes.
    auto converter = CharsetConverter::Open("UTF-16LE", "UTF-8");
    ASSERT_TRUE(converter);
    struct Case {
        std::string input;
        std::size_t room;
        CharsetConverter::Stop stop;
        std::size_t left;  // bytes of input not converted
    };
    // In the second case 4 bytes of room hold "ab" as UTF-16, so "cd" is left. 0xFF can never
    // occur in UTF-8, so it stays unread together with "b". 0xC3 starts a two-byte character whose
    // second byte is missing. The split literal keeps "b" out of the hex escape.
    const Case cases[] = {
        {"ab", 8, CharsetConverter::Stop::Done, 0},
        {"abcd", 4, CharsetConverter::Stop::OutputFull, 2},
        {"a\xFF"
         "b",
         8, CharsetConverter::Stop::Invalid, 2},
        {"a\xC3", 8, CharsetConverter::Stop::Incomplete, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // One converter serves all cases, and some stop partway, so its state is cleared before
        // each.
        converter->Reset();
        std::string_view in = c.input;
        char buffer[8];
        char* out = buffer;
        std::size_t outLeft = c.room;
        // Convert moves in, out and outLeft along as it goes. After the invalid case out has
        // advanced by 2 and outLeft has dropped from 8 to 6, for the "a" before the bad byte.
        EXPECT_EQ(converter->Convert(in, out, outLeft), c.stop);
        EXPECT_EQ(in.size(), c.left);
        EXPECT_EQ(static_cast<std::size_t>(out - buffer), c.room - outLeft);
    }
}

// A byte that a code page does not define is no character, on Windows as
// with iconv: code page 1252 has no 0x81, 0x8D, 0x8F, 0x90 or 0x9D, which
// Windows' own table turns into C1 controls. Its other bytes convert,
// 0x80 to the euro sign.
TEST(PlatformCharset, BytesACodePageDoesNotDefineAreNoCharacters) {
    auto converter = CharsetConverter::Open("UTF-16LE", "CP1252");
    ASSERT_TRUE(converter);
    for (const char hole : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(hole)));
        converter->Reset();
        const std::string input = std::string("a") + hole + "b";
        std::string_view in = input;
        char buffer[8];
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        EXPECT_EQ(converter->Convert(in, out, outLeft), CharsetConverter::Stop::Invalid);
        EXPECT_EQ(in.size(), 2u);
    }
    std::string_view in = "\x80\x9F";
    char buffer[4];
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    ASSERT_EQ(converter->Convert(in, out, outLeft), CharsetConverter::Stop::Done);
    EXPECT_EQ(std::string(buffer, 4), std::string("\xAC\x20\x78\x01", 4));  // U+20AC, U+0178
}

// Runs script in dir, keeping lines of its standard error, and waits for
// how it ended; none when it did not start or did not end within 30 s.
std::optional<ScriptEnd> RunToItsEnd(const TempDir& dir, const char* script, std::size_t lines) {
    // Shared with the thread that tells the end, which may come too late.
    auto ended = std::make_shared<std::promise<ScriptEnd>>();
    const std::string why = StartShellScript(
        dir.Path().string(), dir / script, [ended](const ScriptEnd& end) { ended->set_value(end); }, lines);
    if (!why.empty()) {
        ADD_FAILURE() << script << ": " << why;
        return std::nullopt;
    }
    auto future = ended->get_future();
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << script << " did not end";
        return std::nullopt;
    }
    return future.get();
}

#ifndef _WIN32
// A container's CPU limit counts as processors, rounded up; no limit, or a
// file that says something else, counts as none.
TEST(PlatformProcess, ACpuQuotaGivesItsProcessorsRoundedUp) {
    const std::pair<const char*, unsigned> cases[] = {
        {"200000 100000\n", 2}, {"150000 100000", 2}, {"50000 100000\n", 1}, {"100000 100000", 1},
        {"max 100000\n", 0},    {"-1 100000", 0},     {"0 100000", 0},        {"100000 0", 0},
        {"", 0},                 {"100000", 0},        {"1x 100000", 0},       {"100000 100000 7", 0},
    };
    for (const auto& [text, processors] : cases) EXPECT_EQ(ProcessorsOfCpuQuota(text), processors) << text;
    EXPECT_GE(UsableProcessors(), 1u);
}
#endif

// The script runs in its folder with its standard error read to its end;
// how it ended comes back on the waiting thread. One that is not there or
// cannot be read never starts.
TEST(PlatformProcess, AShellScriptTellsHowItEndedAndWhatItSaidLast) {
    PANELCAST_SKIP_ON_WINDOWS("these are shell scripts; cmd runs batch files there");
    TempDir dir;
    WriteFile(dir / "ok.sh", "pwd > where\n");
    WriteFile(dir / "fails.sh", "for n in 1 2 3 4; do echo \"line $n\" >&2; done\nexit 7\n");
    WriteFile(dir / "killed.sh", "kill -TERM $$\n");
    fs::create_directory(dir / "folder.sh");
    struct Case {
        const char* script;
        int exitStatus;
        int signal;
        const char* errorTail;
    };
    const Case cases[] = {
        {"ok.sh", 0, 0, ""}, {"fails.sh", 7, 0, "line 2\nline 3\nline 4"}, {"killed.sh", 0, 15, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto end = RunToItsEnd(dir, c.script, 3);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exitStatus, c.exitStatus);
        EXPECT_EQ(end->signal, c.signal);
        EXPECT_EQ(end->errorTail, c.errorTail);
        EXPECT_EQ(end->Succeeded(), c.exitStatus == 0 && c.signal == 0);
    }
    EXPECT_EQ(ReadFile(dir.Path() / "where"), dir.Path().string() + "\n");
    EXPECT_EQ(StartShellScript(dir.Path().string(), dir / "missing.sh"), "no such file");
    EXPECT_EQ(StartShellScript(dir.Path().string(), dir / "folder.sh"), "is no regular file");
}

// The same for the batch files cmd runs on Windows; the lines they end in
// CR LF come back ending in line feeds.
TEST(PlatformProcess, ABatchFileTellsHowItEndedAndWhatItSaidLast) {
#ifndef _WIN32
    GTEST_SKIP() << "batch files are Windows'";
#endif
    TempDir dir;
    WriteFile(dir / "ok.bat", "@cd > where\r\n");
    WriteFile(dir / "fails.bat", "@echo first>&2\r\n@echo second>&2\r\n@echo third>&2\r\n@exit 7\r\n");
    struct Case {
        const char* script;
        int exitStatus;
        const char* errorTail;
    };
    for (const Case& c : {Case{"ok.bat", 0, ""}, Case{"fails.bat", 7, "second\nthird"}}) {
        SCOPED_TRACE(c.script);
        const auto end = RunToItsEnd(dir, c.script, 2);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exitStatus, c.exitStatus);
        EXPECT_EQ(end->errorTail, c.errorTail);
    }
    EXPECT_EQ(ReadFile(dir.Path() / "where"), dir.Path().string() + "\r\n");
    EXPECT_EQ(StartShellScript(dir.Path().string(), dir / "missing.bat"), "no such file");
}

}  // namespace
}  // namespace panelcast::platform
