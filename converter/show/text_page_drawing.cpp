/*
 * Turns a UTF-8 text file into a picture of the page, drawn with Pango and cairo, and on request
 * into a PNG. ReadTextPage does the checking of the text; DrawTextPage takes units as they come,
 * reports no error and stops at the last cell. It walks the units with a running cell count, draws
 * each visible character by itself into its cell, and at the end converts the coverage to the 16
 * levels. RenderTextPageToPng chains the two and hands the picture on for writing.
 */
#include "converter/show/text_page_drawing.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <pango/pangocairo.h>

#include "converter/output/codepage.h"
#include "converter/output/input_file.h"
#include "converter/output/text_pager.h"
#include "converter/output/user_file.h"

namespace panelcast {
namespace {

// Noto Sans CJK comes with the install script; fontconfig falls back to any
// font with the glyphs when it is missing.
constexpr const char* kPageFont = "Noto Sans CJK SC";

// A page of 55 units never needs more than 165 bytes of UTF-8.
constexpr std::size_t kPageReadLimit = 64 * 1024;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Surrogates count here because DrawTextPage asks only about single units, where a surrogate is a
// half without its partner.
bool ShowsNothing(char16_t u) {
    return u <= 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || IsHighSurrogate(u) || IsLowSurrogate(u);
}

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;
using Font = std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>;

// Freer needs a function taking exactly a PangoLayout*, while g_object_unref takes an untyped
// pointer.
void UnrefLayout(PangoLayout* layout) { g_object_unref(layout); }
using Layout = std::unique_ptr<PangoLayout, Freer<PangoLayout, UnrefLayout>>;

}  // namespace

// The units are stored before the last two checks, so after a failure they may hold the refused
// text.
bool ReadTextPage(const std::string& path, std::u16string& units, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string bytes, why;
    bool more = false;
    if (ReadInput(path, 0, kPageReadLimit, bytes, why, &more) != InputFault::None) return fail(why);
    if (more) return fail("is far more than a page of " + std::to_string(kPageCells) + " units");
    units = Utf8ToUtf16(bytes);
    // The decoder turns each malformed sequence into U+FFFD, so only valid
    // UTF-8 comes back to the same bytes.
    if (Utf16ToUtf8(units) != bytes) return fail("is not valid UTF-8");
    // Units are counted, not characters: 28 characters of two units make 56 and are refused. Line
    // feeds count as one here, so a page that passes can still run past its last cell when drawn.
    if (units.size() > static_cast<std::size_t>(kPageCells))
        return fail("holds " + std::to_string(units.size()) + " UTF-16 units; a page holds at most " +
                    std::to_string(kPageCells));
    return true;
}

GrayPicture DrawTextPage(std::u16string_view units, int cell) {
    GrayPicture page(kLineCells * cell, kPageLines * cell);
    // Glyphs go onto an alpha-only surface: its coverage is the ink.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, page.width, page.height));
    Context cr(cairo_create(surface.get()));
    Layout layout(pango_cairo_create_layout(cr.get()));
    Font font(pango_font_description_from_string(kPageFont));
    // A little below the cell, so that a full-width glyph keeps clear of its
    // neighbours.
    pango_font_description_set_absolute_size(font.get(), cell * 7.0 / 8.0 * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);

    int used = 0;
    for (std::size_t i = 0; i < units.size() && used < kPageCells; ++i) {
        if (units[i] == u'\n') {
            // The feed's own cell comes first, then the padding to a line start. After "ab", used
            // goes from 2 to 3 and then to 11; after ten characters it goes from 10 to 11, already
            // a line start, and so on to 22.
            used += 1;
            used += kLineCells - used % kLineCells;
            continue;
        }
        std::size_t length = 1;
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) length = 2;
        const int at = used;
        used += static_cast<int>(length);
        const bool blank = length == 1 && ShowsNothing(units[i]);
        const std::string text = Utf16ToUtf8(units.substr(i, length));
        // Steps onto the low surrogate so that the loop passes it; otherwise it would take one
        // more cell as a blank.
        i += length - 1;
        if (blank) continue;

        pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
        PangoRectangle logical;
        // The logical rectangle, not the ink, is centred below; by its ink a comma would move up
        // to the middle of its cell.
        pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
        const int left = at % kLineCells * cell, top = at / kLineCells * cell;
        // Clips only ever intersect, so without the restore the next cell's clip would be empty.
        cairo_save(cr.get());
        // A glyph never reaches into the next cell.
        cairo_rectangle(cr.get(), left, top, cell, cell);
        cairo_clip(cr.get());
        cairo_move_to(cr.get(), left + (cell - logical.width) / 2.0 - logical.x,
                      top + (cell - logical.height) / 2.0 - logical.y);
        pango_cairo_show_layout(cr.get(), layout.get());
        cairo_restore(cr.get());
    }

    // Drawing must be complete before the pixels are read directly. Rows are stepped by the
    // stride, as cairo may pad them beyond the page width.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // Rounds to the nearest level: coverage 8 gives 0, 9 gives 1, 128 gives 8 and 255
            // gives 15.
            const unsigned ink = data[static_cast<std::size_t>(y) * stride + x];
            page.levels[static_cast<std::size_t>(y) * page.width + x] =
                static_cast<std::uint8_t>((ink * 15 + 127) / 255);
        }
    return page;
}

bool RenderTextPageToPng(const std::string& txtPath, const std::string& pngPath, int cell,
                         std::string* error) {
    // The cell size and the output name are checked before the text is read, so a wrong argument
    // is reported first.
    if (cell < kMinCell || cell > kMaxCell) {
        if (error)
            *error = pngPath + ": the cell size must be a whole number from " + std::to_string(kMinCell) +
                     " to " + std::to_string(kMaxCell);
        return false;
    }
    if (!HasFileExtension(pngPath, ".png")) {
        if (error) *error = pngPath + ": the output must be a .png file: render writes PNG only";
        return false;
    }
    std::u16string units;
    if (!ReadTextPage(txtPath, units, error)) return false;
    return WriteGrayPng(DrawTextPage(units, cell), pngPath, error);
}

}  // namespace panelcast
