/*
 * Gives readers of whole-screen animations their common steps: checking the bounds, describing
 * each composed frame in a GIF's terms, and handing the result on. ReadPngAnimation uses them in
 * that order, so a canvas or frame count over the limits is refused before a frame is decoded.
 */
#include "converter/picture/animation_source.h"

#include <algorithm>
#include <utility>

#include "converter/picture/gif_scan.h"
#include "converter/picture/picture_decoder.h"

namespace panelcast {

namespace {

// After a frame has shown, the screen goes back to the background, so the
// next composed frame (which may be transparent in parts) is drawn over it
// alone.
constexpr std::uint32_t kDisposeToBackground = 2;

}  // namespace

FrameInfo WholeScreenFrame(std::uint32_t number, int width, int height, std::uint64_t milliseconds) {
    FrameInfo frame;
    // Holds the frame's number, not a byte offset; ApngFrames::Decode reads it back to know how
    // far to compose.
    frame.dataAt = number;
    frame.dataEnd = number + 1;
    frame.frameSize = {width, height};
    // Rounds up to hundredths: 1 ms gives 1, 45 ms gives 5, and 0 stays 0. The cap, 214748364,
    // keeps ten times the delay within 32 bits.
    frame.delay = static_cast<std::int32_t>(std::min<std::uint64_t>((milliseconds + 9) / 10, 0x7FFFFFFF / 10));
    frame.disposal = kDisposeToBackground;
    return frame;
}

std::unique_ptr<DecodedPicture> StillOf(const PixelRows& rows) {
    auto still = std::make_unique<DecodedPicture>();
    still->width = rows.width;
    still->height = rows.height;
    still->pixels.reserve(static_cast<std::size_t>(rows.width) * static_cast<std::size_t>(rows.height));
    for (int y = 0; y < rows.height; ++y) {
        const std::uint8_t* p = rows.bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(rows.stride);
        // The alpha flag, not the channel count, decides whether p[3] is read; without it the
        // pixel is made opaque.
        for (int x = 0; x < rows.width; ++x, p += rows.channels)
            still->pixels.push_back((std::uint32_t{rows.alpha ? p[3] : std::uint8_t{0xFF}} << 24) |
                                    (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
    }
    return still;
}

bool HandOverFrames(std::vector<FrameInfo> frames, std::unique_ptr<FrameSource> source, AnimationScan& scan,
                    std::unique_ptr<DecodedPicture>& still, std::string& reason) {
    // A single frame leaves scan.frames and scan.source unset, so callers tell the two outcomes
    // apart by whether still is set.
    if (frames.size() == 1) {
        PixelRows rows;
        if (!source->Decode(frames.front(), rows, reason)) return false;
        still = StillOf(rows);
        return true;
    }
    scan.frames = std::move(frames);
    scan.source = std::move(source);
    return true;
}

bool CheckAnimationBounds(const std::string& what, int width, int height, std::uint64_t frames, bool fit,
                          std::string& reason) {
    const std::string canvas =
        what + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) {
        reason = canvas + ", so nothing on it can be shown";
        return false;
    }
    if (!fit && (width > kMaxDobSide || height > kMaxDobSide)) {
        reason = canvas + ", and " + DobLimitText();
        return false;
    }
    if (frames == 0) {
        reason = "it holds no frame that can be read";
        return false;
    }
    if (frames > kMaxAnimationFrames) {
        reason = "it has more than " + std::to_string(kMaxAnimationFrames) +
                 " frames, more than an animation may have; none of it is written";
        return false;
    }
    // Multiplied in 64 bits: two sides of 2^30, which ReadPngAnimation can pass, would overflow an
    // int.
    const std::int64_t pixels = std::int64_t{width} * height;
    if (pixels > kMaxPicturePixels) {
        reason = canvas + ", too large to be drawn";
        return false;
    }
    // Both factors have passed their own limits by now, which bounds the product. A single frame
    // is exempt, as it becomes a still picture.
    if (frames >= 2 && pixels * static_cast<std::int64_t>(frames) > kMaxAnimationPixels) {
        reason = canvas + " in each of its " + std::to_string(frames) + " frames, more than the " +
                 std::to_string(kMaxAnimationPixels) + " screen pixels an animation may have in all";
        return false;
    }
    return true;
}

}  // namespace panelcast
