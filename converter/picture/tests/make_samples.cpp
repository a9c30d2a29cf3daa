// Writes the sample pictures into the folder given as the only argument:
// sunrise.bmp, a still picture, and spinner.gif, an animation whose dot
// circles over a framed background (transparent corners, disposal 3 to take
// the dot back, a last frame cleared with disposal 2). Run by
// scripts/make-samples; the output is the same on every run.
#include <cstdio>
#include <string>

#include "tests/support/picture_bytes.h"

namespace {

using testing_support::Bytes;
using testing_support::GifFrameSpec;

Bytes Sunrise() {
    constexpr int width = 64, height = 32, horizon = 22;
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = x - 32, dy = y - horizon;
            std::uint32_t rgb;
            if (y >= horizon) {
                rgb = ((y + x / 4) % 3 == 0) ? 0x285A28 : 0x3C783C;  // furrows
            } else if (dx * dx + dy * dy <= 100) {
                rgb = 0xFFA000;  // the sun
            } else {
                const unsigned t = static_cast<unsigned>(y * 255 / horizon);
                rgb = ((200 + t * 55 / 255) << 16) | ((220 + t * 20 / 255) << 8) | (255 - t * 55 / 255);
            }
            pixels.push_back(0xFF000000 | rgb);
        }
    }
    return testing_support::BuildBmp(width, height, pixels);
}

Bytes Spinner() {
    constexpr int size = 24, dot = 5;
    constexpr std::uint8_t white = 0, black = 1, gray = 2, clear = 3;
    std::vector<GifFrameSpec> frames;

    GifFrameSpec background;
    background.width = background.height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            background.indices.push_back((x == 0 || y == 0 || x == size - 1 || y == size - 1) ? black
                                                                                              : white);
    frames.push_back(background);

    // Eight places on a circle around the middle.
    const int places[8][2] = {{16, 10}, {14, 14}, {10, 16}, {5, 14}, {3, 10}, {5, 5}, {10, 3}, {14, 5}};
    for (int step = 0; step < 8; ++step) {
        GifFrameSpec frame;
        frame.left = places[step][0];
        frame.top = places[step][1];
        frame.width = frame.height = dot;
        for (int y = 0; y < dot; ++y) {
            for (int x = 0; x < dot; ++x) {
                const bool corner = (x == 0 || x == dot - 1) && (y == 0 || y == dot - 1);
                const bool rim = x == 0 || y == 0 || x == dot - 1 || y == dot - 1;
                frame.indices.push_back(corner ? clear : rim ? gray : black);
            }
        }
        frame.disposal = step == 7 ? 2 : 3;
        frame.transparentIndex = clear;
        frame.delay = 10;
        frames.push_back(frame);
    }
    return testing_support::BuildGif(size, size, {0xFFFFFF, 0x000000, 0x808080, 0x00FF00}, frames, true);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = testing_support::WriteFile(folder + "/sunrise.bmp", Sunrise());
    ok = testing_support::WriteFile(folder + "/spinner.gif", Spinner()) && ok;
    if (!ok) std::fprintf(stderr, "make-samples: cannot write the samples into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
