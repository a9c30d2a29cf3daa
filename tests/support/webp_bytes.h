#pragma once
// Animated WebP files for the tests, made with libwebp's animation encoder:
// lossless, so the frames a decoder composes are the frames given here.
#include <cstdint>
#include <vector>

#include "tests/support/picture_bytes.h"

namespace testing_support {

struct WebPFrameSpec {
    std::vector<std::uint32_t> pixels;  // the whole canvas, 0xAARRGGBB, top row first
    int duration = 100;                 // ms
};

// An animated WebP of width x height with frames, in order. The encoder
// keeps only what changes from frame to frame (sub-frames, blending and
// disposal of its choosing).
Bytes BuildAnimatedWebP(int width, int height, const std::vector<WebPFrameSpec>& frames);

// webp rebuilt with its frame chunks (ANMF) in the order of frames, each a
// frame number counted from 0; the other chunks stay as they are.
Bytes WebPWithFrames(const Bytes& webp, const std::vector<int>& frames);

}  // namespace testing_support
