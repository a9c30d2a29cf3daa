#pragma once
// A clip converted as the user converts it, for the tests of clips: what
// the package then holds and what was said.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter/output/dob_file.h"
#include "converter/output/package_writer.h"
#include "converter/picture/convert_picture.h"
#include "converter/picture/tests/picture_fixture.h"

namespace testing_support {

struct ConvertedClip {
    std::string stem;  // of the clip's name, which its frames are named after
    std::map<std::string, std::string> files;
    std::vector<std::string> problems;
    std::vector<panelcast::Remedy> remedies;

    // The DOB image of frame number (1, 2, ...).
    panelcast::DobImage Frame(int number) const {
        panelcast::DobImage image;
        const std::string name = stem + "-" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ".dob";
        EXPECT_EQ(panelcast::DecodeDob(files.at(name), image), panelcast::DobFault::None) << name;
        return image;
    }
};

// Converts the clip at path with options, by ConvertPicture or, with
// window, through the window's picture control, into a scratch folder.
inline ConvertedClip ConvertClip(const std::string& path, const panelcast::PictureOptions& options,
                                 bool window = false) {
    PictureTest run;
    if (window) {
        run.control.SetOptions(options);
        if (run.control.Load(path) == 1) {
            run.control.Draw();
            run.control.WaitForPlayback();
        }
    } else {
        panelcast::OutputFolderWriter writer(run.dir.Path().string(), panelcast::OutputFolderWriter::Opening::PerItem);
        panelcast::ConvertPicture(path, options, writer, run.reporter);
    }
    ConvertedClip converted;
    converted.stem = std::filesystem::path(path).stem().string();
    for (const auto& file : FileNames(run.dir.Path() / "adv")) converted.files[file] = ReadFile(run.Output(file));
    for (const auto& problem : run.reporter.Problems()) {
        converted.problems.push_back(problem.message);
        converted.remedies.push_back(problem.remedy);
    }
    return converted;
}

inline int LevelAt(const panelcast::DobImage& image, int x, int y) {
    return image.levels[static_cast<std::size_t>(y) * image.width + x];
}

// The frames of the moving square at 500 ms, 4 s of 64 x 48 at 25 frames a
// second (video_test.cpp's MovingSquare, fixtures/video/gray-steps.mp4): the
// background lighter to darker every second, a still bar along the bottom,
// a white square moving right by a pixel a frame from x 0.
inline void ExpectMovingSquareFrames(const ConvertedClip& clip) {
    // The background of frames 1-2 is second 0's gray, of 3-4 second 1's,
    // ...: the frame at 1 s is the first of the new second's.
    int previous = -1;
    for (int second = 0; second < 4; ++second) {
        const panelcast::DobImage first = clip.Frame(2 * second + 1), next = clip.Frame(2 * second + 2);
        EXPECT_EQ(first.width, 64);
        EXPECT_EQ(first.height, 48);
        const int level = LevelAt(first, 60, 30);
        EXPECT_EQ(LevelAt(next, 60, 30), level) << second;
        EXPECT_GT(level, previous) << "darker every second";
        previous = level;
        EXPECT_EQ(LevelAt(first, 60, 45), LevelAt(clip.Frame(1), 60, 45)) << "the still bar";
    }
    // The square: at x 0-15 in frame 1 (t = 0), at x 12.. in frame 2 (12 frames on).
    EXPECT_EQ(LevelAt(clip.Frame(1), 2, 16), 0) << "white";
    EXPECT_NE(LevelAt(clip.Frame(2), 2, 16), 0) << "moved away";
    EXPECT_EQ(LevelAt(clip.Frame(2), 20, 16), 0);
}

}  // namespace testing_support
