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

constexpr double kBoxGray = SheetLayout::kBoxGray / 255.0;
constexpr double kFrameGray = SheetLayout::kFrameGray / 255.0;
constexpr double kLabelGray = SheetLayout::kLabelGray / 255.0;
constexpr double kRuleGray = SheetLayout::kRuleGray / 255.0;

void DestroySurface(cairo_surface_t* s) { cairo_surface_destroy(s); }
void DestroyContext(cairo_t* c) { cairo_destroy(c); }
void UnrefLayout(PangoLayout* l) { g_object_unref(l); }
void FreeFont(PangoFontDescription* f) { pango_font_description_free(f); }

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}


}  // namespace

bool WriteContactSheet(const Show& show, const DrawOptions& options, const std::string& path,
                       const ShowProgress& progress, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    int boxWidth = 0, boxHeight = 0;
    if (!MeasureShow(show, options, boxWidth, boxHeight, error)) return false;
    const SheetLayout sheet = LayoutSheet(show.entries.size(), boxWidth, boxHeight);
    if (std::string why; !sheet.Fits(show.entries.size(), &why)) return fail(why);

    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet.width, sheet.height), DestroySurface);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return fail("not enough memory for the contact sheet");
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), DestroyContext);
    cairo_t* c = cr.get();
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);

    std::unique_ptr<PangoLayout, void (*)(PangoLayout*)> label(pango_cairo_create_layout(c), UnrefLayout);
    std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)> font(
        pango_font_description_from_string(SheetLayout::kLabelFont), FreeFont);
    pango_font_description_set_absolute_size(font.get(), SheetLayout::kLabelPixels * PANGO_SCALE);
    pango_layout_set_font_description(label.get(), font.get());
    pango_layout_set_width(label.get(), sheet.tileWidth * PANGO_SCALE);
    pango_layout_set_ellipsize(label.get(), PANGO_ELLIPSIZE_MIDDLE);
    pango_layout_set_alignment(label.get(), PANGO_ALIGN_CENTER);

    for (std::size_t i = 0; i < show.entries.size(); ++i) {
        const ShowEntry& entry = show.entries[i];
        GrayPicture picture;
        if (!DrawEntry(show, entry, options, picture, error)) return false;
        const int tileLeft = sheet.TileLeft(i), tileTop = sheet.TileTop(i);
        const int boxLeft = tileLeft + (sheet.tileWidth - boxWidth) / 2;
        // A frame just outside the box, so that a white page shows its edge.
        cairo_set_source_rgb(c, kFrameGray, kFrameGray, kFrameGray);
        cairo_set_line_width(c, 1);
        cairo_rectangle(c, boxLeft - 0.5, tileTop - 0.5, boxWidth + 1, boxHeight + 1);
        cairo_stroke(c);
        cairo_set_source_rgb(c, kBoxGray, kBoxGray, kBoxGray);
        cairo_rectangle(c, boxLeft, tileTop, boxWidth, boxHeight);
        cairo_fill(c);

        // The picture goes in pixel for pixel, past Cairo.
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        const int left = sheet.PictureLeft(i, picture.width);
        const int top = sheet.PictureTop(i, picture.height);
        for (int y = 0; y < picture.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(top + y) *
                                                                    static_cast<std::size_t>(stride));
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t gray =
                    GrayOfLevel(picture.levels[static_cast<std::size_t>(y) * picture.width + x]);
                row[left + x] = 0xFF000000u | gray << 16 | gray << 8 | gray;
            }
        }
        cairo_surface_mark_dirty(surface.get());

        cairo_set_source_rgb(c, kLabelGray, kLabelGray, kLabelGray);
        const std::string text = entry.name + "\n" + TileTimeLabel(entry);
        pango_layout_set_text(label.get(), text.data(), static_cast<int>(text.size()));
        cairo_move_to(c, tileLeft, tileTop + boxHeight + 2);
        pango_cairo_show_layout(c, label.get());

        // The rule goes in the gap after the previous tile: before the
        // item's first tile, or at the end of the row above when the item
        // starts a row.
        if (entry.startsItem && i > 0) {
            const double x = sheet.TileLeft(i - 1) + sheet.tileWidth + SheetLayout::kGap / 2 + 0.5;
            const int ruleTop = sheet.TileTop(i - 1);
            cairo_set_source_rgb(c, kRuleGray, kRuleGray, kRuleGray);
            cairo_set_line_width(c, 1);
            cairo_move_to(c, x, ruleTop);
            cairo_line_to(c, x, ruleTop + sheet.tileHeight);
            cairo_stroke(c);
        }
        if (progress) progress(i + 1, show.entries.size());
    }

    std::string png;
    if (cairo_surface_write_to_png_stream(surface.get(), AppendToString, &png) != CAIRO_STATUS_SUCCESS)
        return fail("cannot encode the PNG");
    std::string writeError;
    if (!WriteUserFile(path, png.data(), png.size(), &writeError)) return fail(writeError);
    return true;
}

}  // namespace panelcast
