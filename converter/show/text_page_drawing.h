#pragma once
// Text pages as the panel lays them out: 5 lines of 11 square cells, one
// UTF-16 unit a cell, a line feed moving on as the pager counts it.
#include <string>
#include <string_view>

#include "converter/show/gray_picture.h"

namespace panelcast {

inline constexpr int kPageLines = 5;
inline constexpr int kDefaultCell = 16;
inline constexpr int kMinCell = 8;
inline constexpr int kMaxCell = 64;

// Reads the page at path: valid UTF-8 of at most 55 UTF-16 units, as the
// device takes it. On failure says why in *error, naming the file.
bool ReadTextPage(const std::string& path, std::u16string& units, std::string* error);

// Draws the units on a page of 11 x 5 cells of cell x cell pixels, glyphs
// black on white in the 16 levels. A line feed takes its cell and moves to
// the start of the next line (a whole empty line when it took the last cell
// of one); a character of two units is drawn in its first cell and leaves
// the second empty; control characters take a cell and show nothing.
// Whatever falls beyond the last cell is not shown.
GrayPicture DrawTextPage(std::u16string_view units, int cell);

}  // namespace panelcast
