// convert stopped half-way, by kill -9, SIGTERM or Ctrl-C, while it writes a new
// version of a long text and of an animation over the old: whatever the
// moment, every item is afterwards wholly the old version or wholly the new,
// and check says the package is sound. A run is stopped at its Nth file by
// the writer's own observer, in a child process of the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "converter/cli/cli.h"
#include "converter/output/package_check.h"
#include "converter/output/package_writer.h"
#include "tests/support/cli_run.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

#ifdef _WIN32
// Windows has no signal to stop a run with but Ctrl-C at a console, which a
// test cannot send to a child without a console of its own, and no fork.
TEST(CliStoppedRun, LeavesEveryItemWhollyOldOrWhollyNew) { GTEST_SKIP() << "not on Windows: no signals, no fork"; }
#else

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

using Files = std::map<std::string, std::string>;  // name -> contents

// The files of adv whose names begin with stem.
Files FilesOf(const fs::path& adv, const std::string& stem) {
    Files files;
    for (const auto& entry : fs::directory_iterator(adv)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(stem)) files[name] = ReadFile(entry.path());
    }
    return files;
}

std::vector<std::string> ScratchNames(const fs::path& adv) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(adv)) {
        const std::string name = entry.path().filename().string();
        if (panelcast::IsScratchName(name)) names.push_back(name);
    }
    return names;
}

// A text of pages pages, every cell the letter; an animation of frames
// frames of 2 x 2, every pixel colour index shade (0 black, 1 white).
std::string Text(int pages, char letter) { return std::string(static_cast<std::size_t>(pages) * 55, letter); }
std::string Animation(int frames, std::uint8_t shade) {
    std::vector<testing_support::GifFrameSpec> frameList;
    for (int i = 0; i < frames; ++i) frameList.push_back(testing_support::FrameSpec(0, 0, 2, 2, {shade, shade, shade, shade}));
    const auto bytes = testing_support::BuildGif(2, 2, {0x000000, 0xffffff}, frameList);
    return std::string(bytes.begin(), bytes.end());
}

struct Versions {
    Files oldText, oldAnimation, newText, newAnimation;
};

// The two versions each item may be in, from runs that were not stopped.
const Versions& Expected() {
    static const Versions versions = [] {
        Versions v;
        TempDir dir;
        WriteFile(dir / "long.txt", Text(12, 'a'));
        WriteFile(dir / "anim.gif", Animation(6, 0));
        testing_support::RunCli(dir, "convert -j 1 long.txt anim.gif");
        v.oldText = FilesOf(dir.Path() / "adv", "long-");
        v.oldAnimation = FilesOf(dir.Path() / "adv", "anim-");
        WriteFile(dir / "long.txt", Text(20, 'b'));
        WriteFile(dir / "anim.gif", Animation(9, 1));
        testing_support::RunCli(dir, "convert --clear -j 1 long.txt anim.gif");
        v.newText = FilesOf(dir.Path() / "adv", "long-");
        v.newAnimation = FilesOf(dir.Path() / "adv", "anim-");
        return v;
    }();
    return versions;
}
// The new versions write this many files: 20 pages, then 9 frames.
constexpr std::size_t kNewFiles = 29;

struct StopCase {
    int signal;          // SIGKILL, SIGTERM or SIGINT, raised right after the file is in place
    std::size_t atFile;  // from 1
    unsigned jobs;
};

class CliStoppedRun : public ::testing::TestWithParam<StopCase> {};

// Runs convert in a child process that gets signal right after its
// atFile-th file; its standard error goes to dir/stderr.log. The child's
// wait status.
int StopConvertAt(const TempDir& dir, const std::vector<std::string>& args, const StopCase& stop) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.Path().c_str()) != 0) ::_exit(99);
        const int err = ::open("stderr.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, 2) < 0) ::_exit(99);
        std::vector<const char*> argv = {"panelcast-cli"};
        for (const auto& arg : args) argv.push_back(arg.c_str());
        panelcast::CliHooks hooks;
        hooks.beforeRun = [stop](panelcast::OutputFolderWriter& folder) {
            auto written = std::make_shared<std::size_t>(0);
            folder.AfterEachFile([stop, written](std::string_view) {
                if (++*written == stop.atFile) ::raise(stop.signal);
            });
        };
        std::ostringstream out;
        const int status = panelcast::RunCli(static_cast<int>(argv.size()), argv.data(), out, std::cerr, hooks);
        std::cerr.flush();
        // As the program's main returns, without the test's own teardown.
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

void ExpectWholeItems(const fs::path& adv, const std::string& when) {
    const Versions& v = Expected();
    const Files text = FilesOf(adv, "long-"), animation = FilesOf(adv, "anim-");
    EXPECT_TRUE(text == v.oldText || text == v.newText) << when << ": the text is mixed (" << text.size() << " pages)";
    EXPECT_TRUE(animation == v.oldAnimation || animation == v.newAnimation)
        << when << ": the animation is mixed (" << animation.size() << " frames)";
    EXPECT_EQ(ScratchNames(adv), std::vector<std::string>{}) << when;
    const panelcast::PackageCheck check = panelcast::CheckPackage(adv.string());
    EXPECT_TRUE(check.Sound()) << when << ": "
                               << (check.findings.empty() ? std::string()
                                                          : panelcast::DescribeFinding("adv", check.findings[0]));
}

TEST_P(CliStoppedRun, LeavesEveryItemWhollyOldOrWhollyNew) {
    const StopCase stop = GetParam();
    Expected();
    TempDir dir;
    WriteFile(dir / "long.txt", Text(12, 'a'));
    WriteFile(dir / "anim.gif", Animation(6, 0));
    ASSERT_EQ(testing_support::RunCli(dir, "convert -j 1 long.txt anim.gif").status, 0);
    WriteFile(dir / "long.txt", Text(20, 'b'));
    WriteFile(dir / "anim.gif", Animation(9, 1));

    const int status =
        StopConvertAt(dir, {"convert", "-j", std::to_string(stop.jobs), "long.txt", "anim.gif"}, stop);
    const fs::path adv = dir.Path() / "adv";
    if (stop.signal == SIGKILL) {
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // Until a run puts it right, check says the package is unfinished.
        const panelcast::PackageCheck check = panelcast::CheckPackage(adv.string());
        EXPECT_FALSE(check.Sound());
        bool journalNamed = false;
        for (const auto& finding : check.findings) journalNamed = journalNamed || finding.file == panelcast::kJournalName;
        EXPECT_TRUE(journalNamed);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + stop.signal);
        // The warnings of the files written before, then one line of its own.
        const std::string err = ReadFile(dir / "stderr.log");
        const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
        EXPECT_TRUE(last.starts_with(std::string("panelcast-cli: stopped by ") +
                                     (stop.signal == SIGTERM ? "SIGTERM" : "SIGINT") + ": "))
            << err;
        EXPECT_EQ(err.find("stopped by"), err.rfind("stopped by")) << err;
        EXPECT_EQ(err.find("stopping"), std::string::npos) << err;
        // The run put back what it cut short itself, and an item put back
        // is not said to be named twice.
        ExpectWholeItems(adv, "after the stopped run");
        const Versions& v = Expected();
        if (FilesOf(adv, "long-") == v.oldText) {
            EXPECT_EQ(err.find("long-01.txt was in the package"), std::string::npos) << err;
        }
        if (FilesOf(adv, "anim-") == v.oldAnimation) {
            EXPECT_EQ(err.find("anim-01.dob was in the package"), std::string::npos) << err;
        }
    }
    fs::remove(dir / "stderr.log");

    // The next run that takes the lock puts back what a killed one left.
    WriteFile(dir / "z.txt", "next");
    const auto next = testing_support::RunCli(dir, "convert z.txt");
    EXPECT_EQ(next.status, 0) << next.err;
    ExpectWholeItems(adv, "after the next run");
}

INSTANTIATE_TEST_SUITE_P(
    Points, CliStoppedRun,
    ::testing::Values(
        // The first page; mid-text; the last page before the text's index
        // lines; the animation's first, middle and last frame.
        StopCase{SIGKILL, 1, 1}, StopCase{SIGKILL, 9, 1}, StopCase{SIGKILL, 20, 1}, StopCase{SIGKILL, 21, 1},
        StopCase{SIGKILL, 25, 1}, StopCase{SIGKILL, kNewFiles, 1}, StopCase{SIGTERM, 1, 1},
        StopCase{SIGTERM, 14, 1}, StopCase{SIGTERM, 20, 1}, StopCase{SIGTERM, 26, 1}, StopCase{SIGINT, 14, 1},
        // Workers: the text and the animation are written at once.
        StopCase{SIGKILL, 5, 3}, StopCase{SIGKILL, 24, 3}, StopCase{SIGTERM, 5, 3}, StopCase{SIGTERM, 24, 3}),
    [](const ::testing::TestParamInfo<StopCase>& info) {
        const int signal = info.param.signal;
        return std::string(signal == SIGKILL ? "Kill" : signal == SIGTERM ? "Term" : "Interrupt") + "AtFile" +
               std::to_string(info.param.atFile) + "Jobs" + std::to_string(info.param.jobs);
    });

#endif
}  // namespace
