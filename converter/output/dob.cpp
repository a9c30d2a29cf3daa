/*
 * Builds a DOB image in memory from either RGB pixels or ready-made gray levels. Both encoders
 * take a zeroed buffer with its header filled in and hand rows, top first, to a DobPacker that
 * writes from the third byte on. Finish has to come last: with an odd number of pixels the final
 * level is still held in the packer.
 */
#include "converter/output/dob.h"

namespace panelcast {

std::size_t DobFileLength(int width, int height) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Rounds up so that an odd last level gets its own byte: 3 x 3 gives 2 + 10 / 2 = 7.
    return 2 + (pixels + 1) / 2;
}

std::vector<std::uint8_t> DobWithHeader(int width, int height) {
    std::vector<std::uint8_t> out(DobFileLength(width, height), 0);
    out[0] = static_cast<std::uint8_t>(width & 0xFF);
    out[1] = static_cast<std::uint8_t>(height & 0xFF);
    return out;
}

std::vector<std::uint8_t> EncodeDob(const std::uint32_t* pixels, int width, int height) {
    std::vector<std::uint8_t> out = DobWithHeader(width, height);
    DobPacker packer(out.data() + 2);
    // File rows run top-down, the source rows bottom-up.
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* source =
            pixels + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width);
        packer.Row(width, [source](int x) { return GrayLevel(source[x]); });
    }
    packer.Finish();
    return out;
}

std::vector<std::uint8_t> EncodeDobLevels(const std::vector<std::uint8_t>& levels, int width, int height) {
    std::vector<std::uint8_t> out = DobWithHeader(width, height);
    DobPacker packer(out.data() + 2);
    const std::uint8_t* level = levels.data();
    // The mask keeps a level above 15 from spilling into the other nibble of its byte.
    for (int row = 0; row < height; ++row, level += width)
        packer.Row(width, [level](int x) { return static_cast<std::uint8_t>(level[x] & 0x0F); });
    packer.Finish();
    return out;
}

}  // namespace panelcast
