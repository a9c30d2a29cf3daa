/*
 * Enlarges decoded images into pictures of gray levels and lays one picture over another, by
 * copying between row-ordered vectors. The levels pass through unchanged; they become shades of
 * gray only when a caller applies GrayOfLevel. A new picture starts at level 0, so a canvas is
 * white wherever nothing is pasted.
 */
#include "converter/show/gray_picture.h"

#include <algorithm>
#include <cstdint>

namespace panelcast {

GrayPicture::GrayPicture(int width, int height)
    : width(width),
      height(height),
      levels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0) {}

GrayPicture ScaleDob(const DobImage& image, int scale) {
    GrayPicture picture(image.width * scale, image.height * scale);
    for (int y = 0; y < picture.height; ++y) {
        // At scale 3, rows 0 to 2 all read source row 0. The scale must be at least 1.
        const std::uint8_t* source = image.levels.data() + static_cast<std::size_t>(y / scale) * image.width;
        std::uint8_t* row = picture.levels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) row[x] = source[x / scale];
    }
    return picture;
}

void PasteCentred(GrayPicture& canvas, const GrayPicture& picture) {
    const int left = (canvas.width - picture.width) / 2;
    const int top = (canvas.height - picture.height) / 2;
    for (int y = std::max(0, -top); y < picture.height && top + y < canvas.height; ++y) {
        // A picture wider than the canvas makes left negative: 14 on 10 gives left -2, so columns
        // 2 to 11 are copied to 0 to 9.
        const int from = std::max(0, -left);
        const int to = std::min(picture.width, canvas.width - left);
        if (from >= to) return;
        const auto* source = picture.levels.data() + static_cast<std::size_t>(y) * picture.width;
        auto* target = canvas.levels.data() + static_cast<std::size_t>(top + y) * canvas.width;
        std::copy(source + from, source + to, target + left + from);
    }
}

}  // namespace panelcast
