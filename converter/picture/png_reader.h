#pragma once
// A PNG read row by row with libpng, turned into 8-bit R, G, B (with alpha
// when it has any) as GdkPixbuf's PNG loader turns it, so that the rows are
// that loader's pixels. Fitting a PNG to the panel then never holds it whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "converter/picture/row_scaler.h"

namespace panelcast {

// Whether the PNG's header (IHDR, +28) says its rows are interlaced (Adam7):
// those come in seven passes, and no row is whole before the last.
bool IsInterlacedPng(const std::uint8_t* data, std::size_t size);

// Hands the rows of the PNG in data to sink. False when libpng stops, with
// the reason ("the PNG data is damaged: ...", sink may have had rows by
// then), or when sink's Begin stopped it (reason empty).
bool ReadPngRows(const std::uint8_t* data, std::size_t size, RowSink& sink, std::string& reason);

}  // namespace panelcast
