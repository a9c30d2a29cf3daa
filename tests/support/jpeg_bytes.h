#pragma once
// Builds JPEG files in memory with libjpeg, for the tests' fixtures: the
// chroma sampling, progression and restart markers chosen, each sample
// given by a function of its place.
#include <cstdint>
#include <functional>

#include "tests/support/picture_bytes.h"

namespace testing_support {

enum class JpegKind { Yuv420, Yuv422, Yuv444, Gray, Cmyk };

struct JpegShape {
    JpegKind kind = JpegKind::Yuv420;
    int width = 72;
    int height = 40;
    bool progressive = false;
    int restartRows = 0;  // a restart marker after every that many rows of MCUs
    int restartMcus = 0;  // or after every that many MCUs
    bool optimized = false;  // Huffman tables made for the picture: only the codes it uses
};

// sample(x, y, channel): channels are R, G, B (Gray: one; Cmyk: four).
// Quality 90.
using JpegSample = std::function<std::uint8_t(int x, int y, int channel)>;
Bytes BuildJpeg(const JpegShape& shape, const JpegSample& sample);

}  // namespace testing_support
