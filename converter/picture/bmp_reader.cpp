/*
 * Turns an uncompressed BMP into R, G, B rows in two steps. PlainBmpLayoutOf checks the headers
 * and that the rows end within the data; ReadPlainBmp then takes that layout with the same bytes,
 * but not their size, and checks just the colour indices. A layout must therefore not be used with
 * other or shorter data.
 */
#include "converter/picture/bmp_reader.h"

#include <climits>

#include "converter/output/little_endian.h"

namespace panelcast {

std::optional<PlainBmpLayout> PlainBmpLayoutOf(const std::uint8_t* data, std::size_t size) {
    // +10 pixel offset, +14 header size, +18 width, +22 height, +26
    // planes, +28 bits a pixel, +30 compression, +46 colours used.
    constexpr std::size_t kFileHeader = 14;
    if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    const std::uint32_t header = Le32At(data + 14);
    // BITMAPINFOHEADER, V4 and V5: their colour spaces are not applied by
    // the system's decoder either.
    if (header != 40 && header != 108 && header != 124) return std::nullopt;
    if (size < kFileHeader + header) return std::nullopt;
    const auto width = static_cast<std::int32_t>(Le32At(data + 18));
    const auto height = static_cast<std::int32_t>(Le32At(data + 22));
    PlainBmpLayout layout;
    layout.bits = Le16At(data + 28);
    // A negative height marks rows stored top first and is negated below; INT32_MIN has no
    // positive counterpart in an int, so it is turned away here.
    if (width <= 0 || height == 0 || height == INT32_MIN || Le16At(data + 26) != 1 || Le32At(data + 30) != 0)
        return std::nullopt;
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 24 && layout.bits != 32)
        return std::nullopt;
    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.topDown = height < 0;
    if (layout.bits <= 8) {
        const std::uint32_t most = 1u << layout.bits;
        layout.colours = Le32At(data + 46);
        if (layout.colours == 0) layout.colours = most;
        if (layout.colours > most) return std::nullopt;
    }
    layout.table = kFileHeader + header;
    const std::uint64_t pixels = layout.table + std::uint64_t{layout.colours} * 4;
    // An 8-bit picture with a 40-byte header and a colour count of 0 (256) must have its pixels at
    // 14 + 40 + 256 * 4 = 1078. With 24 or 32 bits colours stays 0, so the rows must follow the
    // header.
    if (Le32At(data + 10) != pixels) return std::nullopt;
    // Rounds a row up to whole 32-bit words: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes. In 64 bits even the largest width and height cannot make the sum below wrap.
    const std::uint64_t stride = (std::uint64_t{static_cast<std::uint32_t>(width)} * layout.bits + 31) / 32 * 4;
    if (pixels + stride * static_cast<std::uint64_t>(layout.height) > size) return std::nullopt;
    layout.pixels = static_cast<std::size_t>(pixels);
    layout.stride = static_cast<std::size_t>(stride);
    return layout;
}

std::optional<PlainBmp> ReadPlainBmp(const std::uint8_t* data, const PlainBmpLayout& layout) {
    const auto width = static_cast<std::size_t>(layout.width);
    const auto height = static_cast<std::size_t>(layout.height);
    PlainBmp bmp;
    bmp.width = layout.width;
    bmp.height = layout.height;
    bmp.rgb.resize(width * height * 3);
    const std::uint8_t* table = data + layout.table;  // blue, green, red, unused
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = data + layout.pixels + layout.stride * (layout.topDown ? y : height - 1 - y);
        std::uint8_t* out = bmp.rgb.data() + y * width * 3;
        if (layout.bits >= 24) {
            const unsigned step = layout.bits / 8;
            for (std::size_t x = 0; x < width; ++x, in += step, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            continue;
        }
        const unsigned bits = layout.bits, perByte = 8 / bits, mask = (1u << bits) - 1;
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 gives shift 4 and x =
            // 1 gives shift 0.
            const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % perByte));
            const unsigned index = (in[x / perByte] >> shift) & mask;
            if (index >= layout.colours) return std::nullopt;
            const std::uint8_t* colour = table + 4 * index;
            out[0] = colour[2];
            out[1] = colour[1];
            out[2] = colour[0];
        }
    }
    return bmp;
}

}  // namespace panelcast
