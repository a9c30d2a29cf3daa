// The contact sheet: every entry of the show as a tile, drawn with Cairo,
// labelled with Pango (Windows: contact_sheet_gdi.cpp).
#include <algorithm>
#include <memory>
#include <string>

#include <pango/pangocairo.h>

#include "converter/output/package.h"
#include "converter/output/user_file.h"
#include "converter/show/show_files.h"

namespace panelcast {
namespace {

// Cairo takes color channels as fractions from 0 to 1, so the layout's grays, counted from 0 to
// 255, are scaled here once: 255 would become 1.0, the white of the page.
constexpr double kBoxGray = SheetLayout::kBoxGray / 255.0;
constexpr double kFrameGray = SheetLayout::kFrameGray / 255.0;
constexpr double kLabelGray = SheetLayout::kLabelGray / 255.0;
constexpr double kRuleGray = SheetLayout::kRuleGray / 255.0;

void DestroySurface(cairo_surface_t* s) { cairo_surface_destroy(s); }
void DestroyContext(cairo_t* c) { cairo_destroy(c); }
void UnrefLayout(PangoLayout* l) { g_object_unref(l); }
void FreeFont(PangoFontDescription* f) { pango_font_description_free(f); }

// Cairo hands over the encoded PNG in pieces; closure is the string that gathers them in order.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Cairo's image surface, with a Pango layout for the labels.
class CairoSheet final : public SheetCanvas {
public:
    // Must succeed before the other methods are called, since they use the surface, context and
    // layout unchecked. A new surface starts out black, hence the white paint.
    bool Make(const SheetLayout& sheet) override {
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet.width, sheet.height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
        cr.reset(cairo_create(surface.get()));
        cairo_t* c = cr.get();
        cairo_set_source_rgb(c, 1, 1, 1);
        cairo_paint(c);
        label.reset(pango_cairo_create_layout(c));
        font.reset(pango_font_description_from_string(SheetLayout::kLabelFont));
        pango_font_description_set_absolute_size(font.get(), SheetLayout::kLabelPixels * PANGO_SCALE);
        pango_layout_set_font_description(label.get(), font.get());
        // Pango measures in units of 1/PANGO_SCALE pixel. A line wider than the tile loses its
        // middle, so the start of a name and its extension stay readable.
        pango_layout_set_width(label.get(), sheet.tileWidth * PANGO_SCALE);
        pango_layout_set_ellipsize(label.get(), PANGO_ELLIPSIZE_MIDDLE);
        pango_layout_set_alignment(label.get(), PANGO_ALIGN_CENTER);
        return true;
    }
    void Box(int left, int top, int width, int height) override {
        cairo_t* c = cr.get();
        cairo_set_source_rgb(c, kFrameGray, kFrameGray, kFrameGray);
        cairo_set_line_width(c, 1);
        // A stroke is centered on its path, so the half pixel keeps the frame sharp and outside
        // the box. With left 10 and width 100 the path runs from 9.5 to 110.5 and colors columns 9
        // and 110; the fill takes 10 to 109.
        cairo_rectangle(c, left - 0.5, top - 0.5, width + 1, height + 1);
        cairo_stroke(c);
        cairo_set_source_rgb(c, kBoxGray, kBoxGray, kBoxGray);
        cairo_rectangle(c, left, top, width, height);
        cairo_fill(c);
    }
    // Flushing completes pending drawing before the pixels are touched directly. PixelRow relies
    // on the pointer and stride fetched here.
    void BeginPixels() override {
        cairo_surface_flush(surface.get());
        data = cairo_image_surface_get_data(surface.get());
        stride = cairo_image_surface_get_stride(surface.get());
    }
    std::uint32_t* PixelRow(int y) override {
        // The stride counts bytes and may include padding, so the offset is applied before the
        // cast to 32-bit pixels.
        return reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
    }
    // Tells Cairo that the pixels changed behind its back; without it, later drawing could work
    // from stale contents.
    void EndPixels() override { cairo_surface_mark_dirty(surface.get()); }
    // The unnamed width is ignored: centering uses the tile width that Make gave the layout.
    void Label(int left, int top, int, const std::string& name, const std::string& time) override {
        cairo_t* c = cr.get();
        cairo_set_source_rgb(c, kLabelGray, kLabelGray, kLabelGray);
        const std::string text = name + "\n" + time;
        pango_layout_set_text(label.get(), text.data(), static_cast<int>(text.size()));
        cairo_move_to(c, left, top);
        pango_cairo_show_layout(c, label.get());
    }
    void Rule(int x, int top, int height) override {
        cairo_t* c = cr.get();
        cairo_set_source_rgb(c, kRuleGray, kRuleGray, kRuleGray);
        cairo_set_line_width(c, 1);
        // At x 20 the line is centered on 20.5 and fills just column 20.
        cairo_move_to(c, x + 0.5, top);
        cairo_line_to(c, x + 0.5, top + height);
        cairo_stroke(c);
    }
    // The PNG is encoded in memory first, so a failed encoding never touches the file at path.
    bool Write(const std::string& path, std::string& why) override {
        std::string png;
        if (cairo_surface_write_to_png_stream(surface.get(), AppendToString, &png) != CAIRO_STATUS_SUCCESS) {
            why = "cannot encode the PNG";
            return false;
        }
        return WriteUserFile(path, png.data(), png.size(), &why);
    }

private:
    // Released in this order: the layout and the font, the context, the surface.
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface{nullptr, DestroySurface};
    // Members are destroyed in reverse order of declaration, so reordering these changes the
    // release order.
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr{nullptr, DestroyContext};
    std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)> font{nullptr, FreeFont};
    std::unique_ptr<PangoLayout, void (*)(PangoLayout*)> label{nullptr, UnrefLayout};
    // Borrowed from the surface, which owns the memory; never freed here.
    unsigned char* data = nullptr;
    int stride = 0;
};

}  // namespace

bool WriteContactSheet(const Show& show, const DrawOptions& options, const std::string& path,
                       const ShowProgress& progress, std::string* error) {
    CairoSheet canvas;
    return DrawContactSheet(canvas, show, options, path, progress, error);
}

}  // namespace panelcast
