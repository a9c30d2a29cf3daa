#pragma once
// DOB images: one width byte, one height byte, then a 4-bit gray level per
// pixel, two pixels a byte, rows top-down without padding.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace panelcast {

// 2 + ceil(W * H / 2), from the full sizes.
std::size_t DobFileLength(int width, int height);

// Level 0 is white, 15 black.
inline std::uint8_t GrayLevel(std::uint32_t pixel) {
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return static_cast<std::uint8_t>(15 - ((r >> 4) + (g >> 4) + (b >> 4)) / 3);
}

// pixels holds width * height values 0x??RRGGBB, bottom row first.
// width and height are at least 1.
std::vector<std::uint8_t> EncodeDob(const std::uint32_t* pixels, int width, int height);

}  // namespace panelcast
