#pragma once
// The show written out: DOB images and text pages as PNGs, the whole show as
// an animated GIF or as a contact sheet of every entry. Written with
// GdkPixbuf, giflib, Cairo and Pango on Linux, with the Windows Imaging
// Component and GDI on Windows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "converter/show/gray_picture.h"
#include "converter/show/show.h"

namespace panelcast {

// Writes picture as a gray PNG. On failure says why in *error, naming the
// file, and leaves no PNG behind.
bool WriteGrayPng(const GrayPicture& picture, const std::string& path, std::string* error);

inline constexpr int kMaxRenderScale = 32;

// Writes the DOB image at dobPath as a PNG, each pixel a scale x scale
// square of gray 255 - 17 * level, as the device shows it. On failure says
// why in *error (naming the file) and leaves no PNG behind.
bool RenderDobToPng(const std::string& dobPath, const std::string& pngPath, int scale, std::string* error);

// render FILE.txt: the page at txtPath drawn into a PNG.
bool RenderTextPageToPng(const std::string& txtPath, const std::string& pngPath, int cell,
                         std::string* error);

// Called after each entry is drawn: (entries done, entries in all).
using ShowProgress = std::function<void(std::size_t, std::size_t)>;

// The show as an animated GIF that loops: one frame per entry, each item
// centred on a canvas as large as the largest, for its display time.
bool WriteShowGif(const Show& show, const DrawOptions& options, const std::string& path,
                  const ShowProgress& progress, std::string* error);

// Where the tiles of a contact sheet go.
struct SheetLayout {
    int columns = 0, rows = 0;
    int boxWidth = 0, boxHeight = 0;    // the area a tile's picture is centred in
    int tileWidth = 0, tileHeight = 0;  // box and label together
    int width = 0, height = 0;          // the whole sheet
    static constexpr int kGap = 12;
    static constexpr int kLabelHeight = 32;
    static constexpr int kMinTileWidth = 112;
    static constexpr int kTargetWidth = 1600;

    // Cairo draws no picture wider or higher than this.
    static constexpr int kMaxSide = 32767;
    // The grays of the sheet, and the labels' font and its size in pixels.
    static constexpr std::uint8_t kBoxGray = 0xE4;  // around a picture smaller than its box
    static constexpr std::uint8_t kFrameGray = 0xC0;
    static constexpr std::uint8_t kLabelGray = 0x20;
    static constexpr std::uint8_t kRuleGray = 0x80;
    static constexpr const char* kLabelFont = "Noto Sans CJK SC";
    static constexpr int kLabelPixels = 11;

    int TileLeft(std::size_t index) const;
    int TileTop(std::size_t index) const;
    // Where a picture of width x height goes in tile index: centred in its box.
    int PictureLeft(std::size_t index, int width) const;
    int PictureTop(std::size_t index, int height) const;
    // Whether a sheet of this size can be drawn; if not, *error says why.
    bool Fits(std::size_t entries, std::string* error) const;
};
SheetLayout LayoutSheet(std::size_t count, int boxWidth, int boxHeight);

// The second line of a tile's label: "3000 ms", or the index's display
// time in quotes when it is not a number.
std::string TileTimeLabel(const ShowEntry& entry);

// Every entry as a tile in index order, its file name and display time
// under it, a thin rule between the items of the show; a PNG.
bool WriteContactSheet(const Show& show, const DrawOptions& options, const std::string& path,
                       const ShowProgress& progress, std::string* error);

// What a contact sheet is drawn on: Cairo and Pango on Linux
// (contact_sheet.cpp), a DIB section and GDI on Windows
// (contact_sheet_gdi.cpp).
class SheetCanvas {
public:
    virtual ~SheetCanvas() = default;
    // A white sheet of sheet's size; false when there is no memory for it.
    virtual bool Make(const SheetLayout& sheet) = 0;
    // A box of the box gray with a frame one pixel wide just outside it, so
    // that a white page shows its edge.
    virtual void Box(int left, int top, int width, int height) = 0;
    // Row y of the sheet's pixels, 0xFFRRGGBB each, set past the drawing
    // calls between BeginPixels and EndPixels.
    virtual void BeginPixels() = 0;
    virtual std::uint32_t* PixelRow(int y) = 0;
    virtual void EndPixels() = 0;
    // A tile's label: its name over its time, centred in width and cut in
    // the middle when too long.
    virtual void Label(int left, int top, int width, const std::string& name, const std::string& time) = 0;
    // A rule one pixel wide from top down, at x.
    virtual void Rule(int x, int top, int height) = 0;
    // The sheet as a PNG at path; false with the reason.
    virtual bool Write(const std::string& path, std::string& why) = 0;
};

// WriteContactSheet on canvas.
bool DrawContactSheet(SheetCanvas& canvas, const Show& show, const DrawOptions& options, const std::string& path,
                      const ShowProgress& progress, std::string* error);

}  // namespace panelcast
