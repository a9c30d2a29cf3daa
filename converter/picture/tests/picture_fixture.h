#pragma once
// What the picture tests share: a reporter and a window that record what
// they are told (from any thread), and a scratch current directory with its
// output folder.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "converter/output/report.h"
#include "converter/picture/picture_ctrl.h"
#include "converter/picture/picture_options.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_support.h"

namespace testing_support {

class RecordingWindow final : public panelcast::PictureWindow {
public:
    void ResizeTo(int width, int height) override {
        resizedWidth = width;
        resizedHeight = height;
    }
    void Invalidate() override { ++invalidations; }

    int resizedWidth = -1;
    int resizedHeight = -1;
    std::atomic<int> invalidations{0};
};

// A current directory with its output folder, and a control working in it.
class PictureTest {
public:
    PictureTest() : control(dir.Path().string(), reporter) {
        std::filesystem::create_directory(dir.Path() / "adv");
        control.SetWindow(&window);
    }

    // Writes bytes as a file of the scratch folder and returns its path.
    std::string Source(const std::string& name, const Bytes& bytes) {
        const std::string path = dir / name;
        WriteFile(path, bytes);
        return path;
    }
    std::filesystem::path Output(const std::string& name) const { return dir.Path() / "adv" / name; }
    std::string Index() const {
        const auto path = Output("advertising.index");
        return std::filesystem::exists(path) ? testing_support::ReadFile(path) : std::string();
    }
    Bytes OutputBytes(const std::string& name) const {
        const std::string text = testing_support::ReadFile(Output(name));
        return Bytes(text.begin(), text.end());
    }
    // The control converts with options from now on.
    void Use(panelcast::PictureOptions options) { control.SetOptions(options); }
    static panelcast::PictureOptions Fit() {
        panelcast::PictureOptions options;
        options.fit = true;
        return options;
    }

    testing_support::TempDir dir;
    RecordingReporter reporter;
    RecordingWindow window;
    panelcast::PictureCtrl control;
};

}  // namespace testing_support
