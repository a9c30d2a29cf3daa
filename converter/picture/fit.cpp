/*
 * Works out a target size by plain arithmetic, and FitBitmap compares it with the original to
 * decide whether to scale.
 */
#include "converter/picture/fit.h"

#include <algorithm>
#include <cmath>

namespace panelcast {

PictureSize FittedSize(PictureSize picture, PictureSize box) {
    if (picture.width <= box.width && picture.height <= box.height) return picture;
    // 1000 x 500 into 200 x 200 gives min(0.2, 0.4) = 0.2, so 200 x 100.
    const double scale = std::min(static_cast<double>(box.width) / picture.width,
                                  static_cast<double>(box.height) / picture.height);
    // A 3000 x 2 strip at scale 0.08 would round to 0 high; the clamp makes it 1, and needs limit
    // to be at least 1.
    auto side = [scale](int length, int limit) {
        return std::clamp(static_cast<int>(std::lround(length * scale)), 1, limit);
    };
    return {side(picture.width, box.width), side(picture.height, box.height)};
}

}  // namespace panelcast
