#pragma once
// What the picture decoders of every system share: the reasons they give,
// the checks made on a file's bytes before a decoder sees them, and the
// conversion of decoded rows to 0xAARRGGBB pixels. Each system's decoder
// (GdkPixbuf, the Windows Imaging Component) implements DecodeRasterAs; the
// entry points of picture_decoder.h built on it are in
// picture_decoder_common.cpp.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "converter/picture/picture_decoder.h"
#include "converter/picture/picture_format.h"
#include "converter/picture/picture_stream.h"

namespace panelcast::decoding {

std::string SizeText(std::int64_t width, std::int64_t height);
// Over kMaxPicturePixels.
std::string TooLargeReason(std::int64_t width, std::int64_t height);
std::string MegabytesText(std::uint64_t bytes);
// Decoded whole, a picture takes up to 4 bytes a pixel.
inline constexpr std::int64_t kMaxFittedDecodePixels = static_cast<std::int64_t>(kMaxDecodeBytes / 4);
// Decoding would take more than kMaxDecodeBytes.
std::string TooLargeToFitReason(std::int64_t width, std::int64_t height, std::uint64_t bytes);
// Over kMaxFittedDecodePixels, for a picture fitted as its rows are decoded:
// its memory is small, but the time it takes is that of all its pixels.
std::string TooLargeToFitByRowsReason(std::int64_t width, std::int64_t height);

// The data stops before the picture's end (a PNG without its IEND chunk, a
// JPEG cut short), or a decoder would make up a part of the picture.
inline constexpr const char* kEndsEarlyReason = "the picture data ends early";

inline constexpr const char* kNoFormatReason =
    "it is no picture format that is read (GIF, BMP, PNG, JPEG, TIFF, ICO, WebP, HEIF, AVIF, PNM)";

// A decoder takes a bitmap's colour table and row buffers from its header
// before it knows the picture's size, so a header that cannot be right is
// refused first: false, with the reason.
bool BmpHeaderMayBeRight(const std::uint8_t* data, std::size_t size, bool fitted, std::string& reason);

// What the byte stream tells before any decoder sees it: a decoder may draw
// a picture cut short without a word, and makes a pass over the whole
// picture for every scan of a progressive JPEG. Walks a PNG or JPEG into
// walked (for the ends-early verdict after decoding); false, with the
// reason, for a JPEG of too many scans or an animated WebP.
bool WalkBeforeDecoding(const PictureFormat& format, const std::uint8_t* data, std::size_t size,
                        PictureStream& walked, std::string& reason);

std::unique_ptr<DecodedPicture> PixelsOf(const PixelRows& rows);

}  // namespace panelcast::decoding
