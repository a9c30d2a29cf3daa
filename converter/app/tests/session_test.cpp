// The dialog's work without the dialog, with the real picture control: an
// animation still converting on its own thread is never cut short or raced
// by what the user does next. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "converter/app/action_summary.h"
#include "converter/app/converter_session.h"
#include "converter/app/preview_fit.h"
#include "converter/output/codepage.h"
#include "converter/output/package_check.h"
#include "converter/output/report.h"
#include "tests/support/package_builder.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_support.h"
#ifndef _WIN32
#include "tests/support/clip_bytes.h"
#endif

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

using testing_support::kOnWindows;

// A packaging script that runs line in the current directory, as the
// system's shell writes it.
void WriteScript(const fs::path& folder, const std::string& line) {
    WriteFile(folder / kPackagingScriptName, kOnWindows ? "@" + line + "\r\n" : line + "\n");
}

// One row of the test below: an action taken while an animation may still be playing, and the
// whole text the index must hold once that animation is over. The name becomes part of the test's
// name, and an empty indexAfterwards also stands for an index file that does not exist.
struct NextStep {
    const char* name;
    std::function<void(ConverterSession&, const fs::path& source)> run;
    std::string indexAfterwards;  // the package's index once all has settled
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. A
// std::function has no readable form, so without this a row would be shown as raw bytes.
void PrintTo(const NextStep& step, std::ostream* out) { *out << step.name; }

class SessionAfterAnAnimation : public ::testing::TestWithParam<NextStep> {};

TEST_P(SessionAfterAnAnimation, WaitsForItsLastFrame) {
    testing_support::TempDir work;
    testing_support::TempDir source;
    WriteFile(source / "anim.gif", testing_support::AnimatedGif(4, 0));
    WriteFile(source / "next.txt", "next");
    WriteScript(work.Path(),
                kOnWindows ? "copy adv\\advertising.index packed.tmp >nul && move packed.tmp packed >nul"
                           : "cp adv/advertising.index packed.tmp && mv packed.tmp packed");
    SilentReporter reporter;
    ConverterSession session(work.Path().string(), reporter);
    PictureCtrl& preview = session.Preview();
    session.PrepareOutputFolder();

    ASSERT_EQ(session.Add((source.Path() / "anim.gif").string()), ConverterSession::AddOutcome::Picture);
    GetParam().run(session, source.Path());
    preview.WaitForPlayback();

    const fs::path index = work.Path() / "adv" / "advertising.index";
    EXPECT_EQ(fs::exists(index) ? ReadFile(index) : "", GetParam().indexAfterwards);
}

// Four frames made with delay 0: the first three lines carry 500, the last 1500, and an empty line
// closes the item. A text that equals this has all four frames, in order, with nothing in between.
const std::string kWholeAnimation = "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,500\nanim-04.dob,1500\n\n";

// The function at the end supplies the last part of each test's name, for example
// Steps/SessionAfterAnAnimation.WaitsForItsLastFrame/DeleteAll. GoogleTest accepts letters, digits
// and underscores there and needs the names to be distinct, which binds the name of a new row.
INSTANTIATE_TEST_SUITE_P(
    Steps, SessionAfterAnAnimation,
    ::testing::Values(NextStep{"AddText",
                               [](ConverterSession& s, const fs::path& source) {
                                   // The text's line must come after the animation's closing empty
                                   // line. Had Add not waited, next-01.txt would stand somewhere
                                   // among the anim lines.
                                   EXPECT_EQ(s.Add((source / "next.txt").string()),
                                             ConverterSession::AddOutcome::Text);
                               },
                               kWholeAnimation + "next-01.txt,6000\n"},
                      NextStep{"DeleteAll", [](ConverterSession& s, const fs::path&) { s.DeleteAll(); }, ""},
                      NextStep{"Convert",
                               [](ConverterSession& s, const fs::path&) {
                                   // ASSERT_TRUE leaves just this lambda when it fails, which is
                                   // why the lambda returns nothing; the test body then carries on
                                   // with its own checks.
                                   ASSERT_TRUE(s.Convert());
                                   const fs::path packed = fs::path(s.CurrentDir()) / "packed";
                                   // Convert starts the script and does not wait for its result,
                                   // so the test polls, for at most 500 x 10 ms = 5 s.
                                   for (int i = 0; i < 500 && !fs::exists(packed); ++i)
                                       std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                   // The script copies the index as it finds it when it starts.
                                   // All four lines in the copy show that Convert held the script
                                   // back until the last frame was written.
                                   EXPECT_EQ(ReadFile(packed), kWholeAnimation)
                                       << "the script packs the whole animation";
                               },
                               kWholeAnimation}),
    [](const ::testing::TestParamInfo<NextStep>& info) { return std::string(info.param.name); });

// The start-up batch: the output folder is emptied (its files at every
// depth, its folders stay), then the first argument's pictures are converted
// before its texts, each animation played to its end before the next file;
// a later argument, a subfolder and a ".bmp" that is no picture give nothing.
TEST(SessionStartUp, EmptiesTheFolderThenConvertsTheFirstArgumentsPicturesBeforeItsTexts) {
    testing_support::TempDir work;
    testing_support::TempDir source;
    testing_support::TempDir other;
    // Leftovers at two depths, so that emptying has to go down into sub and yet leave sub itself
    // standing.
    fs::create_directories(work.Path() / "adv" / "sub");
    WriteFile(work / "adv/old.dob", "old");
    WriteFile(work / "adv/advertising.index", "old.dob,3000\n\n");
    WriteFile(work / "adv/sub/deep.txt", "deep");
    WriteFile(source / "b.txt", "hello");
    WriteFile(source / "a.bmp", testing_support::GrayBmp(2, 2));
    // A GIF under a .bmp name: the extension gets it into the batch's pictures, while its content
    // decides that it plays as an animation and gives four numbered files.
    WriteFile(source / "anim.bmp", testing_support::AnimatedGif(4, 0));
    // The extension is matched whatever its case, so this becomes c.dob.
    WriteFile(source / "c.BMP", testing_support::GrayBmp(3, 1));
    // Passed over without a word: no broken.dob is expected below, and the reporter must stay
    // empty.
    WriteFile(source / "broken.bmp", "this is no picture");
    fs::create_directories(source.Path() / "deeper");
    WriteFile(source / "deeper/d.bmp", testing_support::GrayBmp(2, 2));
    WriteFile(other / "z.txt", "from a later argument");
    testing_support::RecordingReporter reporter;
    ConverterSession session(work.Path().string(), reporter);
    PictureCtrl& preview = session.Preview();

    // The list is laid out like argv: the program's name first, then the source folder. The third
    // entry is there to be ignored.
    session.StartUp({"panelcast", source.Path().string(), other.Path().string()});

    // Asked without a WaitForPlayback before it, because StartUp itself must not return while a
    // frame is still to come.
    EXPECT_FALSE(preview.IsPlaying()) << "the batch ends with its last animation";
    EXPECT_EQ(testing_support::FileNames(work.Path() / "adv"),
              (std::vector<std::string>{"a.dob", "advertising.index", "anim-01.dob", "anim-02.dob",
                                        "anim-03.dob", "anim-04.dob", "b-01.txt", "c.dob", "sub"}));
    EXPECT_TRUE(testing_support::FileNames(work.Path() / "adv" / "sub").empty());
    // The order here is that of conversion, not of the whole folder's names: a, anim and c as
    // pictures in name order, then b as a text, although b.txt sorts before c.BMP.
    EXPECT_EQ(ReadFile(work / "adv/advertising.index"),
              "a.dob,3000\n\nanim-01.dob,500\nanim-02.dob,500\nanim-03.dob,500\nanim-04.dob,1500\n\n"
              "c.dob,3000\n\nb-01.txt,6000\n");
    // The streamed message is evaluated only when the expectation fails, so at(0) is not reached
    // on an empty list. Other tests here use the same form.
    EXPECT_EQ(reporter.Count(), 0u) << reporter.Lines().at(0);
}

// A current folder and a source folder named outside ASCII: the batch
// converts from the one into the other, and DeleteAll empties it, on
// Windows too, where the names go to the system in UTF-16.
TEST(SessionStartUp, FoldersNamedOutsideAsciiAreConvertedFromAndEmptied) {
    testing_support::TempDir root;
    const std::string cafe = "caf\xC3\xA9", summer = "\xC3\xA9t\xC3\xA9-\xE4\xB8\xAD";
    const fs::path output = root.Path() / fs::u8path(cafe) / "adv";
    const fs::path source = root.Path() / fs::u8path(summer);
    fs::create_directories(output);
    fs::create_directories(source);
    WriteFile(output / "old.dob", "old");
    WriteFile(source / "a.txt", "hello");
    WriteFile(source / "b.bmp", testing_support::GrayBmp(2, 2));
    const std::string separator = kOnWindows ? "\\" : "/";
    testing_support::RecordingReporter reporter;
    ConverterSession session(root.Path().string() + separator + cafe, reporter);

    session.StartUp({"panelcast", root.Path().string() + separator + summer});
    EXPECT_EQ(testing_support::FileNames(output),
              (std::vector<std::string>{"a-01.txt", "advertising.index", "b.dob"}));
    WriteFile(output / "later.dob", "later");  // there even when the batch wrote nothing
    session.DeleteAll();
    EXPECT_TRUE(testing_support::FileNames(output).empty());
    EXPECT_EQ(reporter.Count(), 0u) << reporter.Lines().at(0);
}

// With the program's name alone there is no folder to convert, but adv must exist afterwards so
// that later actions have somewhere to write.
TEST(SessionStartUp, WithoutASourceFolderOnlyMakesTheOutputFolder) {
    testing_support::TempDir work;
    SilentReporter reporter;
    ConverterSession session(work.Path().string(), reporter);
    session.StartUp({"panelcast"});
    EXPECT_TRUE(fs::is_directory(work.Path() / "adv"));
    EXPECT_TRUE(testing_support::FileNames(work.Path() / "adv").empty());
}

TEST(SessionStartUp, UnknownCodePageIsSaidOnceThenTheDefaultReads) {
    testing_support::TempDir work;
    testing_support::TempDir source;
    WriteFile(source / "a.txt", "caf\xC3\xA9");
    WriteFile(source / "b.txt", "ok");
    testing_support::RecordingReporter reporter;
    std::string fallback, page;  // the default character set, and the page a.txt gives in it
    {
        testing_support::ScopedEnv locale("LC_ALL", "C");  // its default on POSIX: UTF-8
        {
            testing_support::ScopedEnv codePage("PANELCAST_CODEPAGE", nullptr);
            fallback = AnsiCharset();
            page = Utf16ToUtf8(AnsiToUtf16("caf\xC3\xA9"));
        }
        testing_support::ScopedEnv codePage("PANELCAST_CODEPAGE", "NO-SUCH-SET");
        ConverterSession session(work.Path().string(), reporter);
        session.StartUp({"panelcast", source.Path().string()});
    }

    // Where the default is not UTF-8 (Windows' ANSI code page), a.txt's
    // UTF-8 is read in it, and said to look like UTF-8.
    const bool utf8 = fallback == "UTF-8";
    ASSERT_EQ(reporter.Problems().size(), utf8 ? 1u : 2u);
    EXPECT_EQ(reporter.Problems()[0].message,
              "PANELCAST_CODEPAGE: unknown character set \"NO-SUCH-SET\" (iconv -l lists the known "
              "ones); texts without a byte-order mark are read in " +
                  fallback + " instead");
    if (!utf8) {
        EXPECT_EQ(reporter.Problems()[1].message,
                  "looks like UTF-8 without a byte-order mark; set PANELCAST_CODEPAGE=UTF-8");
    }
    EXPECT_EQ(ReadFile(work / "adv/a-01.txt"), page);
    EXPECT_EQ(ReadFile(work / "adv/advertising.index"), "a-01.txt,6000\nb-01.txt,6000\n");
}

TEST(SessionAdd, TextThatDoesNotDecodeIsOneProblemAndStillPaged) {
    PANELCAST_SKIP_ON_WINDOWS("its ANSI code page is a setting of its own, not the locale's");
    testing_support::TempDir work;
    WriteFile(work / "gbk.txt", "\xC4\xE3\xBA\xC3\xC4\xE3");  // GBK, read as UTF-8
    testing_support::RecordingReporter reporter;
    {
        testing_support::ScopedEnv codePage("PANELCAST_CODEPAGE", nullptr);
        testing_support::ScopedEnv locale("LC_ALL", "C");
        ConverterSession session(work.Path().string(), reporter);
        session.PrepareOutputFolder();
        EXPECT_EQ(session.Add((work.Path() / "gbk.txt").string()), ConverterSession::AddOutcome::Text);
    }

    ASSERT_EQ(reporter.Problems().size(), 1u);
    EXPECT_EQ(DescribeProblem(reporter.Problems()[0]),
              (work.Path() / "gbk.txt").string() +
                  ": 6 bytes are not valid UTF-8; set PANELCAST_CODEPAGE to the file's character set, "
                  "for example GBK");
    EXPECT_EQ(ReadFile(work / "adv/advertising.index"), "gbk-01.txt,6000\n");
}

// A file of another source whose outputs would take a name the session's
// package has keeps its own under the next free NAME~N, said once; adding
// one file twice replaces its own files, and after DeleteAll every name is
// free again.
TEST(SessionAdd, FileOfAnotherSourceUnderOneNameKeepsItsOwnFilesUntilTheFolderIsEmptied) {
    testing_support::TempDir work;
    fs::create_directory(work / "in");
    WriteFile(work / "in/small.bmp", testing_support::GrayBmp(2, 2));
    WriteFile(work / "small.jpeg", testing_support::GrayBmp(3, 3));
    testing_support::RecordingReporter reporter;
    ConverterSession session(work.Path().string(), reporter);
    session.StartUp({"panelcast", (work.Path() / "in").string()}, {});
    const std::string jpeg = (work.Path() / "small.jpeg").string();
    const fs::path adv = session.OutputFolder();
    const std::string firstDob = ReadFile(adv / "small.dob");
    EXPECT_EQ(session.Add(jpeg), ConverterSession::AddOutcome::Picture);
    ASSERT_EQ(reporter.Count(), 1u);
    EXPECT_EQ(reporter.Problems()[0].kind, ProblemKind::Notice);
    EXPECT_EQ(reporter.Problems()[0].message,
              "is written as small~2.dob: small.dob is " + (work.Path() / "in" / "small.bmp").string() + "'s");
    EXPECT_EQ(ReadFile(adv / "small.dob"), firstDob);
    EXPECT_TRUE(fs::exists(adv / "small~2.dob"));
    reporter.Clear();
    EXPECT_EQ(session.Add(jpeg), ConverterSession::AddOutcome::Picture);
    EXPECT_FALSE(fs::exists(adv / "small~3.dob"));
    session.DeleteAll();
    EXPECT_EQ(session.Add(jpeg), ConverterSession::AddOutcome::Picture);
    EXPECT_TRUE(fs::exists(adv / "small.dob"));
    EXPECT_FALSE(fs::exists(adv / "small~2.dob"));
    EXPECT_EQ(reporter.Count(), 0u) << reporter.Lines().at(0);
}

// FIFOs in the source folder and as the settings file: the start-up batch
// neither blocks on them (the window would never show) nor reads them; the
// real files around them convert.
TEST(SessionStartUp, PassesOverFifos) {
    PANELCAST_SKIP_ON_WINDOWS("it has no FIFOs");
    testing_support::TempDir work;
    testing_support::TempDir source;
    for (const char* name : {"pipe.bmp", "pipe.txt"})
        ASSERT_EQ(::mkfifo((source.Path() / name).c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo((work.Path() / "advTimeSetting.ini").c_str(), 0666), 0);
    WriteFile(source / "photo.bmp", testing_support::GrayBmp(2, 2));
    WriteFile(source / "z.txt", "z");
    testing_support::RecordingReporter reporter;
    ConverterSession session(work.Path().string(), reporter);
    session.StartUp({"panelcast", source.Path().string()});
    EXPECT_EQ(ReadFile(work.Path() / "adv" / "advertising.index"), "photo.dob,3000\n\nz-01.txt,6000\n");
    const std::string fifo = "is a FIFO, not a regular file; it is not read";
    EXPECT_EQ(reporter.Lines(),
              (std::vector<std::string>{(work.Path() / "advTimeSetting.ini").string() + ": " + fifo +
                                            "; the default display time is used",
                                        (source.Path() / "pipe.txt").string() + ": " + fifo}));
}

TEST(PackagingScript, StartsOnlyAReadableScript) {
    testing_support::TempDir work;
    EXPECT_FALSE(StartPackagingScript(work.Path().string())) << "no script";
    fs::create_directory(work.Path() / kPackagingScriptName);
    EXPECT_FALSE(StartPackagingScript(work.Path().string())) << "a folder named as the script";
    fs::remove(work.Path() / kPackagingScriptName);
    WriteScript(work.Path(), kOnWindows ? "cd > where" : "pwd > where");
    ASSERT_TRUE(StartPackagingScript(work.Path().string()));
    const fs::path where = work.Path() / "where";
    for (int i = 0; i < 500 && (!fs::exists(where) || fs::file_size(where) == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(where), work.Path().string() + (kOnWindows ? "\r\n" : "\n"))
        << "the script runs in the current directory";
}

// A session in a scratch current directory, with its own writer.
struct SessionInFolder {
    testing_support::TempDir work;
    testing_support::RecordingReporter reporter;
    // Declared last because it is built from the two members above. Members are destroyed in
    // reverse order, so the session goes first, while its reporter and its folder still exist.
    ConverterSession session{work.Path().string(), reporter};
};

// Each Add is a run of its own: an edited settings file counts from the
// next Add on, without a restart.
TEST(SessionAdd, AnEditedSettingsFileCountsFromTheNextAdd) {
    SessionInFolder s;
    WriteFile(s.work / "photo.bmp", testing_support::GrayBmp(2, 2));
    ASSERT_TRUE(s.session.PrepareOutputFolder());
    for (const char* time : {"100", "200"}) {
        WriteFile(s.work / "advTimeSetting.ini",
                  std::string("[IntervalTime]\nStaticGifPlayTime=") + time + "\n");
        EXPECT_EQ(s.session.Add(s.work / "photo.bmp"), ConverterSession::AddOutcome::Picture);
    }
    EXPECT_EQ(ReadFile(s.work.Path() / "adv" / "advertising.index"), "photo.dob,100\n\nphoto.dob,200\n\n");
}

// Add converts a picture before it returns, pages a text, and converts an
// animation on the control's thread as fast as the command-line tool
// writes it, never showing its frames for their time: the window stays
// free meanwhile, and the next action does not wait out a play.
TEST(SessionAdd, PictureIsWrittenAtOnceAndAnAnimationWithoutPlayingIt) {
    SessionInFolder s;
    WriteFile(s.work / "photo.bmp", testing_support::GrayBmp(4, 3));
    // Five frames that a played pass would show for 655 s each.
    WriteFile(s.work / "anim.gif", testing_support::AnimatedGif(5, 65535));
    WriteFile(s.work / "notes.txt", "a few words");
    ASSERT_TRUE(s.session.PrepareOutputFolder());
    const fs::path index = s.work.Path() / "adv" / "advertising.index";

    EXPECT_EQ(s.session.Add(s.work / "photo.bmp"), ConverterSession::AddOutcome::Picture);
    EXPECT_EQ(ReadFile(index), "photo.dob,3000\n\n");
    EXPECT_EQ(s.session.Add(s.work / "anim.gif"), ConverterSession::AddOutcome::Picture);
    EXPECT_EQ(s.session.Add(s.work / "notes.txt"), ConverterSession::AddOutcome::Text);
    EXPECT_EQ(ReadFile(index),
              "photo.dob,3000\n\nanim-01.dob,655350\nanim-02.dob,655350\nanim-03.dob,655350\n"
              "anim-04.dob,655350\nanim-05.dob,1500\n\nnotes-01.txt,6000\n");
    EXPECT_EQ(s.reporter.Count(), 0u) << s.reporter.Lines().at(0);
}

// While the script packs the output folder, nothing writes into it.
TEST(SessionConvert, AddAndDeleteAllRefuseWhileTheScriptRuns) {
    SessionInFolder s;
    WriteFile(s.work / "photo.bmp", testing_support::GrayBmp(4, 3));
    WriteScript(s.work.Path(), kOnWindows ? "ping -n 2 127.0.0.1 >nul" : "sleep 0.5");
    ASSERT_TRUE(s.session.PrepareOutputFolder());
    EXPECT_EQ(s.session.Add(s.work / "photo.bmp"), ConverterSession::AddOutcome::Picture);
    std::atomic<bool> ended{false};
    ASSERT_TRUE(s.session.Convert([&](const ScriptEnd&) { ended = true; }));
    EXPECT_TRUE(s.session.IsScriptRunning());
    EXPECT_FALSE(s.session.Convert()) << "one script at a time";
    EXPECT_EQ(s.session.Add(s.work / "photo.bmp"), ConverterSession::AddOutcome::Refused);
    s.session.DeleteAll();
    const fs::path adv = s.work.Path() / "adv";
    EXPECT_EQ(testing_support::FileNames(adv), (std::vector<std::string>{"advertising.index", "photo.dob"}));
    ASSERT_EQ(s.reporter.Count(), 2u);
    EXPECT_NE(s.reporter.Lines().at(0).find(std::string(kPackagingScriptName) + " is still packing the folder"),
              std::string::npos)
        << s.reporter.Lines().at(0);
    for (int i = 0; i < 500 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(ended);
    EXPECT_FALSE(s.session.IsScriptRunning());
    s.session.DeleteAll();
    EXPECT_TRUE(testing_support::FileNames(adv).empty());
}

// Between two actions the package is whole: an animation that played
// through, or that was taken out again, leaves no journal of its item.
TEST(SessionAdd, AnAnimationLeavesOnlyThePackageOnceItHasPlayed) {
    SessionInFolder s;
    WriteFile(s.work / "anim.gif", testing_support::AnimatedGif(3, 0));
    WriteFile(s.work / "cut.gif", testing_support::AnimatedGif(3, 0));
    ASSERT_TRUE(s.session.PrepareOutputFolder());
    const fs::path adv = s.work.Path() / "adv";

    EXPECT_EQ(s.session.Add(s.work / "anim.gif"), ConverterSession::AddOutcome::Picture);
    s.session.Preview().WaitForPlayback();
    EXPECT_EQ(testing_support::FileNames(adv),
              (std::vector<std::string>{"advertising.index", "anim-01.dob", "anim-02.dob", "anim-03.dob"}));

    fs::create_directory(adv / "cut-02.dob");  // frame 2 cannot be written
    EXPECT_EQ(s.session.Add(s.work / "cut.gif"), ConverterSession::AddOutcome::Picture);
    s.session.Preview().WaitForPlayback();
    EXPECT_EQ(testing_support::FileNames(adv), (std::vector<std::string>{"advertising.index", "anim-01.dob",
                                                                         "anim-02.dob", "anim-03.dob", "cut-02.dob"}));
    EXPECT_EQ(ReadFile(adv / "advertising.index"), "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n");
}

// The window reads a file as the CLI does: by its kind first. A text of
// gigabytes (sparse) costs its text; a picture larger than a picture may be
// is refused unread, and is no text either.
TEST(SessionAdd, FileIsReadByItsKindBeforeItIsReadWhole) {
    SessionInFolder s;
    WriteFile(s.work / "big", "hello");
    fs::resize_file(s.work / "big", std::uintmax_t{3} << 30);
    WriteFile(s.work / "wall.bmp", "BM");
    fs::resize_file(s.work / "wall.bmp", std::uintmax_t{600} << 20);
    ASSERT_TRUE(s.session.PrepareOutputFolder());

    EXPECT_EQ(s.session.Add(s.work / "big"), ConverterSession::AddOutcome::Text);
    EXPECT_EQ(s.session.Add(s.work / "wall.bmp"), ConverterSession::AddOutcome::Refused);
    EXPECT_EQ(ReadFile(s.work / "adv/advertising.index"), "big-01.txt,6000\n");
    ASSERT_EQ(s.reporter.Count(), 1u);
    EXPECT_EQ(s.reporter.Lines()[0],
              s.work / "wall.bmp" +
                  ": not a picture that can be read: the file is 629145600 bytes long, "
                  "more than the 536870912 bytes a picture file may have");
}

// DeleteAll empties the folder and keeps its folders; again on an empty
// folder, or with no folder at all, it has nothing to say.
TEST(SessionDeleteAll, KeepsFoldersAndCanBeDoneTwice) {
    SessionInFolder s;
    WriteFile(s.work / "a.txt", "text");
    ASSERT_TRUE(s.session.PrepareOutputFolder());
    fs::create_directories(s.work.Path() / "adv" / "keep");
    ASSERT_EQ(s.session.Add(s.work / "a.txt"), ConverterSession::AddOutcome::Text);
    s.session.DeleteAll();
    EXPECT_EQ(testing_support::FileNames(s.work.Path() / "adv"), std::vector<std::string>{"keep"});
    s.session.DeleteAll();
    EXPECT_EQ(testing_support::FileNames(s.work.Path() / "adv"), std::vector<std::string>{"keep"});
    // Windows keeps a folder that is open (the session's lock) until it is closed.
    if (!kOnWindows) {
        fs::remove_all(s.work.Path() / "adv");
        s.session.DeleteAll();
        EXPECT_FALSE(fs::exists(s.work.Path() / "adv"));
    }
    EXPECT_EQ(s.reporter.Count(), 0u) << s.reporter.Lines().at(0);
}

TEST(SessionOutputFolder, LinkedFolderIsRefusedByStartUpDeleteAllAndAdd) {
    PANELCAST_SKIP_ON_WINDOWS("symbolic links are POSIX's (Wine only pretends to make them)");
    SessionInFolder s;
    fs::create_directory(s.work / "victim");
    WriteFile(s.work / "victim/keep.txt", "keep");
    fs::create_directory_symlink(s.work / "victim", s.work / "adv");
    fs::create_directory(s.work / "in");
    WriteFile(s.work / "in/a.txt", "text");

    s.session.StartUp({"panelcast", s.work / "in"});
    s.session.DeleteAll();
    EXPECT_EQ(s.session.Add(s.work / "in/a.txt"), ConverterSession::AddOutcome::Refused);
    EXPECT_EQ(testing_support::FileNames(s.work / "victim"), std::vector<std::string>{"keep.txt"});
    ASSERT_EQ(s.reporter.Lines().size(), 3u);
    for (const auto& line : s.reporter.Lines())
        EXPECT_NE(line.find("symbolic link"), std::string::npos) << line;
}

TEST(SessionOutputFolder, HoldsTheLockAndNoticesAFolderPutInItsPlace) {
    SessionInFolder s;
    WriteFile(s.work / "a.txt", "text");
    ASSERT_TRUE(s.session.PrepareOutputFolder());
    // A command-line run meanwhile finds the folder taken.
    OutputFolderWriter other(s.work.Path().string());
    ASSERT_TRUE(other.Open(/*create=*/false, nullptr));
    EXPECT_EQ(other.Lock(/*wait=*/false, nullptr), OutputFolderWriter::LockResult::Busy);
    other.Close();
    // Symbolic links are POSIX's (Wine only pretends to make them), and
    // Windows renames no folder that is open.
    if (kOnWindows) return;

    // adv swapped for a link between two actions: Add refuses it.
    fs::rename(s.work / "adv", s.work / "old");
    fs::create_directory_symlink(s.work / "old", s.work / "adv");
    EXPECT_EQ(s.session.Add(s.work / "a.txt"), ConverterSession::AddOutcome::Refused);
    EXPECT_FALSE(fs::exists(s.work / "old/a-01.txt"));
    // And a real folder again is taken up.
    fs::remove(s.work / "adv");
    EXPECT_EQ(s.session.Add(s.work / "a.txt"), ConverterSession::AddOutcome::Text);
    EXPECT_EQ(ReadFile(s.work / "adv/a-01.txt"), "text");
}

// Problems are held back until PassOn, which forwards them by number: none gives nothing, a single
// one passes unchanged, and several become one problem about the folder with their count and the
// first of them.
TEST(ClearingReporter, SumsUpWhatStayed) {
    struct Recorder final : Reporter {
        void Report(const Problem& problem) override { problems.push_back(DescribeProblem(problem)); }
        std::vector<std::string> problems;
    };
    Recorder none;
    ClearingReporter(std::string("/w/adv")).PassOn(none);
    EXPECT_TRUE(none.problems.empty());

    Recorder one;
    ClearingReporter single("/w/adv");
    single.Report({"/w/adv/a.dob", "cannot delete the file: Permission denied"});
    single.PassOn(one);
    EXPECT_EQ(one.problems,
              std::vector<std::string>{"/w/adv/a.dob: cannot delete the file: Permission denied"});

    Recorder three;
    ClearingReporter several("/w/adv");
    several.Report({"/w/adv/a.dob", "cannot delete the file: Permission denied"});
    several.Report({"/w/adv/b.dob", "cannot delete the file: Permission denied"});
    // A different reason from the first two. It is counted in the 3, but the summary quotes the
    // first problem alone.
    several.Report({"/w/adv/c.dob", "cannot delete the file: Device or resource busy"});
    several.PassOn(three);
    EXPECT_EQ(three.problems,
              std::vector<std::string>{"/w/adv: 3 files could not be deleted and stay; the first, "
                                       "/w/adv/a.dob: cannot delete the file: Permission denied"});
}

// The waiter lets a caller queue work behind an animation without blocking. After runs the work
// immediately if nothing plays and otherwise keeps it; RunReady has to be called again and again
// to run what was kept once playback is over.
TEST(PlaybackWaiter, RunsWhatWaitsInOrderOnceTheAnimationHasEnded) {
    testing_support::TempDir work;
    testing_support::TempDir source;
    WriteFile(source / "anim.gif", testing_support::AnimatedGif(3, 0));
    SilentReporter reporter;
    PictureCtrl preview(work.Path().string(), reporter);
    // No session is involved, so no one else makes the output folder; it must exist before Draw
    // starts the frames.
    fs::create_directory(work.Path() / "adv");
    PlaybackWaiter waiter(preview);
    std::vector<std::string> done;

    waiter.After([&] { done.push_back("at once"); });
    EXPECT_EQ(done, std::vector<std::string>{"at once"}) << "nothing plays: no wait";

    ASSERT_EQ(preview.Load((source.Path() / "anim.gif").string()), 1);
    preview.Draw();
    waiter.After([&] { done.push_back("first"); });
    waiter.After([&] { done.push_back("second"); });
    // Both calls came back with their work still queued, while three frames of 100 ms are playing.
    EXPECT_TRUE(waiter.Waiting());
    EXPECT_EQ(done.size(), 1u) << "After does not wait for the animation";
    // Sleeping and then asking stands in for a window's regular polling. The limit is again 500 x
    // 10 ms = 5 s, so work that is never released fails the test instead of hanging it.
    for (int i = 0; i < 500 && waiter.Waiting(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        waiter.RunReady();
    }
    // Queued work runs first in, first out, which matters when a later action builds on an earlier
    // one.
    EXPECT_EQ(done, (std::vector<std::string>{"at once", "first", "second"}));
    const std::string index = ReadFile(work.Path() / "adv" / "advertising.index");
    EXPECT_EQ(index, "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n")
        << "the animation played whole";
    preview.WaitForPlayback();
}

// A picture's size, the room it has, and the size it should be shown at.
struct Fit {
    const char* name;
    int width, height, maxWidth, maxHeight;
    ShownSize shown;
};

class FitInsideTest : public ::testing::TestWithParam<Fit> {};

TEST_P(FitInsideTest, KeepsThePictureInsideAndItsShape) {
    const Fit& c = GetParam();
    EXPECT_EQ(FitInside(c.width, c.height, c.maxWidth, c.maxHeight), c.shown);
}

// The smaller of the two ratios decides, and it never enlarges. PhotoWide: 500/4000 = 0.125 and
// 300/3000 = 0.1, so 0.1 gives 400 x 300. Panorama: 0.125 against 0.3 gives 500 x 125. TallOnly:
// 300/900 makes the width 33.3, shown as 33. ThinLine: 500/10000 would make the height 0.05, which
// is held at 1 so that the picture does not vanish.
INSTANTIATE_TEST_SUITE_P(Sizes, FitInsideTest,
                         ::testing::Values(Fit{"Small", 10, 8, 500, 300, {10, 8}},
                                           Fit{"Exact", 500, 300, 500, 300, {500, 300}},
                                           Fit{"PhotoWide", 4000, 3000, 500, 300, {400, 300}},
                                           Fit{"Panorama", 4000, 1000, 500, 300, {500, 125}},
                                           Fit{"TallOnly", 100, 900, 500, 300, {33, 300}},
                                           Fit{"ThinLine", 10000, 1, 500, 300, {500, 1}}),
                         [](const ::testing::TestParamInfo<Fit>& info) {
                             return std::string(info.param.name);
                         });

// A panel picture fills the preview at a whole-number scale, or is scaled
// down like any other when it does not fit at its own size.
class FillWithWholeScaleTest : public ::testing::TestWithParam<Fit> {};

TEST_P(FillWithWholeScaleTest, ScalesByTheLargestWholeNumberThatFits) {
    const Fit& c = GetParam();
    EXPECT_EQ(FillWithWholeScale(c.width, c.height, c.maxWidth, c.maxHeight), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FillWithWholeScaleTest,
                         ::testing::Values(Fit{"Sunrise", 64, 32, 688, 356, {640, 320}},
                                           Fit{"TallerThanWide", 10, 40, 688, 356, {80, 320}},
                                           Fit{"Exact", 500, 300, 500, 300, {500, 300}},
                                           Fit{"JustUnderTwice", 300, 200, 599, 400, {300, 200}},
                                           Fit{"TooLarge", 4000, 3000, 500, 300, {400, 300}},
                                           Fit{"NoRoom", 64, 32, 0, 0, {64, 32}}),
                         [](const ::testing::TestParamInfo<Fit>& info) {
                             return std::string(info.param.name);
                         });

#ifndef _WIN32
// Add takes a clip as an animation and plays it through as a GIF; the line
// under the preview gives its frames and its length.
TEST(SessionAdd, ClipIsAnAnimationAndItsLineGivesItsLength) {
    SessionInFolder s;
    testing_support::ClipSpec clip;
    clip.fps = 5;
    clip.frames = 105;  // 21 s
    clip.draw = [](int frame, std::vector<std::uint8_t>& rgb) {
        std::fill(rgb.begin(), rgb.end(), static_cast<std::uint8_t>(frame * 2));
    };
    testing_support::WriteClip(s.work / "clip.mp4", clip);
    ASSERT_TRUE(s.session.PrepareOutputFolder());
    EXPECT_EQ(s.session.Add(s.work / "clip.mp4"), ConverterSession::AddOutcome::Picture);
    s.session.Preview().WaitForPlayback();
    EXPECT_EQ(s.reporter.Count(), 0u) << s.reporter.Lines().at(0);
    const Show show = ReadPackage((s.work.Path() / "adv").string());
    ASSERT_EQ(show.entries.size(), 42u);
    EXPECT_EQ(show.entries.back().milliseconds, 1500u) << "the last frame as a GIF's";
    EXPECT_EQ(SummarizeAction((s.work.Path() / "clip.mp4").string(), show, 0), "clip.mp4 → 42 frames (21 s)");
}
#endif

// The window's edits go through the lock it holds, after what it wrote is
// settled: an item removed and added again, an animation moved after a
// text, comes back whole, and the package stays sound with no scratch file
// of the window's writer left once the session ends.
TEST(SessionShowEdit, RemovedItemsComeBackWholeWhenAddedAgain) {
    testing_support::TempDir work;
    testing_support::TempDir source;
    WriteFile(source / "anim.gif", testing_support::AnimatedGif(3, 0));
    WriteFile(source / "notes.txt", "notes");
    testing_support::RecordingReporter reporter;
    {
        ConverterSession session(work.Path().string(), reporter);
        session.PrepareOutputFolder();
        ASSERT_EQ(session.Add((source.Path() / "anim.gif").string()), ConverterSession::AddOutcome::Picture);
        session.Preview().WaitForPlayback();
        ASSERT_EQ(session.Add((source.Path() / "notes.txt").string()), ConverterSession::AddOutcome::Text);
        const std::string folder = session.OutputFolder();
        auto items = [&] { return ItemsOf(ReadPackage(folder)); };
        using Action = ShowEdit::Action;
        EXPECT_TRUE(session.EditShow(ShowEdit::Of(Action::MoveDown, items(), 0)));
        EXPECT_EQ(ReadFile(work / "adv/advertising.index"),
                  "notes-01.txt,6000\nanim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n");
        EXPECT_TRUE(session.EditShow(ShowEdit::Of(Action::Remove, items(), 1)));
        EXPECT_FALSE(fs::exists(work.Path() / "adv" / "anim-01.dob"));
        ASSERT_EQ(session.Add((source.Path() / "anim.gif").string()), ConverterSession::AddOutcome::Picture);
        session.Preview().WaitForPlayback();
        // A list read before the package changed edits nothing.
        std::vector<ShowItem> stale = items();
        EXPECT_TRUE(session.EditShow(ShowEdit::Of(Action::Remove, stale, 0)));
        EXPECT_FALSE(session.EditShow(ShowEdit::Of(Action::Remove, stale, 0)));
    }
    EXPECT_EQ(ReadFile(work / "adv/advertising.index"), "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n");
    EXPECT_EQ(testing_support::FileNames(work.Path() / "adv"),
              (std::vector<std::string>{"advertising.index", "anim-01.dob", "anim-02.dob", "anim-03.dob"}));
    EXPECT_TRUE(CheckPackage((work.Path() / "adv").string()).Sound());
    ASSERT_EQ(reporter.Count(), 1u) << "the stale edit alone";
    EXPECT_NE(reporter.Problems()[0].message.find("the show has changed since it was read"), std::string::npos)
        << reporter.Problems()[0].message;
}

// The show list's items come from the show the preview reads: the same
// items the edits read, and a show too large to hold drawn at once plays
// as much of it as fits.
TEST(ShowListItems, AreTheEditsItemsAndPlayWithinTheBudget) {
    testing_support::TempDir work;
    const fs::path folder = work.Path() / "adv";
    testing_support::PackageBuilder(folder)
        .Dob("a.dob", 100, 100)
        .Dob("b-01.dob", 100, 100)
        .Dob("b-02.dob", 100, 100)
        .File("n-01.txt", "one")
        .File("n-02.txt", "two")
        .Index("a.dob,3000\n\nb-01.dob,100\nb-02.dob,1500\n\nn-01.txt,6000\nn-02.txt,6000\n");
    const Show show = ReadPackage(folder.string());
    std::vector<ShowItem> read;
    std::string reason;
    ASSERT_TRUE(ReadShowItems(folder.string(), read, &reason)) << reason;
    const std::vector<ShowItem> listed = ItemsOf(show);
    ASSERT_EQ(listed.size(), read.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
        EXPECT_EQ(listed[k].kind, read[k].kind) << k;
        ASSERT_EQ(listed[k].entries.size(), read[k].entries.size()) << k;
        for (std::size_t e = 0; e < listed[k].entries.size(); ++e) {
            EXPECT_EQ(listed[k].entries[e].name, read[k].entries[e].name);
            EXPECT_EQ(listed[k].entries[e].time, read[k].entries[e].time);
        }
    }
    EXPECT_EQ(EntriesWithin(show, 0, 5), 5u) << "all of a small show";
    EXPECT_EQ(EntriesWithin(show, 0, 5, 2 * 100 * 100 * 3), 2u) << "the pictures that fit";
    EXPECT_EQ(EntriesWithin(show, 1, 5, 1), 1u) << "one at least";
    EXPECT_EQ(SummarizeShow(show, listed.size(), 2), "playing the show: 3 items, 17 s (the first 2 of 5 entries)");
}

}  // namespace
}  // namespace panelcast
