// The built program itself, driven under the test display with xdotool as a
// user would: it converts its folder before its window shows, says what it
// left out in a box, Enter works Add rather than About, and Escape ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The shown windows whose title is exactly name. (xdotool matches titles
// case-blind: the main window is "Panelcast", a message box carries the
// program's name, "panelcast".)
std::vector<std::string> WindowsNamed(const std::string& name) {
    std::vector<std::string> found;
    for (const std::string& id :
         Lines(Output("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null")))
        if (Output("xdotool getwindowname " + id + " 2>/dev/null") == name + "\n") found.push_back(id);
    return found;
}

// Waits until a window titled name shows; its id, or empty.
std::string WaitForWindow(const std::string& name, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (const auto found = WindowsNamed(name); !found.empty()) return found.front();
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

bool WaitUntilGone(const std::string& name, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!WindowsNamed(name).empty()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// The window's mean brightness on screen, 0 (black) to 1 (white).
double Brightness(const std::string& id) {
    const std::string mean =
        Output("import -window " + id + " -colorspace gray -format '%[fx:mean]' info: 2>/dev/null");
    return mean.empty() ? 0 : std::atof(mean.c_str());
}

// Synthetic key events are ignored by GTK: focus the window, then type.
// Whether the middle of window below lies inside window above on the
// screen (xdotool's geometry of each).
bool CentredOver(const std::string& below, const std::string& above) {
    auto geometry = [](const std::string& id) {
        std::map<std::string, int> values;
        for (const std::string& line : Lines(Output("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"))) {
            const auto equals = line.find('=');
            if (equals != std::string::npos) values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
        return values;
    };
    auto box = geometry(below), window = geometry(above);
    const int x = box["X"] + box["WIDTH"] / 2, y = box["Y"] + box["HEIGHT"] / 2;
    return window["WIDTH"] > 0 && x >= window["X"] && x < window["X"] + window["WIDTH"] && y >= window["Y"] &&
           y < window["Y"] + window["HEIGHT"];
}

void Keys(const std::string& id, const std::string& keys) {
    Output("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool key --delay 50 " + keys);
}

// The program, started in a folder with arguments; killed if a test leaves it.
class Program : public testing_support::ChildProcess {
public:
    Program(const fs::path& folder, const std::vector<std::string>& arguments)
        : ChildProcess(folder, PANELCAST_PROGRAM, arguments) {}
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Output("command -v xdotool").empty() || Output("command -v import").empty())
            GTEST_SKIP() << "xdotool or ImageMagick is missing (scripts/install-deps installs them)";
    }
    // Adds path through Add's file dialog, typed into its location field.
    void AddThroughTheFileDialog(const std::string& window, const std::string& path) {
        Keys(window, "alt+a");
        const std::string chooser = WaitForWindow("Select Picture", 10s);
        ASSERT_FALSE(chooser.empty()) << "Add opens no file dialog";
        Keys(chooser, "ctrl+l");
        Output("xdotool type --delay 20 '" + path + "'");
        // The location field completes names while it is typed into.
        std::this_thread::sleep_for(500ms);
        Keys(chooser, "Return");
        ASSERT_TRUE(WaitUntilGone("Select Picture"));
    }

    testing_support::TempDir work;
    testing_support::TempDir source;
    // The program keeps its picture options here, not with the user's.
    testing_support::TempDir settings;
    testing_support::ScopedEnv settingsHome{"XDG_CONFIG_HOME", settings.Path().c_str()};
};

TEST_F(ProgramTest, ConvertsItsFolderSaysWhatItLeftOutAnswersEnterWithAddAndEndsOnEscape) {
    fs::create_directories(work.Path() / "adv");
    testing_support::WriteFile(work / "adv/stale.dob", "left from an earlier run");
    // The bundled samples (spinner.gif among them, which the batch leaves
    // out), and pictures that make the batch take a while: an animation
    // named like a picture plays to its end first.
    for (const auto& entry : fs::directory_iterator(PANELCAST_SAMPLES))
        fs::copy(entry.path(), source.Path() / entry.path().filename());
    testing_support::WriteFile(source / "anim.bmp", testing_support::AnimatedGif(6, 0));
    testing_support::WriteFile(source / "still.bmp", testing_support::GrayBmp(16, 12));

    Program program(work.Path(), {source.Path().string()});
    ASSERT_TRUE(program.Started());

    // The box after the batch comes over the window, which shows once the
    // batch is done.
    const std::string box = WaitForWindow("panelcast");
    ASSERT_FALSE(box.empty()) << "no box says what the batch left out";
    const std::string window = WaitForWindow("Panelcast");
    ASSERT_FALSE(window.empty()) << "the window did not appear under the box";
    EXPECT_TRUE(CentredOver(box, window)) << "the box stands over the window";
    EXPECT_GT(Brightness(box), 0.3) << "the box is drawn";
    Keys(box, "Return");
    EXPECT_TRUE(WaitUntilGone("panelcast"));

    EXPECT_GT(Brightness(window), 0.3) << "the window is drawn";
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
    EXPECT_EQ(index.find("spinner"), std::string::npos);

    // Enter at the start works the focused button, Add, not About.
    Keys(window, "Return");
    const std::string chooser = WaitForWindow("Select Picture", 10s);
    EXPECT_FALSE(chooser.empty()) << "Enter opens Add's file dialog";
    EXPECT_TRUE(WindowsNamed("About Panelcast").empty());
    if (!chooser.empty()) Keys(chooser, "Escape");
    EXPECT_TRUE(WaitUntilGone("Select Picture"));
    Keys(window, "Escape");
    EXPECT_EQ(program.WaitForExit(10s), 0) << "the program must end by itself with success";
}

// A source folder that is not there, or no folder, is said in a box over
// the window; nothing is converted.
TEST_F(ProgramTest, ASourceThatIsNoFolderIsSaidInABox) {
    testing_support::WriteFile(source / "plain-file", "x");
    for (const fs::path& argument : {source.Path() / "missing", source.Path() / "plain-file"}) {
        SCOPED_TRACE(argument);
        Program program(work.Path(), {argument.string()});
        ASSERT_TRUE(program.Started());
        const std::string box = WaitForWindow("panelcast");
        ASSERT_FALSE(box.empty()) << "no box";
        const std::string window = WaitForWindow("Panelcast");
        ASSERT_FALSE(window.empty());
        EXPECT_TRUE(CentredOver(box, window));
        Keys(box, "Return");
        EXPECT_EQ(testing_support::FileNames(work.Path() / "adv"), std::vector<std::string>{});
        Keys(window, "Escape");
        EXPECT_EQ(program.WaitForExit(10s), 0);
    }
}

// The progress window of the start-up batch is drawn while the batch runs,
// and Escape (its Cancel) stops the batch after the file under way: the
// window then shows with a package of whole items.
TEST_F(ProgramTest, TheStartUpProgressIsDrawnAndCancelLeavesWholeItems) {
    // Each picture of the batch is followed by a pause of 100 ms.
    constexpr int kPictures = 60;
    for (int n = 0; n < kPictures; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.bmp", n);
        testing_support::WriteFile(source / name, testing_support::GrayBmp(8, 8));
    }
    Program program(work.Path(), {source.Path().string()});
    ASSERT_TRUE(program.Started());
    const std::string progress = WaitForWindow("Converting");
    ASSERT_FALSE(progress.empty()) << "no progress window";
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(Brightness(progress), 0.3) << "the progress window is drawn, not a black box";
    Keys(progress, "Escape");
    EXPECT_TRUE(WaitUntilGone("Converting"));

    const std::string window = WaitForWindow("Panelcast");
    ASSERT_FALSE(window.empty()) << "the window did not appear";
    const fs::path adv = work.Path() / "adv";
    const std::string index = testing_support::ReadFile(adv / "advertising.index");
    std::string whole;
    int items = 0;
    for (; items < kPictures; ++items) {
        char line[32];
        std::snprintf(line, sizeof line, "p%02d.dob,3000\n\n", items);
        if (index.size() < whole.size() + std::strlen(line)) break;
        whole += line;
    }
    EXPECT_EQ(index, whole) << "whole items, in their order";
    EXPECT_GT(items, 0);
    EXPECT_LT(items, kPictures) << "Cancel stopped the batch";
    EXPECT_EQ(testing_support::FileNames(adv).size(), static_cast<std::size_t>(items) + 1)
        << "a DOB image for each line, and the index";
    Keys(window, "Escape");
    EXPECT_EQ(program.WaitForExit(10s), 0);
}

// Closing while an animation converts waits for its end; the About box
// opened meanwhile does not keep the program alive without its window.
TEST_F(ProgramTest, ClosingAfterALongAnimationEndsTheProgramAtOnceWithThePackageWhole) {
    // A play of it would take 50 s; it goes in as the command-line tool writes it.
    testing_support::WriteFile(source / "anim.gif", testing_support::AnimatedGif(500, 0));
    Program program(work.Path(), {});
    ASSERT_TRUE(program.Started());
    const std::string window = WaitForWindow("Panelcast");
    ASSERT_FALSE(window.empty());
    AddThroughTheFileDialog(window, source / "anim.gif");
    const fs::path adv = work.Path() / "adv";
    const auto converting = std::chrono::steady_clock::now() + 5s;
    while (!fs::exists(adv / "anim-01.dob") && std::chrono::steady_clock::now() < converting)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(adv / "anim-01.dob")) << "the animation does not convert";

    Keys(window, "Escape");
    EXPECT_EQ(program.WaitForExit(5s), 0) << "the program must end without waiting out a play";
    const std::string index = testing_support::ReadFile(adv / "advertising.index");
    EXPECT_NE(index.find("anim-500.dob,1500\n\n"), std::string::npos) << "the animation is whole";
    EXPECT_FALSE(fs::exists(adv / ".panelcast,journal"));
}

// Convert (Alt+C) without adv.sh says so in a box; with one, it is off
// until the script has ended, and a failed script gives a box too.
TEST_F(ProgramTest, ConvertSaysWhyAndIsOffWhileTheScriptRuns) {
    Program program(work.Path(), {});
    ASSERT_TRUE(program.Started());
    const std::string window = WaitForWindow("Panelcast");
    ASSERT_FALSE(window.empty());
    Keys(window, "alt+c");
    std::string box = WaitForWindow("panelcast", 10s);
    ASSERT_FALSE(box.empty()) << "no box says adv.sh is missing";
    EXPECT_GT(Brightness(box), 0.3);
    Keys(box, "Return");
    ASSERT_TRUE(WaitUntilGone("panelcast"));

    testing_support::WriteFile(work / "adv.sh", "echo run >> runs\nsleep 1\necho broken >&2\nexit 3\n");
    Keys(window, "alt+c alt+c alt+c");
    box = WaitForWindow("panelcast", 10s);
    ASSERT_FALSE(box.empty()) << "no box says the script failed";
    EXPECT_EQ(testing_support::ReadFile(work.Path() / "runs"), "run\n") << "one script at a time";
    Keys(box, "Return");
    ASSERT_TRUE(WaitUntilGone("panelcast"));
    Keys(window, "Escape");
    EXPECT_EQ(program.WaitForExit(10s), 0);
}

// The Options button (Alt+O) and a right click on the preview open the
// picture options; a choice is kept in the settings file.
TEST_F(ProgramTest, TheOptionsButtonAndARightClickOnThePreviewOpenTheOptions) {
    Program program(work.Path(), {});
    ASSERT_TRUE(program.Started());
    const std::string window = WaitForWindow("Panelcast");
    ASSERT_FALSE(window.empty());
    const fs::path file = settings.Path() / "panelcast" / "panelcast.conf";
    auto waitForFit = [&](const char* value) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(file) &&
                testing_support::ReadFile(file).find(std::string("Fit=") + value) != std::string::npos)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    };
    // The first item is "Fit pictures to the panel".
    Keys(window, "alt+o");
    std::this_thread::sleep_for(300ms);
    Output("xdotool key --delay 50 Down Return");
    EXPECT_TRUE(waitForFit("1")) << "the Options button";

    // The preview stands 20, 16 dialog units from the window's corner.
    Output("xdotool mousemove --window " + window + " 40 40 && sleep 0.2 && xdotool click 3");
    std::this_thread::sleep_for(300ms);
    Output("xdotool key --delay 50 Down Return");
    EXPECT_TRUE(waitForFit("0")) << "a right click on the preview";
    Keys(window, "Escape");
    EXPECT_EQ(program.WaitForExit(10s), 0);
}

}  // namespace
