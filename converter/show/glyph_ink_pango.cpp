// Glyphs laid out by Pango and drawn by Cairo onto an alpha-only surface,
// whose coverage is the ink.
#include <algorithm>
#include <memory>
#include <string>

#include <pango/pangocairo.h>

#include "converter/output/codepage.h"
#include "converter/show/glyph_ink.h"

namespace panelcast {
namespace {

// Noto Sans CJK comes with the install script; fontconfig falls back to any
// font with the glyphs when it is missing.
constexpr const char* kPageFont = "Noto Sans CJK SC";

// Turns a C library's free function into a deleter type for unique_ptr. The function is a template
// argument, so the deleter carries no state, and unique_ptr does not call it for a null pointer.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;
using Font = std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>;

// g_object_unref takes an untyped pointer and so does not match the function type Freer expects;
// this wrapper gives it the right one.
void UnrefLayout(PangoLayout* layout) { g_object_unref(layout); }
using Layout = std::unique_ptr<PangoLayout, Freer<PangoLayout, UnrefLayout>>;

}  // namespace

// Declared in the order they depend on each other: members are destroyed in reverse, so the layout
// and the context go before the surface they draw on.
struct GlyphInk::Page {
    int width, height;
    // Glyphs go onto an alpha-only surface: its coverage is the ink.
    Surface surface;
    Context cr;
    Layout layout;
    Font font;
};

GlyphInk::GlyphInk(int width, int height, double fontPixels)
    : page(new Page{
          width, height, Surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)), {}, {}, {}}) {
    // The order matters: the context needs the surface, and the layout is made from the context. A
    // new image surface starts fully transparent, which is the page without ink.
    page->cr.reset(cairo_create(page->surface.get()));
    page->layout.reset(pango_cairo_create_layout(page->cr.get()));
    page->font.reset(pango_font_description_from_string(kPageFont));
    // An absolute size is in device units and does not depend on the screen resolution, as a size
    // in points would. Pango counts in 1/1024 of a unit, so 24 pixels are passed as 24576.
    pango_font_description_set_absolute_size(page->font.get(), fontPixels * PANGO_SCALE);
    pango_layout_set_font_description(page->layout.get(), page->font.get());
    cairo_set_source_rgba(page->cr.get(), 0, 0, 0, 1);
}

GlyphInk::~GlyphInk() = default;

void GlyphInk::Draw(std::u16string_view character, int left, int top, int cell) {
    const std::string text = Utf16ToUtf8(character);
    cairo_t* cr = page->cr.get();
    PangoLayout* layout = page->layout.get();
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    // Centring goes by the logical box, not the ink. A comma thus keeps its low place in the cell
    // instead of being moved to the middle.
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    // Clips in Cairo only ever shrink. Without the save and restore, the next character's cell
    // would be intersected with this one and come out empty.
    cairo_save(cr);
    cairo_rectangle(cr, left, top, cell, cell);
    cairo_clip(cr);
    // In a cell of 32 a glyph 24 wide starts 4 pixels in. Subtracting logical.x and logical.y
    // allows for a box that does not begin at the layout's origin.
    cairo_move_to(cr, left + (cell - logical.width) / 2.0 - logical.x,
                  top + (cell - logical.height) / 2.0 - logical.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

std::vector<std::uint8_t> GlyphInk::Coverage() {
    // Drawing still pending must be finished before the pixels are read directly.
    cairo_surface_flush(page->surface.get());
    const unsigned char* data = cairo_image_surface_get_data(page->surface.get());
    // Cairo may pad its rows, so the stride can exceed the width. Each row is found by the stride
    // but only its width bytes are copied, which leaves the result without gaps.
    const int stride = cairo_image_surface_get_stride(page->surface.get());
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(page->width) * page->height);
    for (int y = 0; y < page->height; ++y)
        std::copy(data + static_cast<std::size_t>(y) * stride,
                  data + static_cast<std::size_t>(y) * stride + page->width,
                  coverage.begin() + static_cast<std::ptrdiff_t>(y) * page->width);
    return coverage;
}

}  // namespace panelcast
