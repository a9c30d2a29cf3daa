#pragma once
// TIFF files read with libtiff itself, for what GdkPixbuf's TIFF loader
// does not read (tiled pictures among them) and to count the pages.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "converter/picture/picture_decoder.h"
#include "converter/picture/row_scaler.h"

namespace panelcast {

// The number of pages (image directories) of the TIFF held in data; 0 when
// libtiff cannot open it.
std::uint32_t TiffPageCount(const std::uint8_t* data, std::size_t size);

// The first page, converted by libtiff's RGBA interface from any sample
// depth, layout and compression that libtiff turns into RGBA. Null with the
// reason when it cannot; a page of more than kMaxPicturePixels is refused
// before its pixels are read.
std::unique_ptr<RasterPicture> ReadTiffFirstPage(const std::uint8_t* data, std::size_t size, std::string& reason);

enum class TiffRows {
    Read,       // every row went to the sink
    NotByRows,  // stored in another orientation than top-left, or no page libtiff's RGBA interface reads
    Stopped,    // the sink's Begin stopped it
    Failed,     // libtiff stopped in the rows (the sink had some)
};

// The first page's rows as libtiff's RGBA interface gives them, which are
// the pixels of GdkPixbuf's TIFF loader (R, G, B, A, the colour as libtiff
// leaves it): read a band at a time, a strip's or a row of tiles' rows, so
// that only a band is held. The sink is given 4 bytes a pixel.
TiffRows ReadTiffRows(const std::uint8_t* data, std::size_t size, RowSink& sink);

}  // namespace panelcast
