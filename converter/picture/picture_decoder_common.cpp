/*
 * Holds the parts of decoding that depend on no particular imaging system: checks made on the raw
 * bytes, the wording of refusals, and the entry points that end in DecodeRasterAs. Data given
 * without a format is matched by its signature first, and data that matches none is refused with a
 * reason. The 32-bit variants run the raster variant and then repack its rows through PixelsOf. A
 * single GIF frame is edited in its own memory before it takes the same path. Failures come back
 * as null or false with reason filled in.
 */
#include "converter/picture/decoder_common.h"

#include <cstring>
#include <utility>
#include <vector>

#include "converter/output/little_endian.h"
#include "converter/picture/gif_walker.h"
#include "converter/picture/picture_format.h"

namespace panelcast {

namespace decoding {

namespace {

// Takes 64 bits so that the lowest 32-bit value, -2147483648, can be negated without overflow.
std::int64_t Magnitude(std::int64_t v) { return v < 0 ? -v : v; }

}  // namespace

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string TooLargeReason(std::int64_t width, std::int64_t height) {
    return "the picture is " + SizeText(width, height) + ", more than the " +
           std::to_string(kMaxPicturePixels) + " pixels that are decoded";
}

// Rounds up, so a size just over a limit never reads the same as the limit: 300 << 20 bytes gives
// "300 MB", one byte more gives "301 MB".
std::string MegabytesText(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

std::string TooLargeToFitReason(std::int64_t width, std::int64_t height, std::uint64_t bytes) {
    return "the picture is " + SizeText(width, height) + ", and decoding it would take " + MegabytesText(bytes) +
           ", more than the " + MegabytesText(kMaxDecodeBytes) + " a picture may take";
}

std::string TooLargeToFitByRowsReason(std::int64_t width, std::int64_t height) {
    return "the picture is " + SizeText(width, height) + ", more than the " + std::to_string(kMaxFittedDecodePixels) +
           " pixels that are fitted";
}

bool BmpHeaderMayBeRight(const std::uint8_t* data, std::size_t size, bool fitted, std::string& reason) {
    // +10 pixel offset, +14 header size, +18 width, +22 height (+20 for the
    // 12-byte OS/2 header), +46 colours used.
    auto refuse = [&reason](std::string why) {
        reason = std::move(why);
        return false;
    };
    // 26 bytes cover the reads up to the height at +22, whichever header follows.
    if (size < 26) return refuse("the BMP file ends inside its header");
    if (Le32At(data + 10) > size) return refuse("the BMP header places its pixels past the end of the file");
    const std::uint32_t header = Le32At(data + 14);
    std::int64_t width = 0, height = 0;
    if (header == 12) {
        width = Le16At(data + 18);
        height = Le16At(data + 20);
    } else if (header == 16 || header == 40 || header == 52 || header == 56 || header == 64 ||
               header == 108 || header == 124) {
        // A palette of more colours than the file has bytes for.
        if (header >= 40 && (size < 50 || std::uint64_t{Le32At(data + 46)} * 4 > size))
            return refuse("the BMP header asks for a colour table larger than the file");
        // Both sides are signed here, and a negative height marks a BMP stored top row first, so
        // only the magnitude counts towards the size.
        width = Magnitude(static_cast<std::int32_t>(Le32At(data + 18)));
        height = Magnitude(static_cast<std::int32_t>(Le32At(data + 22)));
    } else {
        return refuse("the BMP header has a size (" + std::to_string(header) + ") no BMP has");
    }
    // The limit itself is allowed: 4096 x 4096 is exactly 2^24 pixels and passes, 4097 x 4096 is
    // refused.
    if (!fitted && width * height > kMaxPicturePixels) return refuse(TooLargeReason(width, height));
    if (fitted && width * height > kMaxFittedDecodePixels)
        return refuse(TooLargeToFitReason(width, height, static_cast<std::uint64_t>(width * height) * 4));
    return true;
}

std::unique_ptr<DecodedPicture> PixelsOf(const PixelRows& rows) {
    auto picture = std::make_unique<DecodedPicture>();
    picture->width = rows.width;
    picture->height = rows.height;
    picture->pixels.resize(static_cast<std::size_t>(rows.width) * static_cast<std::size_t>(rows.height));
    std::uint32_t* out = picture->pixels.data();
    for (int y = 0; y < rows.height; ++y) {
        // Each row starts from its stride, so padding after the last pixel is skipped; the offset
        // is widened first because y times stride may exceed an int.
        const std::uint8_t* row = rows.bytes + static_cast<std::ptrdiff_t>(y) * rows.stride;
        for (int x = 0; x < rows.width; ++x, row += rows.channels) {
            // The fourth byte is read only when it means alpha, so three-channel rows are never
            // overrun. Opaque bytes 10 20 30 (hex) become 0xFF102030.
            const std::uint32_t a = rows.alpha ? row[3] : 0xFF;
            *out++ = (a << 24) | (std::uint32_t{row[0]} << 16) | (std::uint32_t{row[1]} << 8) | row[2];
        }
    }
    return picture;
}

// For loaders other than png and jpeg, walked stays as the caller passed it. Data that ends early
// is not refused here: the caller looks at walked.endsEarly after decoding.
bool WalkBeforeDecoding(const PictureFormat& format, const std::uint8_t* data, std::size_t size,
                        PictureStream& walked, std::string& reason) {
    if (std::strcmp(format.loader, "png") == 0) walked = WalkPng(data, size);
    if (std::strcmp(format.loader, "jpeg") == 0) walked = WalkJpeg(data, size);
    // Each scan of a progressive JPEG can pass over the whole picture again, so a small file with
    // very many scans could keep a decoder busy for long.
    if (walked.scans > kMaxJpegScans) {
        reason = "the JPEG has more than " + std::to_string(kMaxJpegScans) +
                 " scans, more than are decoded (a progressive JPEG has about ten)";
        return false;
    }
    if (std::strcmp(format.loader, "webp") == 0 && IsAnimatedWebP(data, size)) {
        reason = "it is an animated WebP, and animated WebPs are not converted on Windows";
        return false;
    }
    return true;
}

}  // namespace decoding

using namespace decoding;

const char* RasterFormatOf(const std::uint8_t* data, std::size_t size) {
    const PictureFormat* format = PictureFormatOf(data, size);
    return format ? format->name : nullptr;
}

std::unique_ptr<RasterPicture> DecodeRaster(const std::uint8_t* data, std::size_t size, std::string& reason,
                                            bool upright) {
    const PictureFormat* format = PictureFormatOf(data, size);
    if (format == nullptr) {
        reason = kNoFormatReason;
        return nullptr;
    }
    // The braces set the first member of DecodeRequest, so upright has to stay first there; the
    // rest keep their defaults, which means no fitting.
    return DecodeRasterAs(*format, data, size, reason, DecodeRequest{upright});
}

std::unique_ptr<RasterPicture> DecodeFitted(const std::uint8_t* data, std::size_t size, int boxWidth,
                                            int boxHeight, std::string& reason) {
    const PictureFormat* format = PictureFormatOf(data, size);
    if (format == nullptr) {
        reason = kNoFormatReason;
        return nullptr;
    }
    DecodeRequest request{true};
    request.fitWidth = boxWidth;
    request.fitHeight = boxHeight;
    return DecodeRasterAs(*format, data, size, reason, request);
}

std::unique_ptr<DecodedPicture> DecodePicture(const std::uint8_t* data, std::size_t size, std::string& reason,
                                              bool upright) {
    const auto raster = DecodeRaster(data, size, reason, upright);
    if (!raster) return nullptr;
    // Rows() only borrows the pixels, so raster must live until PixelsOf has copied them.
    return PixelsOf(raster->Rows());
}

std::unique_ptr<RasterPicture> DecodeGifFrameRaster(std::vector<std::uint8_t> frameMemory,
                                                    std::string& reason) {
    // Logical screen descriptor: +6 width, +8 height, +10 packed byte.
    // Image descriptor: +1 left, +3 top, +5 width, +7 height.
    GifStream stream;
    // The stream points into frameMemory, which is edited below but must not be resized while the
    // stream is in use.
    stream.gifData = frameMemory.data();
    stream.gifSize = static_cast<std::uint32_t>(frameMemory.size());
    // 13 bytes are the 6-byte signature and the 7-byte screen descriptor, which makes the packed
    // byte at +10 readable.
    if (frameMemory.size() < 13) {
        reason = "the frame ends inside its header";
        return nullptr;
    }
    const std::uint8_t packed = frameMemory[10];
    // The low three bits give the table's size: 0 means 2 colours in 6 bytes, 7 means 256 colours
    // in 768 bytes. The first block position depends on it, so it is set before FirstBlockPos.
    if (packed & 0x80) stream.globalColorTableSize = 3 * (2 << (packed & 7));
    stream.gifPos = stream.FirstBlockPos();
    while (stream.BlockKind() != GifBlockKind::Image) {
        if (!stream.SkipBlock()) {
            reason = "the frame has no image";
            return nullptr;
        }
    }
    const std::uint32_t at = stream.gifPos;
    // The last byte needed is at +8, the high byte of the height; the sum is 64-bit so that it
    // cannot wrap.
    if (std::uint64_t{at} + 9 > frameMemory.size()) {
        reason = "the frame ends inside its image descriptor";
        return nullptr;
    }
    const std::uint32_t width = Le16At(&frameMemory[at + 5]), height = Le16At(&frameMemory[at + 7]);
    if (width == 0 || height == 0) {
        reason = "the frame is " + SizeText(width, height);
        return nullptr;
    }
    // Both descriptors store width then height as little-endian 16-bit values, so the four bytes
    // are copied unchanged. A 20 x 10 frame at 300, 200 on a 640 x 480 screen becomes a 20 x 10
    // screen with the frame at 0, 0: 200 pixels instead of 307200.
    std::memcpy(&frameMemory[6], &frameMemory[at + 5], 4);
    std::memset(&frameMemory[at + 1], 0, 4);
    return DecodeRaster(frameMemory.data(), frameMemory.size(), reason);
}

std::unique_ptr<DecodedPicture> DecodeGifFrame(std::vector<std::uint8_t> frameMemory, std::string& reason) {
    const auto raster = DecodeGifFrameRaster(std::move(frameMemory), reason);
    if (!raster) return nullptr;
    return PixelsOf(raster->Rows());
}

}  // namespace panelcast
