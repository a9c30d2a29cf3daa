/*
 * Draws decoded pictures into one block of 0x00RRGGBB pixels and turns that block into a DOB.
 * Drawing clips to the surface and blends where a pixel is not opaque; RenderRows can also pack
 * the gray levels while it draws, which saves the second pass EncodeDob makes. The width and
 * height are set by the constructors alone and are read without the lock. The lock is not
 * recursive, so a method that holds it must not call another that takes it.
 */
#include "converter/picture/memory_picture.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "converter/output/dob.h"

namespace panelcast {

namespace {

// Weighs the channels by alpha and 255 - alpha; the 127 makes the division round to nearest: 200
// over 100 at alpha 128 gives 38427 / 255 = 150. The opaque case strips the alpha byte, since a
// surface pixel keeps its top byte 0.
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

// The plain names are the parameters here, so this-> is needed to size pixels from the clamped
// members: a negative size would turn into a huge count. It also needs pixels declared after width
// and height.
MemoryPicture::MemoryPicture(int width, int height)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      pixels(static_cast<std::size_t>(this->width) * static_cast<std::size_t>(this->height), 0) {}

MemoryPicture::MemoryPicture(int width, int height, std::uint32_t color)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      pixels(static_cast<std::size_t>(this->width) * static_cast<std::size_t>(this->height),
             PixelOfColor(color)) {}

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
    // The bitmap keeps the full size of rect even where that hangs over the edge, so Paste at the
    // same corner puts each pixel back in its place. With rect.left at -2, columns 0 and 1 stay 0
    // and column 2 holds surface column 0.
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

// bitmap.pixels must hold width x height entries, as those from Copy do; the 0 x 0 bitmap of an
// empty rect pastes nothing.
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
    // The pixel count is checked here because the loops index by width and height. A picture
    // clipped away entirely still gives true.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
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

bool MemoryPicture::RenderRows(const PixelRows& rows, int left, int top, const std::uint32_t* backdrop,
                               std::vector<std::uint8_t>* dob) {
    if (rows.bytes == nullptr || rows.width <= 0 || rows.height <= 0) return false;
    const bool whole = left == 0 && top == 0 && rows.width == width && rows.height == height;
    if (dob && !whole) return false;
    const std::uint32_t back = backdrop ? PixelOfColor(*backdrop) : 0;
    std::lock_guard lock(surfaceLock);
    if (!whole) {
        // The columns of the rows that land on the surface.
        const long first = std::max(0L, -long{left});
        // With left at -3, 10 columns and a surface 5 wide, first is 3 and last is min(10, 8) = 8:
        // columns 3 to 7 land on 0 to 4.
        const long last = std::min(long{rows.width}, long{width} - left);
        for (int y = 0; y < rows.height && first < last; ++y) {
            const long dy = long{top} + y;
            if (dy < 0 || dy >= height) continue;
            const std::uint8_t* p = rows.bytes + static_cast<std::ptrdiff_t>(y) * rows.stride + first * rows.channels;
            std::uint32_t* out = pixels.data() + static_cast<std::size_t>(dy) * width + (left + first);
            for (long x = first; x < last; ++x, p += rows.channels, ++out) {
                const std::uint32_t a = rows.alpha ? p[3] : 0xFF;
                // With a backdrop, what the surface held is ignored even under a fully transparent
                // pixel, which takes the backdrop colour.
                const std::uint32_t rgb = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
                *out = a == 0xFF ? rgb : Blend((a << 24) | rgb, backdrop ? back : *out);
            }
        }
        return true;
    }
    // The surface and the rows match pixel for pixel: each row is drawn
    // and, when asked, its levels packed into the DOB image while it is
    // still in the cache.
    std::optional<DobPacker> packer;
    if (dob) {
        *dob = DobWithHeader(width, height);
        // The packer starts behind the two header bytes and works through a bare pointer, so dob
        // must not be resized before Finish.
        packer.emplace(dob->data() + 2);
    }
    // Held apart from rows: a store into the surface could otherwise be
    // taken to change them, and they would be read again for every pixel.
    const std::uint8_t* const bytes = rows.bytes;
    const std::ptrdiff_t stride = rows.stride;
    const int channels = rows.channels;
    const bool alpha = rows.alpha;
    const int w = width;
    // A step given as integral_constant is known at compile time, so three-byte pixels get a loop
    // of their own; other channel counts pass a plain int.
    auto opaqueRow = [w](const std::uint8_t* p, std::uint32_t* out, auto step) {
        for (int x = 0; x < w; ++x, p += step)
            out[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    };
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = bytes + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * w;
        if (packer && !alpha && channels == 3) {
            // Opaque pixels of three bytes, the commonest kind: the levels
            // are taken from the row's bytes, not from the surface again.
            opaqueRow(p, out, std::integral_constant<int, 3>{});
            packer->Row(w, [p](int x) { return GrayLevelOf(p[3 * x], p[3 * x + 1], p[3 * x + 2]); });
            continue;
        }
        if (!alpha) {
            if (channels == 3)
                opaqueRow(p, out, std::integral_constant<int, 3>{});
            else
                opaqueRow(p, out, channels);
        } else {
            for (int x = 0; x < w; ++x, p += channels) {
                const std::uint32_t rgb = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
                const std::uint32_t a = p[3];
                out[x] = a == 0xFF ? rgb : Blend((a << 24) | rgb, backdrop ? back : out[x]);
            }
        }
        // Taken from the surface after blending, since only then is the final colour of a
        // translucent pixel known.
        if (packer) packer->Row(w, [out](int x) { return GrayLevel(out[x]); });
    }
    if (packer) packer->Finish();
    return true;
}

void MemoryPicture::EncodeDob(std::vector<std::uint8_t>& dob) const {
    dob = DobWithHeader(width, height);
    std::lock_guard lock(surfaceLock);
    const std::uint32_t* p = pixels.data();
    DobPacker packer(dob.data() + 2);
    // The rows lie in pixels without gaps, so the whole surface goes in as a single row; its pixel
    // count must fit an int.
    packer.Row(static_cast<int>(pixels.size()), [p](int k) { return GrayLevel(p[k]); });
    packer.Finish();
}

void MemoryPicture::CopyAll(std::vector<std::uint32_t>& out) const {
    std::lock_guard lock(surfaceLock);
    out = pixels;
}

std::optional<MergedColors> MemoryPicture::FindMergedColors() const {
    std::lock_guard lock(surfaceLock);
    // The namespace is spelled out because the member's own name hides the free function here.
    return panelcast::FindMergedColors(pixels.data(), pixels.size());
}

}  // namespace panelcast
