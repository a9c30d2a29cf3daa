// The dialog's work without the dialog, with the real picture control: an
// animation still converting on its own thread is never cut short or raced
// by what the user does next. Runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "converter/output/report.h"
#include "converter/app/converter_session.h"
#include "converter/app/tests/sample_bytes.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

struct NextStep {
    const char* name;
    std::function<void(ConverterSession&, const fs::path& source)> run;
    std::string indexAfterwards;  // the package's index once all has settled
};

void PrintTo(const NextStep& step, std::ostream* out) {
    *out << step.name;
}

class SessionAfterAnAnimation : public ::testing::TestWithParam<NextStep> {};

TEST_P(SessionAfterAnAnimation, WaitsForItsLastFrame) {
    testing_support::TempDir work;
    testing_support::TempDir source;
    WriteFile(source / "anim.gif", shell_testing::AnimatedGif(4, 0));
    WriteFile(source / "next.txt", "next");
    WriteFile(work / "adv.sh", "cp adv/advertising.index packed.tmp && mv packed.tmp packed\n");
    SilentReporter reporter;
    OutputFolderWriter folder(work.Path().string());
    PictureCtrl preview(work.Path().string(), reporter, &folder);
    ConverterSession session(work.Path().string(), folder, preview, reporter);
    session.PrepareOutputFolder();

    ASSERT_EQ(session.Add((source.Path() / "anim.gif").string()), ConverterSession::AddOutcome::Picture);
    GetParam().run(session, source.Path());
    preview.WaitForPlayback();

    const fs::path index = work.Path() / "adv" / "advertising.index";
    EXPECT_EQ(fs::exists(index) ? ReadFile(index) : "", GetParam().indexAfterwards);
}

const std::string kWholeAnimation = "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,500\nanim-04.dob,1500\n\n";

INSTANTIATE_TEST_SUITE_P(
    Steps, SessionAfterAnAnimation,
    ::testing::Values(
        NextStep{"AddText",
                 [](ConverterSession& s, const fs::path& source) {
                     EXPECT_EQ(s.Add((source / "next.txt").string()), ConverterSession::AddOutcome::Text);
                 },
                 kWholeAnimation + "next-01.txt,6000\n"},
        NextStep{"DeleteAll", [](ConverterSession& s, const fs::path&) { s.DeleteAll(); }, ""},
        NextStep{"Convert",
                 [](ConverterSession& s, const fs::path&) {
                     ASSERT_TRUE(s.Convert());
                     const fs::path packed = fs::path(s.CurrentDir()) / "packed";
                     for (int i = 0; i < 500 && !fs::exists(packed); ++i)
                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                     EXPECT_EQ(ReadFile(packed), kWholeAnimation) << "the script packs the whole animation";
                 },
                 kWholeAnimation}),
    [](const ::testing::TestParamInfo<NextStep>& info) { return std::string(info.param.name); });

class ListingReporter final : public Reporter {
public:
    void Report(const Problem& problem) override { lines.push_back(DescribeProblem(problem)); }
    std::vector<std::string> lines;
};

// FIFOs in the source folder and as the settings file: the start-up batch
// neither blocks on them (the window would never show) nor reads them; the
// real files around them convert.
TEST(SessionStartUp, PassesOverFifos) {
    testing_support::TempDir work;
    testing_support::TempDir source;
    for (const char* name : {"pipe.bmp", "pipe.txt"})
        ASSERT_EQ(::mkfifo((source.Path() / name).c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo((work.Path() / "advTimeSetting.ini").c_str(), 0666), 0);
    WriteFile(source / "photo.bmp", shell_testing::GrayBmp(2, 2));
    WriteFile(source / "z.txt", "z");
    ListingReporter reporter;
    OutputFolderWriter folder(work.Path().string());
    PictureCtrl preview(work.Path().string(), reporter, &folder);
    ConverterSession session(work.Path().string(), folder, preview, reporter);
    session.StartUp({"panelcast", source.Path().string()});
    EXPECT_EQ(ReadFile(work.Path() / "adv" / "advertising.index"), "photo.dob,3000\n\nz-01.txt,6000\n");
    const std::string fifo = "is a FIFO, not a regular file; it is not read";
    EXPECT_EQ(reporter.lines,
              (std::vector<std::string>{
                  (work.Path() / "advTimeSetting.ini").string() + ": " + fifo +
                      "; the default display time is used",
                  (source.Path() / "pipe.txt").string() + ": " + fifo}));
}

TEST(PackagingScript, StartsOnlyAReadableScript) {
    testing_support::TempDir work;
    EXPECT_FALSE(StartPackagingScript(work.Path().string())) << "no adv.sh";
    fs::create_directory(work.Path() / "adv.sh");
    EXPECT_FALSE(StartPackagingScript(work.Path().string())) << "a folder named adv.sh";
    fs::remove(work.Path() / "adv.sh");
    WriteFile(work / "adv.sh", "pwd > where\n");
    ASSERT_TRUE(StartPackagingScript(work.Path().string()));
    const fs::path where = work.Path() / "where";
    for (int i = 0; i < 500 && (!fs::exists(where) || fs::file_size(where) == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(where), work.Path().string() + "\n") << "the script runs in the current directory";
}

// A session in a scratch current directory, with its own writer.
struct SessionInFolder {
    testing_support::TempDir work;
    ListingReporter reporter;
    OutputFolderWriter folder{work.Path().string()};
    PictureCtrl preview{work.Path().string(), reporter, &folder};
    ConverterSession session{work.Path().string(), folder, preview, reporter};
};

TEST(SessionOutputFolder, LinkedFolderIsRefusedByStartUpDeleteAllAndAdd) {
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
    ASSERT_EQ(s.reporter.lines.size(), 3u);
    for (const auto& line : s.reporter.lines) EXPECT_NE(line.find("symbolic link"), std::string::npos) << line;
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

}  // namespace
}  // namespace panelcast
