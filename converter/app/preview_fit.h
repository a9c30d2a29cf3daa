#pragma once
// The size the preview shows a picture at: its own, or scaled down to fit
// the room there is for it, keeping its shape.
#include <algorithm>
#include <cstdint>

namespace panelcast {

struct ShownSize {
    int width = 0;
    int height = 0;
    bool operator==(const ShownSize&) const = default;
};

// width x height when it fits in maxWidth x maxHeight, else the largest size
// of the same shape that does (no side below 1 pixel). A room of no size
// leaves the picture's own size.
inline ShownSize FitInside(int width, int height, int maxWidth, int maxHeight) {
    if (width <= maxWidth && height <= maxHeight) return {width, height};
    if (maxWidth <= 0 || maxHeight <= 0 || width <= 0 || height <= 0) return {width, height};
    const std::int64_t w = width, h = height;
    // Whichever side is the tighter fit sets the scale; the other follows,
    // rounded down so that it stays inside.
    if (w * maxHeight >= h * maxWidth)
        return {maxWidth, static_cast<int>(std::max<std::int64_t>(1, h * maxWidth / w))};
    return {static_cast<int>(std::max<std::int64_t>(1, w * maxHeight / h)), maxHeight};
}

// The size the preview shows a panel picture at: scaled up by the largest
// whole number that fits maxWidth x maxHeight, so that every panel pixel is
// a square of the same screen pixels; one that does not fit even at its own
// size is scaled down as FitInside does. A room of no size leaves the
// picture's own size.
inline ShownSize FillWithWholeScale(int width, int height, int maxWidth, int maxHeight) {
    if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) return {width, height};
    if (width > maxWidth || height > maxHeight) return FitInside(width, height, maxWidth, maxHeight);
    const int scale = std::max(1, std::min(maxWidth / width, maxHeight / height));
    return {width * scale, height * scale};
}

}  // namespace panelcast
