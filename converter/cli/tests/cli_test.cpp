#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "converter/platform/charset.h"
#include "tests/support/cli_run.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::RunCli;
using testing_support::Native;

using testing_support::kOnWindows;

TEST(CliTest, PagesTextsOfAllFourEncodings) {
    TempDir dir;
    fs::create_directory(dir / "in");
    WriteFile(dir / "in/a.txt", "\xEF\xBB\xBFhello\r\nworld");
    // The length 6 is needed: built from the bare literal, the string would end at the first zero
    // byte, after "h". The upper-case extension also checks that folder entries match without
    // regard to case.
    WriteFile(dir / "in/b.TXT", std::string("\xFF\xFEh\0i\0", 6));
    WriteFile(dir / "in/c.txt", "plain");
    WriteFile(dir / "in/d.txt", std::string("\xFE\xFF\0b\0e", 6));  // UTF-16 big-endian
    const auto run = RunCli(dir, "convert in");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The byte order mark is gone and CR LF has become a single LF.
    EXPECT_EQ(ReadFile(dir / "adv/a-01.txt"), "hello\nworld");
    EXPECT_EQ(ReadFile(dir / "adv/b-01.txt"), "hi");
    EXPECT_EQ(ReadFile(dir / "adv/c-01.txt"), "plain");
    EXPECT_EQ(ReadFile(dir / "adv/d-01.txt"), "be");
    // Entries follow the name order of the sources, and b.TXT gets a page with a lower-case
    // extension.
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"),
              "a-01.txt,6000\nb-01.txt,6000\nc-01.txt,6000\nd-01.txt,6000\n");
}

TEST(CliTest, FolderModeNamesTheFilesItLeavesOut) {
    TempDir dir;
    fs::create_directories(dir / "in/sub.png");  // a folder: never entered, not listed
    fs::create_directory(dir / "one");
    for (const char* name : {"in/t.txt", "in/f.png", "in/a.png", "in/b.jpg", "in/c.gif", "in/d.tiff",
                             "in/e.png", "in/g", "one/t2.txt", "one/x.jpeg"})
        WriteFile(dir / name, "text");
    const std::string expected =
        "panelcast-cli: warning: in: left out 7 files that are neither *.bmp nor *.txt: a.png, "
        "b.jpg, c.gif, d.tiff, e.png, \u2026 (use --all to convert them, or pass them by name)\n"
        "panelcast-cli: warning: one: left out 1 file that is neither *.bmp nor *.txt: x.jpeg "
        "(use --all to convert it, or pass it by name)\n";
    for (const char* jobs : {"-j 1", "-j 3"}) {
        TempDir work;
        if (kOnWindows) {
            // No symbolic links there: copies.
            fs::copy(dir / "in", work / "in", fs::copy_options::recursive);
            fs::copy(dir / "one", work / "one", fs::copy_options::recursive);
        } else {
            fs::create_directory_symlink(dir / "in", work / "in");
            fs::create_directory_symlink(dir / "one", work / "one");
        }
        const auto run = RunCli(work, std::string("convert ") + jobs + " in one");
        EXPECT_EQ(run.status, 0) << jobs;  // a warning: the run still succeeds
        EXPECT_EQ(run.err, expected) << jobs;
        EXPECT_EQ(ReadFile(work / "adv/advertising.index"), "t-01.txt,6000\nt2-01.txt,6000\n") << jobs;
    }
    // A file named on its own is not left out.
    TempDir work;
    const auto run = RunCli(work, "convert '" + dir / "one" + "' '" + dir / "one/x.jpeg" + "'");
    EXPECT_EQ(run.err.find("left out"), std::string::npos) << run.err;
}

// A folder none of whose files is converted fails, with the line that says
// what was left out; --all takes every file, pictures (by their bytes, or
// their name in a format without a signature) before texts, each in name
// order.
TEST(CliTest, FolderThatConvertsNothingFailsAndAllTakesEveryFile) {
    TempDir dir;
    fs::create_directories(dir / "in/sub");                       // a folder: never entered
    WriteFile(dir / "in/b.png", testing_support::GrayBmp(2, 2));  // a BMP under another name
    WriteFile(dir / "in/a.gif", testing_support::AnimatedGif(2, 0));
    WriteFile(dir / "in/c.md", "notes");
    WriteFile(dir / "in/0.log", "log");
    // A picture by its name: XPM has no signature. Windows has no decoder
    // for it.
    if (!kOnWindows)
        WriteFile(dir / "in/icon.xpm",
                  "/* XPM */\nstatic char *icon[] = {\"2 1 2 1\", \"  c #FFFFFF\", \". c #000000\", \" .\"};\n");
    for (const char* jobs : {"-j 1", "-j 3"}) {
        const auto none = RunCli(dir, std::string("convert --clear ") + jobs + " in");
        EXPECT_EQ(none.status, 1) << jobs;
        EXPECT_EQ(none.err, kOnWindows ? "panelcast-cli: in: left out 4 files that are neither *.bmp nor *.txt: 0.log, "
                                         "a.gif, b.png, c.md (use --all to convert them, or pass them by name)\n"
                                       : "panelcast-cli: in: left out 5 files that are neither *.bmp nor *.txt: 0.log, "
                                         "a.gif, b.png, c.md, icon.xpm (use --all to convert them, or pass them by name)\n")
            << jobs;

        const auto all = RunCli(dir, std::string("convert --clear --all ") + jobs + " in");
        EXPECT_EQ(all.status, 0) << all.err;
        EXPECT_EQ(all.err, "") << jobs;
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"),
                  std::string("a-01.dob,500\na-02.dob,1500\n\nb.dob,3000\n\n") +
                      (kOnWindows ? "" : "icon.dob,3000\n\n") + "0-01.txt,6000\nc-01.txt,6000\n")
            << jobs;
    }
    // An empty folder leaves nothing out: nothing to say.
    fs::create_directory(dir / "empty");
    const auto empty = RunCli(dir, "convert empty");
    EXPECT_EQ(empty.status, 0) << empty.err;
}

// A source converted again into a package that names its outputs already
// is warned of, once a file; --clear starts afresh without a word.
TEST(CliTest, ConvertingAgainWithoutClearWarnsOfTheNamesTwice) {
    TempDir dir;
    WriteFile(dir / "n.txt", "new");
    WriteFile(dir / "p.bmp", testing_support::GrayBmp(2, 2));
    // Puts n-01.txt into the index, so that the first pass below finds it there. ASSERT, because
    // the expected warning depends on it.
    ASSERT_EQ(RunCli(dir, "convert n.txt").status, 0);
    for (const char* jobs : {"-j 1", "-j 3"}) {
        // p.bmp is given twice but brings no warning: only names that were in the index before the
        // run began count.
        const auto again = RunCli(dir, std::string("convert ") + jobs + " p.bmp n.txt p.bmp");
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.err, "panelcast-cli: warning: " + Native("adv/n-01.txt") +
                                 " was in the package before this run; the index now "
                                 "names it twice (use --clear to start afresh)\n")
            << jobs << ": p.dob is new to the package, and written twice by one source";
        // Takes the package back to n.txt alone for the next pass. Without this, p.dob would
        // already be in the index then and would be warned of too. The empty error text also shows
        // that --clear gives no warning.
        ASSERT_EQ(RunCli(dir, "convert --clear n.txt").err, "");
    }
}

// Converted again without --clear, a text of many pages and an animation
// say so in one line each, not one a file.
TEST(CliTest, ConvertingAgainWithoutClearSaysOneLineAnItem) {
    TempDir dir;
    WriteFile(dir / "gedichte.txt", std::string(94 * 55, 'a'));
    WriteFile(dir / "clip.gif", testing_support::AnimatedGif(3, 0));
    ASSERT_EQ(RunCli(dir, "convert gedichte.txt clip.gif").status, 0);
    for (const char* jobs : {"-j 1", "-j 3"}) {
        const auto again = RunCli(dir, std::string("convert ") + jobs + " gedichte.txt clip.gif");
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.err,
                  "panelcast-cli: warning: replaced 94 pages of gedichte that adv held from before; the index now "
                  "names them twice (use --clear to start afresh)\n"
                  "panelcast-cli: warning: replaced 3 frames of clip that adv held from before; the index now "
                  "names them twice (use --clear to start afresh)\n")
            << jobs;
    }
}

// A display time that is no whole number of milliseconds goes into the
// index as it is, with one warning for the run, in the same place with -j.
TEST(CliTest, OddDisplayTimeIsWrittenWithOneWarning) {
    TempDir dir;
    // The value is not a plain number, and it applies to still pictures only: the text below keeps
    // its 6000.
    WriteFile(dir / "advTimeSetting.ini", "[IntervalTime]\nStaticGifPlayTime=5 s\n");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        WriteFile(dir / name, testing_support::GrayBmp(2, 2));
    WriteFile(dir / "t.txt", "text");
    for (const char* jobs : {"-j 1", "-j 3"}) {
        // Three pictures would each give the same warning; with -j 3 they may be converted on
        // different threads, yet one line must come out.
        const auto run = RunCli(dir, std::string("convert --clear ") + jobs + " t.txt a.bmp b.bmp c.bmp");
        EXPECT_EQ(run.status, 0) << jobs;
        EXPECT_EQ(run.err, "panelcast-cli: warning: " + (dir / "advTimeSetting.ini") +
                               ": StaticGifPlayTime=5 s is not a whole number of milliseconds; the index "
                               "gets it as it is\n")
            << jobs;
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"),
                  "t-01.txt,6000\na.dob,5 s\n\nb.dob,5 s\n\nc.dob,5 s\n\n")
            << jobs;
    }
}

// A settings file that Notepad saved as "Unicode" (UTF-16 with a byte-order
// mark, CR LF) gives its display times; one the lookup cannot read gives the
// defaults with one warning for the run.
TEST(CliTest, SettingsSavedAsUtf16AreReadAndUnreadableOnesSaidOnce) {
    TempDir dir;
    for (const char* name : {"a.bmp", "b.bmp"}) WriteFile(dir / name, testing_support::GrayBmp(2, 2));
    auto utf16 = [](std::string_view text, std::size_t from) {
        std::string bytes = "\xFF\xFE";
        for (const char c : text) bytes += std::string{c, '\0'};
        return bytes.substr(from);
    };
    const std::string text = "[IntervalTime]\r\nStaticGifPlayTime=2500\r\n";
    WriteFile(dir / "advTimeSetting.ini", utf16(text, 0));
    auto run = RunCli(dir, "convert --clear a.bmp b.bmp");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "a.dob,2500\n\nb.dob,2500\n\n");

    WriteFile(dir / "advTimeSetting.ini", utf16(text, 2));  // without its byte-order mark
    run = RunCli(dir, "convert --clear a.bmp b.bmp");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "panelcast-cli: warning: " + (dir / "advTimeSetting.ini") +
                  ": holds no [IntervalTime] line that can be read (a settings file is read as "
                  "UTF-8, or as UTF-16 with a byte-order mark); the default display times are used\n");
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "a.dob,3000\n\nb.dob,3000\n\n");
}

// A picture too large for a DOB image reads fine: it is refused with its
// size and the way out, the first one named, the others counted in one line
// (a folder of photos would name every one); --fit then converts them.
TEST(CliTest, PicturesOverTheLargestSideNameFitOnce) {
    TempDir dir;
    WriteFile(dir / "wide.bmp", testing_support::GrayBmp(300, 2));
    WriteFile(dir / "tall.bmp", testing_support::GrayBmp(2, 3840));
    testing_support::WriteFile(dir / "screen.gif",
                               testing_support::BuildGif(256, 2, {0xFF000000, 0xFFFFFFFF},
                                                         {testing_support::FrameSpec(0, 0, 1, 1, {1})}));
    const auto one = RunCli(dir, "convert screen.gif");
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.err,
              "panelcast-cli: screen.gif: its logical screen is 256 x 2 pixels, larger than the panel's "
              "255 x 255; use --fit (or --photo) to scale it down\n");
    for (const char* jobs : {"-j 1", "-j 3"}) {
        const auto refused = RunCli(dir, std::string("convert --clear ") + jobs + " wide.bmp screen.gif tall.bmp");
        EXPECT_EQ(refused.status, 1) << jobs;
        EXPECT_EQ(refused.err,
                  "panelcast-cli: wide.bmp: is 300 x 2 pixels, larger than the panel's 255 x 255; use --fit (or "
                  "--photo) to scale it down\n"
                  "panelcast-cli: and 2 more pictures larger than 255 x 255\n")
            << jobs;
    }
    const auto fitted = RunCli(dir, "convert --clear --fit wide.bmp screen.gif tall.bmp");
    EXPECT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_EQ(fitted.err, "");
}

TEST(CliTest, TextThatDoesNotDecodeIsPagedWithAWarning) {
    PANELCAST_SKIP_ON_WINDOWS("its ANSI code page is a setting of its own, not the locale's");
    TempDir dir;
    // The outcome depends on the environment, so both variables are fixed here and the settings of
    // the machine running the test do not matter.
    ScopedEnv codePage("PANELCAST_CODEPAGE", nullptr);
    ScopedEnv locale("LC_ALL", "C");
    WriteFile(dir / "gbk.txt", "\xC4\xE3\xBA\xC3");  // GBK, read as UTF-8
    WriteFile(dir / "fine.txt", "fine");
    const auto run = RunCli(dir, "convert gbk.txt fine.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "panelcast-cli: warning: gbk.txt: 4 bytes are not valid UTF-8; set "
              "PANELCAST_CODEPAGE to the file's character set, for example GBK\n");
    // Three replacement characters for the four bad bytes: C4 lacks its continuation byte, E3 BA
    // is the start of a three-byte sequence cut short, and C3 stands at the end. The warning
    // counts bytes, not replacements.
    EXPECT_EQ(ReadFile(dir / "adv/gbk-01.txt"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

    // The same file converts without a warning once its character set is named, so the damage
    // above came from decoding, not from the source.
    ScopedEnv gbk("PANELCAST_CODEPAGE", "GBK");
    const auto again = RunCli(dir, "convert --clear gbk.txt");
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(ReadFile(dir / "adv/gbk-01.txt"), "\xE4\xBD\xA0\xE5\xA5\xBD");
}

TEST(CliTest, UnknownCodePageIsRefusedBeforeAnything) {
    TempDir dir;
    WriteFile(dir / "n.txt", "new");
    ScopedEnv codePage("PANELCAST_CODEPAGE", "NO-SUCH-SET");
    // The second form asks for --clear and parallel work, which must not get ahead of the check of
    // the character set.
    for (const char* args : {"convert n.txt", "convert -j 2 --clear n.txt"}) {
        const auto run = RunCli(dir, args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.err,
                  "panelcast-cli: PANELCAST_CODEPAGE: unknown character set \"NO-SUCH-SET\" "
                  "(iconv -l lists the known ones); nothing is converted\n")
            << args;
    }
    // Not even the output folder may have been made, so this has to be checked before the
    // successful run below creates it.
    EXPECT_FALSE(fs::exists(dir / "adv"));
    ScopedEnv empty("PANELCAST_CODEPAGE", "");  // empty counts as unset
    EXPECT_EQ(RunCli(dir, "convert n.txt").status, 0);
}

TEST(CliTest, TextWithoutExtensionKeepsItsWholeName) {
    TempDir dir;
    WriteFile(dir / "README", "read me");
    // Not everything after a last dot is dropped: .final stays part of the name here, while the
    // --all test expects 0.log to become 0-01.txt.
    WriteFile(dir / "v1.2.final", "final");
    EXPECT_EQ(RunCli(dir, "convert -j 2 README v1.2.final").status, 0);
    EXPECT_EQ(ReadFile(dir / "adv/README-01.txt"), "read me");
    EXPECT_EQ(ReadFile(dir / "adv/v1.2.final-01.txt"), "final");
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "README-01.txt,6000\nv1.2.final-01.txt,6000\n");
}

// Pictures are named as pages are: a name without an extension stays whole,
// so two such pictures no longer both become the hidden "adv/.dob".
TEST(CliTest, PictureWithoutExtensionKeepsItsWholeName) {
    TempDir dir;
    // The dot is in the folder's name: a search for the extension across the whole path would cut
    // the name in the wrong place.
    fs::create_directory(dir / "d.v2");
    WriteFile(dir / "noext", testing_support::GrayBmp(2, 2));
    WriteFile(dir / "d.v2/photo", testing_support::GrayBmp(3, 1));
    WriteFile(dir / "clip", testing_support::AnimatedGif(2, 0));
    for (const char* jobs : {"-j 1", "-j 3"}) {
        // The three sources must get three different outputs; the animation still numbers its
        // frames after the whole name, as clip-01 and clip-02.
        const auto run = RunCli(dir, std::string("convert --clear ") + jobs + " noext d.v2/photo clip");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << "no name is written twice";
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"),
                  "noext.dob,3000\n\nphoto.dob,3000\n\nclip-01.dob,500\nclip-02.dob,1500\n\n")
            << jobs;
        EXPECT_EQ(ReadFile(dir / "adv/photo.dob").size(), 4u) << "3 x 1 pixels";
        EXPECT_FALSE(fs::exists(dir / "adv/.dob"));
    }
}

TEST(CliTest, ClearEmptiesThePackageFirst) {
    TempDir dir;
    // A file at the top and one in a subfolder, to show that clearing goes down into subfolders.
    fs::create_directories(dir / "adv/sub");
    WriteFile(dir / "adv/old.dob", "x");
    WriteFile(dir / "adv/sub/old.txt", "x");
    WriteFile(dir / "n.txt", "new");
    EXPECT_EQ(RunCli(dir, "convert n.txt").status, 0);
    EXPECT_TRUE(fs::exists(dir / "adv/old.dob"));  // without --clear the package grows
    EXPECT_EQ(RunCli(dir, "convert --clear n.txt").status, 0);
    EXPECT_FALSE(fs::exists(dir / "adv/old.dob"));
    EXPECT_FALSE(fs::exists(dir / "adv/sub/old.txt"));
    // Clearing deletes files only; the folders that held them stay.
    EXPECT_TRUE(fs::is_directory(dir / "adv/sub"));
    // One entry, although n.txt was converted twice: the old index went with the other files.
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "n-01.txt,6000\n");
}

TEST(CliTest, FailureNamesTheFileAndSetsTheStatus) {
    TempDir dir;
    WriteFile(dir / "ok.txt", "fine");
    const auto run = RunCli(dir, "convert missing.txt ok.txt");
    EXPECT_EQ(run.status, 1);
    // The window's "Cant find file!" says less than the command line can.
    // In the same words on every system.
    EXPECT_NE(run.err.find("missing.txt: cannot open the file: No such file or directory\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(dir / "adv/ok-01.txt"), "fine");
}

TEST(CliTest, LinksInTheSourceFolderConvertAsTheFilesTheyPointTo) {
    PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "elsewhere/deep");
    WriteFile(dir / "elsewhere/real.txt", "linked text");
    WriteFile(dir / "elsewhere/deep/hidden.txt", "not in the folder");
    // The page must take its name from the link, link.txt, and its text from real.txt.
    fs::create_symlink(dir / "elsewhere/real.txt", dir / "in/link.txt");
    // A link to a folder counts as a folder and is not entered, so hidden.txt must not show up in
    // the index.
    fs::create_directory_symlink(dir / "elsewhere/deep", dir / "in/sub");
    const auto run = RunCli(dir, "convert in");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "adv/link-01.txt"), "linked text");
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "link-01.txt,6000\n");
    // Clearing removes what the package holds and never what a link in it points to.
    fs::create_symlink(dir / "elsewhere/real.txt", dir / "adv/trap.txt");
    EXPECT_EQ(RunCli(dir, "convert --clear in").status, 0);
    EXPECT_EQ(ReadFile(dir / "elsewhere/real.txt"), "linked text");
    // symlink_status looks at the link itself. A plain exists would follow it, and would also be
    // false for a link still there whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "adv/trap.txt")));
}

TEST(CliTest, UsageErrors) {
    TempDir dir;
    for (const char* args : {"", "frobnicate", "convert", "convert --bogus x"})
        EXPECT_EQ(RunCli(dir, args).status, 2) << args;
    EXPECT_EQ(RunCli(dir, "--help").status, 0);
    // Every command shows its own usage for --help, before anything else.
    for (const char* command : {"convert", "check", "render", "preview"}) {
        for (const char* help : {"--help", "-h"}) {
            const auto run = RunCli(dir, std::string(command) + " " + help + " extra");
            EXPECT_EQ(run.status, 0) << command << " " << help << ": " << run.err;
            EXPECT_EQ(run.err, "") << command;
            EXPECT_NE(run.out.find(std::string("panelcast-cli ") + command), std::string::npos) << run.out;
        }
    }
    EXPECT_EQ(RunCli(dir, "--version").status, 0);
    EXPECT_FALSE(fs::exists(dir / "adv"));
    // After "--" it is a name like any other (convert then makes ./adv).
    for (const char* command : {"convert", "check", "render", "preview"})
        EXPECT_NE(RunCli(dir, std::string(command) + " -- --help").status, 0) << command;
}

TEST(CliTest, ShowsTheProjectVersion) {
    TempDir dir;
    const auto run = RunCli(dir, "--version");
    EXPECT_EQ(run.status, 0);
    // PROJECT_VERSION must be a macro that expands to a string literal, since it is joined to its
    // neighbours at compile time.
    EXPECT_EQ(run.out, "panelcast-cli " PROJECT_VERSION "\n");
}

// render and preview draw on every system: a DOB image and a page
// rendered, a show previewed as a GIF and as a contact sheet.
TEST(CliTest, RenderAndPreviewWorkOnEverySystem) {
    TempDir dir;
    WriteFile(dir / "p.txt", "page");
    ASSERT_EQ(RunCli(dir, "convert p.txt").status, 0);
    WriteFile(dir / "adv/d.dob", std::string("\x02\x01\xF0", 3));
    WriteFile(dir / "adv/advertising.index", "d.dob,3000\n\np-01.txt,6000\n");
    for (const char* args : {"render adv/d.dob -o d.png --scale 4", "render adv/p-01.txt -o p.png",
                             "preview -o show.gif", "preview -o sheet.png"}) {
        const auto run = RunCli(dir, args);
        EXPECT_EQ(run.status, 0) << args << ": " << run.err;
    }
    for (const char* file : {"d.png", "p.png", "show.gif", "sheet.png"})
        EXPECT_TRUE(fs::is_regular_file(dir.Path() / file)) << file;
}

// The index names files in the local code page, byte for byte: UTF-8 on
// Linux, Windows' ANSI code page there (1252 under Wine), as the device's
// own software wrote them; check reads them back as the files' names. A name
// the code page cannot hold is refused, naming the file.
TEST(CliTest, TheIndexNamesFilesInTheLocalCodePage) {
    const bool cp1252 = panelcast::platform::LocalCodePageName() == "CP1252";
    if (kOnWindows && !cp1252) GTEST_SKIP() << "the cases are written for code page 1252";
    TempDir dir;
    // Named through a folder: Windows' command line would be taken in its
    // ANSI code page here.
    fs::create_directory(dir / "in");
    WriteFile(dir.Path() / "in" / fs::path(u8"caf\u00E9.txt"), "menu");
    WriteFile(dir.Path() / "in" / fs::path(u8"\u4F60.txt"), "hello");
    const auto run = RunCli(dir, "convert in");
    EXPECT_EQ(ReadFile(dir.Path() / "adv" / fs::path(u8"caf\u00E9-01.txt")), "menu");
    if (kOnWindows) {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("\xE4\xBD\xA0-01.txt: cannot create the file: its name holds characters that "
                               "CP1252, the code page the index is written in, cannot hold"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "caf\xE9-01.txt,6000\n");
        EXPECT_FALSE(fs::exists(dir.Path() / "adv" / fs::path(u8"\u4F60-01.txt")));
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "caf\xC3\xA9-01.txt,6000\n\xE4\xBD\xA0-01.txt,6000\n");
    }
    const auto check = RunCli(dir, "check");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // A second run names the page it writes again once, as the same file.
    fs::remove(dir.Path() / "in" / fs::path(u8"\u4F60.txt"));
    const auto again = RunCli(dir, "convert in");
    EXPECT_NE(again.err.find("was in the package before this run"), std::string::npos) << again.err;
}

}  // namespace
