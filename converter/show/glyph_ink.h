#pragma once
// Single characters drawn as ink on a page, each centred in a square cell
// and cut off at its edges. Pango and Cairo draw them on Linux, GDI on
// Windows; the page's layout is the caller's.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace panelcast {

class GlyphInk {
public:
    // A page of width x height pixels without ink, for glyphs whose em is
    // fontPixels high.
    GlyphInk(int width, int height, double fontPixels);
    ~GlyphInk();
    GlyphInk(const GlyphInk&) = delete;
    GlyphInk& operator=(const GlyphInk&) = delete;

    // One character (one UTF-16 unit, or a surrogate pair) centred in the
    // cell x cell square whose top left corner is (left, top).
    void Draw(std::u16string_view character, int left, int top, int cell);

    // How much ink covers each pixel, 0 (none) to 255, top row first.
    std::vector<std::uint8_t> Coverage();

private:
    struct Page;
    std::unique_ptr<Page> page;
};

}  // namespace panelcast
