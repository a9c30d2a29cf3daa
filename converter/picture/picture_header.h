#pragma once
// The size a picture's header declares, read from its bytes before any
// decoder sees them. Some decoders inflate or decode the whole picture before
// they tell its size (GdkPixbuf's PNG, WebP and HEIF loaders), so a small
// file that declares a huge picture is refused here instead. Only the size
// fields are read: whatever else is wrong is left to the decoder, which says
// what it is.
#include <cstddef>
#include <cstdint>

#include "converter/picture/picture_format.h"

namespace panelcast {

enum class HeaderRead {
    Size,       // width and height were read
    EndsEarly,  // the data stops before the size fields
    Wrong,      // what comes before them is no header of the format
    NotRead,    // a format whose size is not read here
};

struct DeclaredSize {
    HeaderRead read = HeaderRead::NotRead;
    // As stored (before any orientation turns it); set only with Size.
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// From the IHDR chunk that follows the signature, its CRC checked.
DeclaredSize PngDeclaredSize(const std::uint8_t* data, std::size_t size);
// From the first chunk of the RIFF container: the canvas of a VP8X chunk,
// else the frame header of a lossy (VP8) or lossless (VP8L) bitstream.
DeclaredSize WebPDeclaredSize(const std::uint8_t* data, std::size_t size);
// From the image spatial extents (ispe) property of the primary item of an
// ISO base media file (HEIF, HEIC, AVIF): for a grid, the whole grid.
DeclaredSize HeifDeclaredSize(const std::uint8_t* data, std::size_t size);

// The reader of format's header, or NotRead for a format that has none
// here.
DeclaredSize DeclaredSizeOf(const PictureFormat& format, const std::uint8_t* data, std::size_t size);

}  // namespace panelcast
