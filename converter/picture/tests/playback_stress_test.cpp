// Many animations started and cut short in every way the dialog can: Stop,
// Unload, a second Draw, loading the next file, destroying the control, and
// painting all along. Nothing may be written after Stop returned, and every
// DOB image on disk must be whole and named by an index line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "converter/output/dob.h"
#include "converter/picture/tests/picture_fixture.h"

namespace panelcast {
namespace {

using testing_support::BuildGif;
using testing_support::Bytes;
using testing_support::GifFrameSpec;

const std::vector<std::uint32_t> kPalette = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00};

Bytes Animation(std::mt19937& random, int frames) {
    std::vector<GifFrameSpec> frameList;
    for (int f = 0; f < frames; ++f) {
        GifFrameSpec frame;
        frame.width = 1 + static_cast<int>(random() % 8);
        frame.height = 1 + static_cast<int>(random() % 8);
        frame.left = static_cast<int>(random() % (9 - frame.width));
        frame.top = static_cast<int>(random() % (9 - frame.height));
        frame.indices.assign(static_cast<std::size_t>(frame.width * frame.height),
                             static_cast<std::uint8_t>(random() % 4));
        frame.disposal = static_cast<int>(random() % 4);
        // Waits of 0 to 3 ms mostly, now and then the 100 ms of a tiny delay.
        frame.delay = random() % 8 == 0 ? 0 : 5 + static_cast<int>(random() % 400);
        frame.transparentIndex = 3;
        frameList.push_back(frame);
    }
    return BuildGif(8, 8, kPalette, frameList);
}

// The package as it stands: index bytes and the size of every DOB image.
std::pair<std::string, std::map<std::string, std::uintmax_t>> Snapshot(const std::filesystem::path& adv) {
    std::map<std::string, std::uintmax_t> sizes;
    std::string index;
    for (const auto& entry : std::filesystem::directory_iterator(adv)) {
        const auto name = entry.path().filename().string();
        if (name == "advertising.index")
            index = testing_support::ReadFile(entry.path());
        else
            sizes[name] = entry.file_size();
    }
    return {index, sizes};
}

class PlaybackStress : public testing::Test, public testing_support::PictureTest {};

TEST_F(PlaybackStress, InterruptedAnimationsLeaveAWholePackage) {
    std::mt19937 random(20261221);
    const auto adv = dir.Path() / "adv";
    for (int round = 0; round < 60; ++round) {
        const std::string name = "anim" + std::to_string(round);
        auto control = std::make_unique<PictureCtrl>(dir.Path().string(), reporter);
        control->SetWindow(&window);
        ASSERT_EQ(control->Load(Source(name + ".gif", Animation(random, 2 + round % 11))), 1);
        control->Draw();

        // Paint from this thread while the animation plays.
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
        while (std::chrono::steady_clock::now() < until) control->CopyMemoryPicture(pixels, width, height);

        switch (round % 5) {
            case 0: control->Stop(); break;
            case 1: control->Unload(); break;
            case 2:
                control->Draw();
                control->Stop();
                break;  // a second Draw starts nothing
            case 3:
                control->Load(Source(name + "b.gif", Animation(random, 2)));
                control->Stop();
                break;
            case 4: control.reset(); break;
        }
        // Whatever ended the playback, nothing more is written afterwards.
        const auto before = Snapshot(adv);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(Snapshot(adv), before) << "round " << round;
    }

    // Every DOB image is whole and named by exactly one index line.
    const auto [index, sizes] = Snapshot(adv);
    std::istringstream lines(index);
    std::string line;
    std::set<std::string> named;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        const auto name = line.substr(0, line.find(','));
        EXPECT_TRUE(named.insert(name).second) << name;
        ASSERT_TRUE(sizes.count(name)) << name << " is named but missing";
    }
    for (const auto& [name, size] : sizes) {
        if (name.ends_with(".gif")) continue;
        EXPECT_TRUE(named.count(name)) << name << " has no index line";
        const std::string bytes = testing_support::ReadFile(adv / name);
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(size,
                  DobFileLength(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1])))
            << name;
    }
    EXPECT_TRUE(reporter.Problems().empty());
}

}  // namespace
}  // namespace panelcast
