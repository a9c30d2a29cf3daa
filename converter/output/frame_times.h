#pragma once
// Display times of an animation's frames when each keeps its own delay
// (convert --frame-times=own). The panel shows no entry shorter than
// kShortestFrameTime, so consecutive shorter frames are merged: the last
// frame of such a run stands for the run, for the sum of its times.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panelcast {

// The shortest display time the panel shows, and the time of a frame that
// has no delay of its own (no graphic control extension, or a delay of 0).
inline constexpr std::uint32_t kShortestFrameTime = 500;

// How an animation's frames get their display times.
enum class FrameTimes {
    Last,  // every frame but the last the last frame's delay (at least 500 ms), the last from the settings
    Own,   // every frame its own delay; shorter ones merged (MergeFrameTimes)
};

// The words the command line and the settings use: "last", "own" (and "gif",
// its name from when only GIFs were animations); false for any other. The
// name of Own is "own".
bool ParseFrameTimes(std::string_view word, FrameTimes& times);
const char* FrameTimesName(FrameTimes times);

// A frame's own display time in milliseconds: delay (hundredths of a second
// as the GIF stores it, -1 without a control extension) times 10, or
// kShortestFrameTime when it has none or it is 0.
std::uint32_t OwnFrameTime(std::int32_t delay);

// The entries for frames shown for times (milliseconds, in frame order):
// for each frame the time its entry stays on screen, or 0 when the frame is
// merged into the next one and not written. Frames are added up until the
// sum reaches kShortestFrameTime; the frame that reaches it is written with
// the sum. Only frames shorter than kShortestFrameTime are ever merged.
// The last frame is always written, with at least kShortestFrameTime: the
// entries add up to the sum of times, or less than kShortestFrameTime more
// when the animation ends in a short run.
std::vector<std::uint32_t> MergeFrameTimes(const std::vector<std::uint32_t>& times);

// What merging did to an animation, for the warning.
struct FrameMerge {
    std::size_t frames = 0;    // the animation's frames
    std::size_t entries = 0;   // those written
    std::uint64_t length = 0;  // ms, the entries' sum
};
FrameMerge SummarizeMerge(const std::vector<std::uint32_t>& entryTimes);

// The warning for a merge that left out at least one frame: "8 of its 10
// frames are merged into later ones (the panel shows none shorter than
// 500 ms); the animation lasts 1.72 s in 2 frames".
std::string DescribeMerge(const FrameMerge& merge);

}  // namespace panelcast
