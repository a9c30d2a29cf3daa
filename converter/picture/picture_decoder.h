#pragma once
// Decodes a picture held in memory into 32-bit pixels. Only raster formats
// known by a binary signature are pictures here: GIF, BMP, PNG, JPEG, TIFF,
// ICO and WebP. Text-based formats (SVG, PNM, XPM) are not decoded: such a
// file is text. Needs no display and no application object, may run on any
// thread and never shows or logs anything.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/picture/gif_walker.h"

namespace panelcast {

// Pictures and frames of more pixels than this are not made (64 MiB each).
// A DOB image holds at most 255 x 255 pixels, so nothing larger is written
// anyway; the limit keeps a damaged header from asking for gigabytes. The
// decoder learns a picture's size before it allocates its pixels and stops
// there when the size is over the limit.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;

struct DecodedPicture {
    int width = 0;
    int height = 0;
    // 0xAARRGGBB, alpha not premultiplied, top row first.
    std::vector<std::uint32_t> pixels;
};

// The name of the raster format whose signature the data starts with
// ("GIF", "BMP", "PNG", "JPEG", "TIFF", "ICO", "WebP"), or null for none.
const char* RasterFormatOf(const std::uint8_t* data, std::size_t size);

// Nothing when the bytes are no picture the decoder reads; then reason, when
// given, says why in words for people ("the PNG data is damaged: ..."). BMP
// pixels come out opaque whatever their fourth byte holds. With upright, a
// picture that records how the camera was held (EXIF orientation) is turned
// to stand as it was taken.
std::unique_ptr<DecodedPicture> DecodePicture(const std::uint8_t* data, std::size_t size,
                                              std::string* reason = nullptr, bool upright = false);

// A standalone GIF of one frame, as the walker cuts it out. Its screen is
// narrowed to the frame and the frame moved to the screen's corner before it
// is decoded, so decoding costs what the frame holds, not what the logical
// screen would: the result has the size of the frame's image descriptor.
std::unique_ptr<DecodedPicture> DecodeGifFrame(std::vector<std::uint8_t> frameMemory,
                                               std::string* reason = nullptr);

}  // namespace panelcast
