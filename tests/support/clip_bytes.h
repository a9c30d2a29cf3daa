#pragma once
// Video clips for the tests, made at test time with libavcodec's encoders:
// frames drawn by the test, at a frame rate, in a container.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ClipSpec {
    int width = 64;
    int height = 48;
    int fps = 25;
    int frames = 100;
    // Draws frame number into rgb (width x height, R, G, B bytes, top row first).
    std::function<void(int frame, std::vector<std::uint8_t>& rgb)> draw;
    const char* codec = "mpeg4";      // an encoder libavcodec has
    const char* container = "mp4";    // a muxer: "mp4", "matroska", "avi", "mpegts"
    int rotation = 0;                 // degrees clockwise the player turns the picture (display matrix)
    // When not empty, each frame's time in frames of 1/fps (else 0, 1, 2, ...).
    std::vector<std::int64_t> times;
};

// Writes the clip to path. Throws std::runtime_error when the encoder or the
// muxer is not there or fails.
void WriteClip(const std::string& path, const ClipSpec& shape);

}  // namespace testing_support
