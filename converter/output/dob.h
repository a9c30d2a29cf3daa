#pragma once
// DOB images: one width byte, one height byte, then a 4-bit gray level per
// pixel, two pixels a byte (the first in the low nibble), rows top-down
// without padding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace panelcast {

// The header holds each side in one byte.
inline constexpr int kMaxDobSide = 255;

// 2 + ceil(W * H / 2), from the full sizes.
std::size_t DobFileLength(int width, int height);

// The level of each sum of the top four bits of red, green and blue: 15
// less their mean. A table, for a loop of pixels has no quick division.
inline constexpr auto kLevelOfSum = [] {
    std::array<std::uint8_t, 46> levels{};
    for (unsigned sum = 0; sum < levels.size(); ++sum) levels[sum] = static_cast<std::uint8_t>(15 - sum / 3);
    return levels;
}();

// Level 0 is white, 15 black: of the red, green and blue bytes.
inline std::uint8_t GrayLevelOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return kLevelOfSum[(r >> 4) + (g >> 4) + (b >> 4)];
}

// Of a pixel 0x??RRGGBB.
inline std::uint8_t GrayLevel(std::uint32_t pixel) {
    return GrayLevelOf((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Packs levels into the body of a DOB image, two a byte, the first in the
// low nibble. Rows are handed in top first; with an odd width a pair spans
// two rows, so the packer carries the odd level over to the next row.
class DobPacker {
public:
    // body has room for DobFileLength - 2 bytes.
    explicit DobPacker(std::uint8_t* body) : out(body) {}
    // Packs the count levels levelOf(0) ... levelOf(count - 1), each 0 to 15.
    template <typename LevelOf>
    void Row(int count, LevelOf levelOf) {
        // Held in locals: a store through a byte pointer could otherwise be
        // taken to change the packer, which would be read again every byte.
        std::uint8_t* at = out;
        int x = 0;
        if (pending >= 0 && count > 0) {
            *at++ = static_cast<std::uint8_t>(pending | (levelOf(0) << 4));
            pending = -1;
            x = 1;
        }
        for (; x + 1 < count; x += 2) *at++ = static_cast<std::uint8_t>(levelOf(x) | (levelOf(x + 1) << 4));
        if (x < count) pending = levelOf(x);
        out = at;
    }
    // Stores a level still waiting for its pair.
    void Finish() {
        if (pending >= 0) *out = static_cast<std::uint8_t>(pending);
        pending = -1;
    }

private:
    std::uint8_t* out;
    int pending = -1;  // a low nibble waiting for its high one
};

// A DOB image of width x height with its header written and its body zero,
// ready for a DobPacker at data() + 2.
std::vector<std::uint8_t> DobWithHeader(int width, int height);

// pixels holds width * height values 0x??RRGGBB, bottom row first.
// width and height are at least 1.
std::vector<std::uint8_t> EncodeDob(const std::uint32_t* pixels, int width, int height);

// The DOB image of width x height levels (0 to 15), top row first.
std::vector<std::uint8_t> EncodeDobLevels(const std::vector<std::uint8_t>& levels, int width, int height);

}  // namespace panelcast
