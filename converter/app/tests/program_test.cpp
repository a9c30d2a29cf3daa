// The built program itself: started on the samples under the test display,
// it converts them before its window shows, Enter works Add rather than
// About, and Escape ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command and gives its standard output.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
}

TEST(Program, ConvertsTheSamplesShowsItsWindowAndEndsOnEscape) {
    if (Output("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is missing (scripts/install-deps installs it)";
    testing_support::TempDir work;
    fs::create_directories(work.Path() / "adv");
    testing_support::WriteFile(work / "adv/stale.dob", "left from an earlier run");

    // The bundled samples, and pictures that make the batch take a while:
    // an animation named like a picture plays to its end first.
    testing_support::TempDir sampleFolder;
    for (const auto& entry : fs::directory_iterator(PANELCAST_SAMPLES))
        fs::copy(entry.path(), sampleFolder.Path() / entry.path().filename());
    testing_support::WriteFile(sampleFolder / "anim.bmp", testing_support::AnimatedGif(6, 0));
    testing_support::WriteFile(sampleFolder / "still.bmp", testing_support::GrayBmp(16, 12));

    testing_support::ChildProcess program(work.Path(), PANELCAST_PROGRAM, {sampleFolder.Path().string()});
    ASSERT_TRUE(program.Started());

    // The window appears only after the batch, so the package is complete
    // once it is there. (xdotool ignores the name pattern once --pid is given; the test has a
    // display of its own, so the name alone finds our window.)
    const std::string window =
        Output("timeout 30 xdotool search --sync --onlyvisible --name '^Panelcast$' | head -n 1");
    if (window.empty()) FAIL() << "the window did not appear";
    const fs::path adv = work.Path() / "adv";
    EXPECT_FALSE(fs::exists(adv / "stale.dob"));
    const std::string index = testing_support::ReadFile(adv / "advertising.index");
    const std::string pictures =
        "anim-01.dob,500\nanim-02.dob,500\nanim-03.dob,500\nanim-04.dob,500\n"
        "anim-05.dob,500\nanim-06.dob,1500\n\nstill.dob,3000\n\n";
    EXPECT_EQ(index.substr(0, pictures.size()), pictures) << "pictures first, the animation whole";
    for (const auto& entry : fs::directory_iterator(PANELCAST_SAMPLES)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".txt") {
            EXPECT_NE(index.find(name + "-01.txt,6000\n"), std::string::npos) << name;
        } else if (entry.path().extension() == ".bmp") {
            EXPECT_NE(index.find(name + ".dob,"), std::string::npos) << name;
        }
    }

    // Synthetic key events are ignored by GTK: focus the window and type.
    // Enter at the start works the focused button, Add, not About.
    const std::string id = window.substr(0, window.find('\n'));
    Output("xdotool windowfocus --sync " + id + " && xdotool key Return");
    const std::string chooser =
        Output("timeout 10 xdotool search --sync --onlyvisible --name '^Select Picture$' | head -n 1");
    EXPECT_FALSE(chooser.empty()) << "Enter opens Add's file dialog";
    EXPECT_TRUE(Output("xdotool search --onlyvisible --name '^About Panelcast$'").empty());
    if (!chooser.empty())
        Output("xdotool windowfocus --sync " + chooser.substr(0, chooser.find('\n')) + " && xdotool key Escape");
    Output("timeout 10 sh -c 'while xdotool search --onlyvisible --name \"^Select Picture$\" >/dev/null; do sleep 0.1; done'");
    Output("xdotool windowfocus --sync " + id + " && xdotool key Escape");
    const int status = program.WaitForExit(std::chrono::milliseconds(10000));
    EXPECT_EQ(status, 0) << "the program must end by itself with success";
}

}  // namespace
