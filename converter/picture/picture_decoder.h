#pragma once
// Decodes a picture held in memory (BMP of every common kind, GIF, PNG,
// JPEG, TIFF, ICO, PNM and whatever further loaders the system has) into
// 32-bit pixels. Needs no display and no application object, may run on any
// thread and never shows or logs anything: a picture that does not decode
// is simply no picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "converter/picture/gif_walker.h"

namespace panelcast {

// Pictures and frames of more pixels than this are not made (64 MiB each).
// A DOB image holds at most 255 x 255 pixels, so nothing larger is written
// anyway; the limit keeps a damaged header from asking for gigabytes.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;

struct DecodedPicture {
    int width = 0;
    int height = 0;
    // 0xAARRGGBB, alpha not premultiplied, top row first.
    std::vector<std::uint32_t> pixels;
};

// Nothing when the bytes are no picture the decoder reads.
std::unique_ptr<DecodedPicture> DecodePicture(const std::uint8_t* data, std::size_t size);

// A standalone GIF of one frame, as the walker cuts it out: the decoder lays
// the frame onto the whole logical screen, so its own rectangle is cut from
// there. Pixels of the rectangle outside the screen are transparent.
std::unique_ptr<DecodedPicture> DecodeGifFrame(const std::uint8_t* data, std::size_t size,
                                               FrameSize frameSize, FrameOffset frameOffset);

}  // namespace panelcast
