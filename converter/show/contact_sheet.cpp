// The contact sheet: every entry of the show as a tile, drawn with Cairo,
// labelled with Pango.
#include <algorithm>
#include <memory>
#include <string>

#include <pango/pangocairo.h>

#include "converter/output/package.h"
#include "converter/output/user_file.h"
#include "converter/show/show_files.h"

namespace panelcast {
namespace {

// Beyond this the sheet would take more memory than a preview is worth.
constexpr long long kMaxSheetPixels = 100'000'000;
constexpr const char* kLabelFont = "Noto Sans CJK SC";
constexpr int kLabelPixels = 11;
constexpr double kBoxGray = 0xE4 / 255.0;  // around a picture smaller than its box
constexpr double kFrameGray = 0xC0 / 255.0;
constexpr double kLabelGray = 0x20 / 255.0;
constexpr double kRuleGray = 0x80 / 255.0;

void DestroySurface(cairo_surface_t* s) { cairo_surface_destroy(s); }
void DestroyContext(cairo_t* c) { cairo_destroy(c); }
void UnrefLayout(PangoLayout* l) { g_object_unref(l); }
void FreeFont(PangoFontDescription* f) { pango_font_description_free(f); }

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string TimeLabel(const ShowEntry& entry) {
    const bool number = !entry.time.empty() && std::all_of(entry.time.begin(), entry.time.end(),
                                                           [](char c) { return c >= '0' && c <= '9'; });
    return number ? entry.time + " ms" : "\"" + entry.time + "\"";
}

}  // namespace

int SheetLayout::TileLeft(std::size_t index) const {
    return kGap + static_cast<int>(index % static_cast<std::size_t>(columns)) * (tileWidth + kGap);
}

int SheetLayout::TileTop(std::size_t index) const {
    return kGap + static_cast<int>(index / static_cast<std::size_t>(columns)) * (tileHeight + kGap);
}

int SheetLayout::PictureLeft(std::size_t index, int width) const {
    return TileLeft(index) + (tileWidth - width) / 2;
}

int SheetLayout::PictureTop(std::size_t index, int height) const {
    return TileTop(index) + (boxHeight - height) / 2;
}

SheetLayout LayoutSheet(std::size_t count, int boxWidth, int boxHeight) {
    SheetLayout layout;
    layout.boxWidth = boxWidth;
    layout.boxHeight = boxHeight;
    layout.tileWidth = std::max(boxWidth, SheetLayout::kMinTileWidth);
    layout.tileHeight = boxHeight + SheetLayout::kLabelHeight;
    const long long pitchX = layout.tileWidth + SheetLayout::kGap;
    const long long pitchY = layout.tileHeight + SheetLayout::kGap;
    const long long n = static_cast<long long>(std::max<std::size_t>(count, 1));
    long long columns = std::clamp<long long>(SheetLayout::kTargetWidth / pitchX, 1, n);
    // A long show grows wider rather than past the height Cairo can draw.
    const long long maxRows = std::max<long long>(1, (SheetLayout::kMaxSide - SheetLayout::kGap) / pitchY);
    if ((n + columns - 1) / columns > maxRows) columns = (n + maxRows - 1) / maxRows;
    const long long rows = (n + columns - 1) / columns;
    const long long width = columns * pitchX + SheetLayout::kGap;
    const long long height = rows * pitchY + SheetLayout::kGap;
    layout.columns = static_cast<int>(std::min<long long>(columns, INT32_MAX));
    layout.rows = static_cast<int>(std::min<long long>(rows, INT32_MAX));
    layout.width = static_cast<int>(std::min<long long>(width, INT32_MAX));
    layout.height = static_cast<int>(std::min<long long>(height, INT32_MAX));
    return layout;
}

bool WriteContactSheet(const Show& show, const DrawOptions& options, const std::string& path,
                       const ShowProgress& progress, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    int boxWidth = 0, boxHeight = 0;
    if (!MeasureShow(show, options, boxWidth, boxHeight, error)) return false;
    const SheetLayout sheet = LayoutSheet(show.entries.size(), boxWidth, boxHeight);
    if (sheet.width > SheetLayout::kMaxSide || sheet.height > SheetLayout::kMaxSide ||
        static_cast<long long>(sheet.width) * sheet.height > kMaxSheetPixels)
        return fail("a contact sheet of " + std::to_string(show.entries.size()) + " entries would be " +
                    std::to_string(sheet.width) + " x " + std::to_string(sheet.height) +
                    " pixels, too large for one picture; a GIF shows them all");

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
        pango_font_description_from_string(kLabelFont), FreeFont);
    pango_font_description_set_absolute_size(font.get(), kLabelPixels * PANGO_SCALE);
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
        const std::string text = entry.name + "\n" + TimeLabel(entry);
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
    if (!WriteUserFile(path, png.data(), png.size(), writeError)) return fail(writeError);
    return true;
}

}  // namespace panelcast
