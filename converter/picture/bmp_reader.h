#pragma once
// The BMPs nearly every writer makes (uncompressed rows of 24 or 32-bit
// pixels or of colour indices, under a Windows header), read straight from
// memory. For a small picture the system decoder's objects cost far more
// than its pixels, and workers decoding at once wait on the locks its
// library takes for them. Any other BMP is left to that decoder, which
// also gives the reason when one is damaged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace panelcast {

struct PlainBmp {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, top row first, no padding
};

// Where a plain BMP keeps its pixels, read from its headers.
struct PlainBmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    unsigned bits = 0;           // a pixel: 1, 4 or 8 (colour indices), 24 or 32
    std::uint32_t colours = 0;   // in the colour table
    std::size_t table = 0;       // where the colour table starts
    std::size_t pixels = 0;      // where the rows start, bottom row first unless topDown
    std::size_t stride = 0;      // bytes a row, padded to four
};

// The layout of data, or nothing when it is no plain BMP: compressed,
// 16-bit, with bit masks, an OS/2 header, pixels that are not right after
// the header and colour table, or rows cut short.
std::optional<PlainBmpLayout> PlainBmpLayoutOf(const std::uint8_t* data, std::size_t size);

// The pixels of data laid out as layout says, or nothing when a colour index
// is past the table. A 32-bit pixel's fourth byte is left out: many writers
// leave it 0.
std::optional<PlainBmp> ReadPlainBmp(const std::uint8_t* data, const PlainBmpLayout& layout);

}  // namespace panelcast
