#include "converter/output/dob.h"

namespace panelcast {

std::size_t DobFileLength(int width, int height) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return 2 + (pixels + 1) / 2;
}

std::vector<std::uint8_t> EncodeDob(const std::uint32_t* pixels, int width, int height) {
    std::vector<std::uint8_t> out(DobFileLength(width, height), 0);
    out[0] = static_cast<std::uint8_t>(width & 0xFF);
    out[1] = static_cast<std::uint8_t>(height & 0xFF);
    std::size_t k = 0;
    // File rows run top-down, the source rows bottom-up.
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* source =
            pixels + static_cast<std::size_t>(height - 1 - row) * static_cast<std::size_t>(width);
        for (int column = 0; column < width; ++column, ++k) {
            const std::uint8_t level = GrayLevel(source[column]);
            out[2 + k / 2] |= (k & 1) ? static_cast<std::uint8_t>(level << 4) : level;
        }
    }
    return out;
}

}  // namespace panelcast
