/*
 * Plans a clip's frames at a fixed step and hands out their pixels from one buffer. PlanClipFrames
 * fills the scan; Decode then takes a frame's number from dataAt and has the derived reader's
 * Rewind and DrawAt bring the clip to that time, with TurnInto writing the upright picture into
 * the buffer. Rows given by Decode point into that buffer, so the next frame drawn overwrites
 * them.
 */
#include "converter/picture/clip_frames.h"

#include <algorithm>
#include <cstring>

#include "converter/picture/fit.h"
#include "converter/picture/gif_scan.h"

namespace panelcast {

bool PlanClipFrames(int width, int height, std::int64_t milliseconds, const PictureOptions& options,
                    AnimationScan& scan, std::string& reason) {
    if (milliseconds <= 0) {
        reason = "its length is not known or is 0, so its frames cannot be counted";
        return false;
    }
    const std::uint32_t step = std::max(options.frameStep, kShortestFrameTime);
    // Rounds up so that a last partial step still gets a frame: 1050 ms at a step of 100 gives 11
    // frames, the last taken at 1000 ms and shown for a full step.
    const auto frames = static_cast<std::uint64_t>((milliseconds + step - 1) / step);
    if (frames > kMaxAnimationFrames) {
        reason = "at a frame every " + std::to_string(step) + " ms it gives " + std::to_string(frames) +
                 " frames, more than the " + std::to_string(kMaxAnimationFrames) +
                 " an animation may have; none of it is written (--frame-step takes fewer)";
        return false;
    }
    // Only the fitted size is ever drawn: the bounds are its own.
    PictureSize shown{width, height};
    if (options.fit && width > 0 && height > 0) shown = FittedSize(shown, {options.fitWidth, options.fitHeight});
    if (!CheckAnimationBounds("its picture", shown.width, shown.height, frames, options.fit, reason)) return false;
    scan.width = shown.width;
    scan.height = shown.height;
    for (std::uint64_t k = 0; k < frames; ++k) {
        FrameInfo frame = WholeScreenFrame(static_cast<std::uint32_t>(k), shown.width, shown.height, step);
        frame.disposal = 0;  // every frame opaque and whole
        scan.frames.push_back(frame);
    }
    return true;
}

ClipFrames::ClipFrames(int width, int height, std::uint32_t step)
    : width(width), height(height), step(step),
      rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {}

bool ClipFrames::Decode(const FrameInfo& frame, PixelRows& rows, std::string& reason) {
    const std::int64_t number = frame.dataAt;
    // With frame 5 current and ready, 5 is served again from the buffer, 6 draws onward and 4
    // rewinds. If drawing 5 failed, asking for 5 rewinds too, since the clip may already have
    // moved past its time.
    if (number <= current && !(number == current && ready)) {
        if (!Rewind(reason)) return false;
    }
    if (!(number == current && ready)) {
        // Cleared before drawing, so that a failed DrawAt cannot leave a half-written buffer to be
        // served as this frame.
        ready = false;
        current = number;
        if (!DrawAt(number * std::int64_t{step}, reason)) return false;
        ready = true;
    }
    rows.bytes = rgb.data();
    rows.width = width;
    rows.height = height;
    rows.stride = width * 3;
    rows.channels = 3;
    rows.alpha = false;
    return true;
}

// Expects turns from 0 to 3 and picture rows without padding. For a result 2 wide and 3 high, one
// turn reads a picture 3 wide and 2 high, and its top left pixel lands at (1, 0), the top right.
void ClipFrames::TurnInto(const std::uint8_t* picture, int channels, bool bgr, int turns) {
    const int scaledWidth = turns % 2 ? height : width, scaledHeight = turns % 2 ? width : height;
    for (int y = 0; y < scaledHeight; ++y)
        for (int x = 0; x < scaledWidth; ++x) {
            int tx = x, ty = y;
            if (turns == 1) tx = scaledHeight - 1 - y, ty = x;
            if (turns == 2) tx = scaledWidth - 1 - x, ty = scaledHeight - 1 - y;
            if (turns == 3) tx = y, ty = scaledWidth - 1 - x;
            const std::uint8_t* from = &picture[(static_cast<std::size_t>(y) * scaledWidth + x) * channels];
            std::uint8_t* to = &rgb[(static_cast<std::size_t>(ty) * width + tx) * 3];
            to[0] = from[bgr ? 2 : 0];
            to[1] = from[1];
            to[2] = from[bgr ? 0 : 2];
        }
}

}  // namespace panelcast
