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

}  // namespace
}  // namespace panelcast
