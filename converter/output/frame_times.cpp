/*
 * Turns an animation's frame delays into the display times of its entries and sums up the outcome.
 * OwnFrameTime gives one frame's milliseconds, MergeFrameTimes adds up neighbours that are too
 * short, and SummarizeMerge and DescribeMerge count and word the result. They share one marker: a
 * 0 in the merged list is a frame that is not written.
 */
#include "converter/output/frame_times.h"

#include <algorithm>
#include <cstdio>

namespace panelcast {

bool ParseFrameTimes(std::string_view word, FrameTimes& times) {
    if (word == "last")
        times = FrameTimes::Last;
    else if (word == "own" || word == "gif")
        times = FrameTimes::Own;
    else
        return false;
    return true;
}

const char* FrameTimesName(FrameTimes times) { return times == FrameTimes::Own ? "own" : "last"; }

std::uint32_t OwnFrameTime(std::int32_t delay) {
    // -1 marks a frame without a control extension; a stored delay is 16 bits.
    if (delay <= 0) return kShortestFrameTime;
    return static_cast<std::uint32_t>(delay) * 10u;
}

// Times of 200, 200, 200, 700 and 100 give 0, 0, 600, 700 and 500: the third frame reaches the
// limit with the sum, and the short last one is raised to it.
std::vector<std::uint32_t> MergeFrameTimes(const std::vector<std::uint32_t>& times) {
    std::vector<std::uint32_t> entries(times.size(), 0);
    // The run so far stays below kShortestFrameTime, and one frame is at most
    // 655,350 ms: an entry never overflows.
    std::uint64_t run = 0;
    for (std::size_t k = 0; k < times.size(); ++k) {
        run += times[k];
        if (run >= kShortestFrameTime || k + 1 == times.size()) {
            entries[k] = static_cast<std::uint32_t>(std::max<std::uint64_t>(run, kShortestFrameTime));
            run = 0;
        }
    }
    return entries;
}

FrameMerge SummarizeMerge(const std::vector<std::uint32_t>& entryTimes) {
    FrameMerge merge;
    merge.frames = entryTimes.size();
    for (const std::uint32_t time : entryTimes) {
        // A written entry is at least kShortestFrameTime, so 0 can only mean a merged frame.
        if (time == 0) continue;
        ++merge.entries;
        merge.length += time;
    }
    return merge;
}

std::string DescribeMerge(const FrameMerge& merge) {
    char length[48];
    // Integer division cuts to hundredths without rounding: 1059 ms reads 1.05 s, with the zero
    // kept by the two-digit padding.
    std::snprintf(length, sizeof length, "%llu.%02llu s",
                  static_cast<unsigned long long>(merge.length / 1000),
                  static_cast<unsigned long long>(merge.length % 1000 / 10));
    const std::size_t merged = merge.frames - merge.entries;
    return std::to_string(merged) + " of its " + std::to_string(merge.frames) + " frames " +
           (merged == 1 ? "is" : "are") + " merged into later ones (the panel shows none shorter than " +
           std::to_string(kShortestFrameTime) + " ms); the animation lasts " + length + " in " +
           std::to_string(merge.entries) + (merge.entries == 1 ? " frame" : " frames");
}

}  // namespace panelcast
