#pragma once
// Decodes a picture held in memory into 32-bit pixels. Which formats are
// pictures, and which loader reads each, is picture_format.h's; without a
// format given, only data with a binary signature is decoded. Needs no
// display and no application object, may run on any thread and never shows
// or logs anything.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/picture/decode_memory.h"
#include "converter/picture/gif_walker.h"
#include "converter/picture/picture_format.h"

namespace panelcast {

// Pictures and frames of more pixels than this are not made (64 MiB each).
// A DOB image holds at most 255 x 255 pixels, so nothing larger is written
// anyway; the limit keeps a damaged header from asking for gigabytes. The
// decoder learns a picture's size before it allocates its pixels and stops
// there when the size is over the limit.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;

// What decoding one picture fitted to the panel may take (DecodeRequest).
// A JPEG is decoded scaled down, so one of any size the format allows
// stays well below it; pictures that are decoded whole (PNG, TIFF, WebP, ...)
// are refused above it.
inline constexpr std::uint64_t kMaxDecodeBytes = std::uint64_t{300} << 20;

struct DecodedPicture {
    int width = 0;
    int height = 0;
    // 0xAARRGGBB, alpha not premultiplied, top row first.
    std::vector<std::uint32_t> pixels;
};

// Pixels as the decoder holds them, borrowed: rows top first, each pixel
// R, G, B bytes and, with alpha, a fourth byte of alpha (not premultiplied).
// A picture drawn opaque (a BMP) has alpha false even with four channels.
struct PixelRows {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;    // bytes from one row to the next
    int channels = 0;  // bytes a pixel
    bool alpha = false;
};

// A decoded picture that keeps the decoder's own pixels, so that they can be
// drawn and encoded without first being copied into 32-bit values.
class RasterPicture {
public:
    // What the system's decoder keeps: a GdkPixbuf on Linux
    // (pixbuf_raster.h), the rows WIC copied out on Windows.
    struct Pixels;
    RasterPicture(std::unique_ptr<Pixels> pixels, bool opaque);
    ~RasterPicture();
    RasterPicture(const RasterPicture&) = delete;
    RasterPicture& operator=(const RasterPicture&) = delete;
    PixelRows Rows() const;
    int Width() const { return Rows().width; }
    int Height() const { return Rows().height; }

private:
    std::unique_ptr<Pixels> pixels;
    bool opaque;
};

// The name of the format whose signature the data starts with ("GIF",
// "BMP", "PNG", "JPEG", "TIFF", "ICO", "WebP", "HEIF", "AVIF", "PNM",
// "ANI"), or null for none.
const char* RasterFormatOf(const std::uint8_t* data, std::size_t size);

// What a decode may be asked beyond the picture as it is stored.
struct DecodeRequest {
    // Turned to stand as it was taken when it records how the camera was
    // held (EXIF orientation).
    bool upright = false;
    // When both are set the picture is fitted into fitWidth x fitHeight as
    // it is decoded (see FittedSize), and bounded by kMaxDecodeBytes rather
    // than kMaxPicturePixels: one drawn at any size (SVG) is drawn at the
    // fitted size, so that it stays crisp; a JPEG is decoded at the
    // smallest of 1/2, 1/4 and 1/8 of its size that is still 15/8 of the
    // fitted one (ScaledJpegDenominator; its EXIF orientation read first, so
    // that it is the upright picture that fits) and then scaled down with
    // GdkPixbuf's best filter;
    // other pictures are decoded whole and scaled down at once.
    int fitWidth = 0;
    int fitHeight = 0;
    // When set, a picture over maxSide in a side (a DOB image's, when it is
    // not fitted) is refused as soon as the loader knows its size, before
    // any pixel is decoded.
    int maxSide = 0;
    // The processors the decode may keep busy, shared with the decodes
    // running at the same time; 0 for every one the process may use.
    unsigned processors = 0;
    // Asked for the memory of a big decode before it is taken (see
    // DecodeMemory); null: nobody is asked.
    DecodeMemory* memory = nullptr;
};

// Nothing when the bytes are no picture the decoder reads; then reason says
// why in words for people ("the PNG data is damaged: ..."). BMP pixels come
// out opaque whatever their fourth byte holds. With upright, a
// picture that records how the camera was held (EXIF orientation) is turned
// to stand as it was taken.
std::unique_ptr<DecodedPicture> DecodePicture(const std::uint8_t* data, std::size_t size, std::string& reason,
                                              bool upright = false);

// As DecodePicture, keeping the decoder's pixels. Null, with reason, on the
// same faults; a format whose pixels are not 8-bit RGB is refused.
std::unique_ptr<RasterPicture> DecodeRaster(const std::uint8_t* data, std::size_t size, std::string& reason,
                                            bool upright = false);
// As DecodeRaster, the data read as format whatever it starts with. Where
// the format's loader is not installed, reason names the Debian package
// that installs it.
std::unique_ptr<RasterPicture> DecodeRasterAs(const PictureFormat& format, const std::uint8_t* data,
                                              std::size_t size, std::string& reason,
                                              const DecodeRequest& request);

// As DecodeRaster with upright, fitted into boxWidth x boxHeight as it is
// decoded (DecodeRequest's fitWidth and fitHeight).
std::unique_ptr<RasterPicture> DecodeFitted(const std::uint8_t* data, std::size_t size, int boxWidth,
                                            int boxHeight, std::string& reason);

// A standalone GIF of one frame, as the walker cuts it out. Its screen is
// narrowed to the frame and the frame moved to the screen's corner before it
// is decoded, so decoding costs what the frame holds, not what the logical
// screen would: the result has the size of the frame's image descriptor.
std::unique_ptr<DecodedPicture> DecodeGifFrame(std::vector<std::uint8_t> frameMemory, std::string& reason);
// As DecodeGifFrame, keeping the decoder's pixels.
std::unique_ptr<RasterPicture> DecodeGifFrameRaster(std::vector<std::uint8_t> frameMemory,
                                                    std::string& reason);

}  // namespace panelcast
