#include "converter/picture/memory_picture.h"

#include <algorithm>

namespace panelcast {

namespace {

std::uint32_t Blend(std::uint32_t over, std::uint32_t under) {
    const std::uint32_t alpha = over >> 24;
    if (alpha == 0xFF) return over & 0x00FFFFFF;
    if (alpha == 0) return under;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
        out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

MemoryPicture::MemoryPicture(int width, int height)
    : width(std::max(width, 0)), height(std::max(height, 0)),
      pixels(static_cast<std::size_t>(this->width) * static_cast<std::size_t>(this->height), 0) {}

void MemoryPicture::Fill(const Rect& rect, std::uint32_t color) {
    const std::uint32_t pixel = PixelOfColor(color);
    std::lock_guard lock(surfaceLock);
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) pixels[static_cast<std::size_t>(y) * width + x] = pixel;
}

Bitmap MemoryPicture::Copy(const Rect& rect) const {
    Bitmap bitmap;
    if (rect.IsEmpty()) return bitmap;
    bitmap.width = rect.Width();
    bitmap.height = rect.Height();
    bitmap.pixels.assign(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), 0);
    std::lock_guard lock(surfaceLock);
    for (int y = 0; y < bitmap.height; ++y) {
        const long sy = long{rect.top} + y;
        if (sy < 0 || sy >= height) continue;
        for (int x = 0; x < bitmap.width; ++x) {
            const long sx = long{rect.left} + x;
            if (sx < 0 || sx >= width) continue;
            bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x] =
                pixels[static_cast<std::size_t>(sy) * width + sx];
        }
    }
    return bitmap;
}

void MemoryPicture::Paste(const Bitmap& bitmap, int left, int top) {
    std::lock_guard lock(surfaceLock);
    for (int y = 0; y < bitmap.height; ++y) {
        const long dy = long{top} + y;
        if (dy < 0 || dy >= height) continue;
        for (int x = 0; x < bitmap.width; ++x) {
            const long dx = long{left} + x;
            if (dx < 0 || dx >= width) continue;
            pixels[static_cast<std::size_t>(dy) * width + dx] =
                bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x];
        }
    }
}

bool MemoryPicture::Render(const DecodedPicture& picture, int left, int top) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        return false;
    std::lock_guard lock(surfaceLock);
    for (int y = 0; y < picture.height; ++y) {
        const long dy = long{top} + y;
        if (dy < 0 || dy >= height) continue;
        for (int x = 0; x < picture.width; ++x) {
            const long dx = long{left} + x;
            if (dx < 0 || dx >= width) continue;
            std::uint32_t& under = pixels[static_cast<std::size_t>(dy) * width + dx];
            under = Blend(picture.pixels[static_cast<std::size_t>(y) * picture.width + x], under);
        }
    }
    return true;
}

void MemoryPicture::CopyAll(std::vector<std::uint32_t>& out) const {
    std::lock_guard lock(surfaceLock);
    out = pixels;
}

}  // namespace panelcast
