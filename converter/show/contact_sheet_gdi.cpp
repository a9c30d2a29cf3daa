// The contact sheet on Windows: the tiles laid out as on Linux
// (sheet_layout.cpp), the pictures copied in pixel for pixel, the frames and
// rules drawn into a DIB section, the labels drawn by GDI; WIC's PNG
// encoder writes it (show_files_wic.cpp).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "converter/show/show_files.h"
#include "converter/show/show_files_wic.h"

namespace panelcast {
namespace {

// Two calls: the first asks how many UTF-16 units the text needs, the second converts into a
// string of just that length. The size is passed explicitly, so no terminator is counted or
// written. Empty text returns early because MultiByteToWideChar treats a length of 0 as an error.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// A top-down 32-bit DIB section (B, G, R, unused) with a DC to draw text in.
class SheetBitmap {
public:
    // A failure throws nothing: it leaves pixels null, which Made reports, and the handles made so
    // far are released by the destructor.
    SheetBitmap(int width, int height) : width(width), height(height) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // The negative height puts the top row first in memory, so At and Row can multiply y by
        // the width without flipping it. Pixels of 32 bits also leave no padding between rows.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        if (dc) bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) return;
        pixels = static_cast<std::uint32_t*>(bits);
        oldBitmap = SelectObject(dc, bitmap);
    }
    ~SheetBitmap() {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first, then the bitmap and last the DC are released.
        if (oldBitmap) SelectObject(dc, oldBitmap);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    SheetBitmap(const SheetBitmap&) = delete;
    SheetBitmap& operator=(const SheetBitmap&) = delete;

    bool Made() const { return pixels != nullptr; }
    HDC Dc() const { return dc; }

    // The box is clipped to the bitmap, so callers may pass one that hangs over an edge: left -1
    // and w 3 fill columns 0 and 1. A box wholly outside draws nothing.
    void Fill(int left, int top, int w, int h, std::uint8_t gray) {
        const std::uint32_t colour = 0xFF000000u | gray << 16 | gray << 8 | gray;
        for (int y = std::max(top, 0); y < std::min(top + h, height); ++y)
            for (int x = std::max(left, 0); x < std::min(left + w, width); ++x) At(x, y) = colour;
    }
    // A one-pixel line round the box, just outside it.
    void Frame(int left, int top, int w, int h, std::uint8_t gray) {
        // The lines above and below are w + 2 long to take in the corners. A 4 x 3 box at (10, 10)
        // gets rows 9 and 13 from x 9 to 14, then columns 9 and 14 for y 10 to 12.
        Fill(left - 1, top - 1, w + 2, 1, gray);
        Fill(left - 1, top + h, w + 2, 1, gray);
        Fill(left - 1, top, 1, h, gray);
        Fill(left + w, top, 1, h, gray);
    }
    // No bounds check here: x and y must lie inside the bitmap, as the loops in Fill see to. The
    // cast makes the index a size_t product rather than an int one.
    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const std::uint8_t* Row(int y) const {
        return reinterpret_cast<const std::uint8_t*>(pixels + static_cast<std::size_t>(y) * width);
    }

private:
    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    std::uint32_t* pixels = nullptr;
};

// The sheet as a DIB section, its labels in the face of the sheet's font.
class GdiSheet final : public SheetCanvas {
public:
    // The font must leave the DC before it can be deleted. This body runs before the member bitmap
    // is destroyed, so the DC still exists here.
    ~GdiSheet() override {
        if (bitmap && oldFont) SelectObject(bitmap->Dc(), oldFont);
        if (font) DeleteObject(font);
    }

    // Must succeed before any other method is called, since they all use the bitmap made here. The
    // white fill comes before any text because the labels are drawn with a transparent background
    // and their smoothed edges blend with what lies beneath.
    bool Make(const SheetLayout& sheet) override {
        bitmap.emplace(sheet.width, sheet.height);
        if (!bitmap->Made()) return false;
        width = sheet.width;
        height = sheet.height;
        bitmap->Fill(0, 0, width, height, 0xFF);
        const std::wstring face = Wide(SheetLayout::kLabelFont);
        font = CreateFontW(-SheetLayout::kLabelPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           face.c_str());
        // Without a font the DC keeps the one it came with, and the labels are still drawn. The
        // metrics below are read after this selection, so the line height belongs to whichever
        // font is in use.
        oldFont = font ? SelectObject(bitmap->Dc(), font) : nullptr;
        SetTextColor(bitmap->Dc(), RGB(SheetLayout::kLabelGray, SheetLayout::kLabelGray, SheetLayout::kLabelGray));
        SetBkMode(bitmap->Dc(), TRANSPARENT);
        TEXTMETRICW metrics{};
        GetTextMetricsW(bitmap->Dc(), &metrics);
        // A failed metrics call leaves tmHeight at 0; the fallback then keeps the two label lines
        // from falling on top of each other.
        lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : SheetLayout::kLabelPixels + 3;
        return true;
    }
    void Box(int left, int top, int w, int h) override {
        bitmap->Frame(left, top, w, h, SheetLayout::kFrameGray);
        bitmap->Fill(left, top, w, h, SheetLayout::kBoxGray);
    }
    // GDI may queue drawing calls. The labels of earlier tiles have to reach the bitmap before the
    // caller writes to its memory directly, or the two could land out of order.
    void BeginPixels() override { GdiFlush(); }
    std::uint32_t* PixelRow(int y) override { return &bitmap->At(0, y); }
    void EndPixels() override {}
    // Each on a line of its own, cut in the middle when too long, as Pango's
    // ellipsis does.
    void Label(int left, int top, int w, const std::string& name, const std::string& time) override {
        const std::wstring lines[] = {Wide(name), Wide(time)};
        for (int line = 0; line < 2; ++line) {
            // Each line gets a strip of its own, one directly under the other: with a line height
            // of 15 and top 100, the name takes 100 to 115 and the time 115 to 130.
            RECT box{left, top + line * lineHeight, left + w, top + (line + 1) * lineHeight};
            std::wstring text = lines[line];
            // DT_NOPREFIX keeps an ampersand in a file name as a character; otherwise GDI would
            // drop it and underline the next one.
            DrawTextW(bitmap->Dc(), text.data(), static_cast<int>(text.size()), &box,
                      DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        }
    }
    void Rule(int x, int top, int h) override {
        // Fill writes straight to the pixels, past GDI, so text still queued is finished first.
        GdiFlush();
        bitmap->Fill(x, top, 1, h, SheetLayout::kRuleGray);
    }
    bool Write(const std::string& path, std::string& why) override {
        // The last labels may still be queued; without this flush they could be absent from the
        // PNG.
        GdiFlush();
        const SheetBitmap& pixels = *bitmap;
        const int w = width;
        return WritePngWithWic(
            path, width, height, PngPixels::Bgr,
            [&pixels, w](int y, std::uint8_t* row) {
                const std::uint8_t* source = pixels.Row(y);
                // Pixels are 4 bytes in the sheet and 3 in the PNG row. The first three lie in
                // memory as B, G, R, which matches PngPixels::Bgr, and the fourth is dropped.
                for (int x = 0; x < w; ++x) std::memcpy(row + 3 * x, source + 4 * x, 3);
            },
            &why);
    }

private:
    std::optional<SheetBitmap> bitmap;
    int width = 0, height = 0, lineHeight = 0;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
};

}  // namespace

bool WriteContactSheet(const Show& show, const DrawOptions& options, const std::string& path,
                       const ShowProgress& progress, std::string* error) {
    // The canvas lives for this one call, so its font, bitmap and DC are released however
    // DrawContactSheet returns.
    GdiSheet canvas;
    return DrawContactSheet(canvas, show, options, path, progress, error);
}

}  // namespace panelcast
