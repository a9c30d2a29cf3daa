#pragma once
// TIFF files read with libtiff itself, for what GdkPixbuf's TIFF loader
// does not read (tiled pictures among them) and to count the pages.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "converter/picture/picture_decoder.h"

namespace panelcast {

// The number of pages (image directories) of the TIFF held in data; 0 when
// libtiff cannot open it.
std::uint32_t TiffPageCount(const std::uint8_t* data, std::size_t size);

// The first page, converted by libtiff's RGBA interface from any sample
// depth, layout and compression that libtiff turns into RGBA. Null with the
// reason when it cannot; a page of more than kMaxPicturePixels is refused
// before its pixels are read.
std::unique_ptr<RasterPicture> ReadTiffFirstPage(const std::uint8_t* data, std::size_t size, std::string& reason);

}  // namespace panelcast
