// Where the tiles of a contact sheet go and what their labels say, on every
// system.
#include <algorithm>
#include <cstdint>
#include <string>

#include "converter/show/gray_picture.h"
#include "converter/show/show_files.h"

namespace panelcast {
namespace {

// Beyond this the sheet would take more memory than a preview is worth.
constexpr long long kMaxSheetPixels = 100'000'000;

}  // namespace

// A time made only of digits is shown as a duration, 500 as 500 ms; anything else is quoted as it
// stands. The test for empty is needed because all_of holds for no characters, which would give a
// bare unit.
std::string TileTimeLabel(const ShowEntry& entry) {
    const bool number = !entry.time.empty() && std::all_of(entry.time.begin(), entry.time.end(),
                                                           [](char c) { return c >= '0' && c <= '9'; });
    return number ? entry.time + " ms" : "\"" + entry.time + "\"";
}

// Tiles fill a row from left to right before the next begins. With 4 columns, index 5 is column 1
// of row 1, so it lies one tile and one gap further in than column 0.
int SheetLayout::TileLeft(std::size_t index) const {
    return kGap + static_cast<int>(index % static_cast<std::size_t>(columns)) * (tileWidth + kGap);
}

int SheetLayout::TileTop(std::size_t index) const {
    return kGap + static_cast<int>(index / static_cast<std::size_t>(columns)) * (tileHeight + kGap);
}

int SheetLayout::PictureLeft(std::size_t index, int width) const {
    return TileLeft(index) + (tileWidth - width) / 2;
}

// Centred on the height of the box, not of the tile, because the tile also holds the labels below
// the picture.
int SheetLayout::PictureTop(std::size_t index, int height) const {
    return TileTop(index) + (boxHeight - height) / 2;
}

// Sums are done in 64 bits because a long show can exceed an int. The result may still be too
// large to draw: Fits decides that, and has to be asked before a canvas is made.
SheetLayout LayoutSheet(std::size_t count, int boxWidth, int boxHeight) {
    SheetLayout layout;
    layout.boxWidth = boxWidth;
    layout.boxHeight = boxHeight;
    layout.tileWidth = std::max(boxWidth, SheetLayout::kMinTileWidth);
    layout.tileHeight = boxHeight + SheetLayout::kLabelHeight;
    const long long pitchX = layout.tileWidth + SheetLayout::kGap;
    const long long pitchY = layout.tileHeight + SheetLayout::kGap;
    // An empty show is laid out as one tile, so neither the clamp nor the divisions below meet a
    // zero.
    const long long n = static_cast<long long>(std::max<std::size_t>(count, 1));
    // As many columns as the target width holds, but at least one and no more than there are
    // tiles.
    long long columns = std::clamp<long long>(SheetLayout::kTargetWidth / pitchX, 1, n);
    // A long show grows wider rather than past the height Cairo can draw.
    const long long maxRows = std::max<long long>(1, (SheetLayout::kMaxSide - SheetLayout::kGap) / pitchY);
    // Both divisions round up. With 100 tiles in 4 columns and room for 20 rows, the 25 rows
    // needed are too many, so the columns become 5 and the rows 20.
    if ((n + columns - 1) / columns > maxRows) columns = (n + maxRows - 1) / maxRows;
    const long long rows = (n + columns - 1) / columns;
    const long long width = columns * pitchX + SheetLayout::kGap;
    const long long height = rows * pitchY + SheetLayout::kGap;
    layout.columns = static_cast<int>(std::min<long long>(columns, INT32_MAX));
    layout.rows = static_cast<int>(std::min<long long>(rows, INT32_MAX));
    // Held at the largest int rather than wrapped: a wrapped size could turn up small or negative
    // and pass the test in Fits.
    layout.width = static_cast<int>(std::min<long long>(width, INT32_MAX));
    layout.height = static_cast<int>(std::min<long long>(height, INT32_MAX));
    return layout;
}

bool SheetLayout::Fits(std::size_t entries, std::string* error) const {
    // The sides are checked first, then the area, since two permitted sides can still multiply to
    // too many pixels. The product is taken in 64 bits.
    if (width <= kMaxSide && height <= kMaxSide && static_cast<long long>(width) * height <= kMaxSheetPixels)
        return true;
    if (error)
        *error = "a contact sheet of " + std::to_string(entries) + " entries would be " +
                 std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, too large for one picture; a GIF shows them all";
    return false;
}

// Measures the whole show first, so a sheet that is too large is refused before the canvas
// allocates anything. Errors from measuring or drawing an entry are passed on as they are; fail
// puts the output path before the others.
bool DrawContactSheet(SheetCanvas& canvas, const Show& show, const DrawOptions& options, const std::string& path,
                      const ShowProgress& progress, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    int boxWidth = 0, boxHeight = 0;
    if (!MeasureShow(show, options, boxWidth, boxHeight, error)) return false;
    const SheetLayout sheet = LayoutSheet(show.entries.size(), boxWidth, boxHeight);
    if (std::string why; !sheet.Fits(show.entries.size(), &why)) return fail(why);
    if (!canvas.Make(sheet)) return fail("not enough memory for the contact sheet");

    for (std::size_t i = 0; i < show.entries.size(); ++i) {
        const ShowEntry& entry = show.entries[i];
        // One picture is held at a time; only the sheet itself is in memory whole.
        GrayPicture picture;
        if (!DrawEntry(show, entry, options, picture, error)) return false;
        const int tileLeft = sheet.TileLeft(i), tileTop = sheet.TileTop(i);
        // The tile can be wider than the box, as it has a minimum width for the labels, so the box
        // is centred in it.
        canvas.Box(tileLeft + (sheet.tileWidth - boxWidth) / 2, tileTop, boxWidth, boxHeight);

        // The picture goes in pixel for pixel.
        const int left = sheet.PictureLeft(i, picture.width);
        const int top = sheet.PictureTop(i, picture.height);
        // Direct writes to the canvas stay between BeginPixels and EndPixels, which let it bring
        // its own drawing and the pixel memory into step.
        canvas.BeginPixels();
        for (int y = 0; y < picture.height; ++y) {
            std::uint32_t* row = canvas.PixelRow(top + y) + left;
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t gray =
                    GrayOfLevel(picture.levels[static_cast<std::size_t>(y) * picture.width + x]);
                // Level 3 has gray 204, or 0xCC, and is stored as 0xFFCCCCCC: top byte full, the
                // three colours alike.
                row[x] = 0xFF000000u | gray << 16 | gray << 8 | gray;
            }
        }
        canvas.EndPixels();
        // The label starts 2 pixels under the box, clear of the one-pixel frame, and may use the
        // full width of the tile.
        canvas.Label(tileLeft, tileTop + boxHeight + 2, sheet.tileWidth, entry.name, TileTimeLabel(entry));

        // The rule goes in the gap after the previous tile: before the
        // item's first tile, or at the end of the row above when the item
        // starts a row.
        if (entry.startsItem && i > 0)
            canvas.Rule(sheet.TileLeft(i - 1) + sheet.tileWidth + SheetLayout::kGap / 2, sheet.TileTop(i - 1),
                        sheet.tileHeight);
        if (progress) progress(i + 1, show.entries.size());
    }
    std::string why;
    // The canvas gives only the reason; fail adds the path and returns false.
    return canvas.Write(path, why) || fail(why);
}

}  // namespace panelcast
