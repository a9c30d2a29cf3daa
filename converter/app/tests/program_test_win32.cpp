// The built program itself on Windows (with its manifest, as users get it):
// it converts its folder before its window shows, and a close of the
// window ends it normally.
#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <string>
#include <thread>

#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

// The visible top-level window of the process titled title; none yet.
HWND ShownWindow(DWORD process, const wchar_t* title) {
    struct Search {
        DWORD process;
        const wchar_t* title;
        HWND found = nullptr;
    } search{process, title};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t text[64] = {};
            ::GetWindowTextW(window, text, 64);
            if (owner != wanted.process || !::IsWindowVisible(window) || std::wcscmp(text, wanted.title) != 0)
                return TRUE;
            wanted.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(ProgramOnWindows, ConvertsItsFolderBeforeTheWindowShowsAndEndsWhenItIsClosed) {
    TempDir work;
    TempDir source;
    // The program keeps its settings here, not with the prefix's user.
    TempDir settings;
    testing_support::ScopedEnv settingsHome("APPDATA", settings.Path().string().c_str());
    testing_support::WriteFile(source / "photo.bmp", testing_support::GrayBmp(4, 3));
    testing_support::WriteFile(source / "notes.txt", "a few words");

    testing_support::ChildProcess program(work.Path(), PANELCAST_PROGRAM, {source.Path().string()});
    ASSERT_TRUE(program.Started());
    HWND window = nullptr;
    for (const auto end = std::chrono::steady_clock::now() + 60s;
         !window && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(100ms))
        window = ShownWindow(program.Id(), L"Panelcast");
    ASSERT_NE(window, nullptr) << "the window never showed";
    EXPECT_EQ(testing_support::ReadFile(work.Path() / "adv" / "advertising.index"),
              "photo.dob,3000\n\nnotes-01.txt,6000\n")
        << "the batch is done when the window shows";

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(30s), 0) << "a close ends the program normally";
}

}  // namespace
