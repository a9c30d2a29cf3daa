// The contact sheet on Windows: the tiles laid out as on Linux
// (sheet_layout.cpp), the pictures copied in pixel for pixel, the frames and
// rules drawn into a DIB section, the labels drawn by GDI; WIC's PNG
// encoder writes it (show_files_wic.cpp).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "converter/show/show_files.h"
#include "converter/show/show_files_wic.h"

namespace panelcast {
namespace {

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
    SheetBitmap(int width, int height) : width(width), height(height) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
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
        if (oldBitmap) SelectObject(dc, oldBitmap);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    SheetBitmap(const SheetBitmap&) = delete;
    SheetBitmap& operator=(const SheetBitmap&) = delete;

    bool Made() const { return pixels != nullptr; }
    HDC Dc() const { return dc; }

    void Fill(int left, int top, int w, int h, std::uint8_t gray) {
        const std::uint32_t colour = 0xFF000000u | gray << 16 | gray << 8 | gray;
        for (int y = std::max(top, 0); y < std::min(top + h, height); ++y)
            for (int x = std::max(left, 0); x < std::min(left + w, width); ++x) At(x, y) = colour;
    }
    // A one-pixel line round the box, just outside it.
    void Frame(int left, int top, int w, int h, std::uint8_t gray) {
        Fill(left - 1, top - 1, w + 2, 1, gray);
        Fill(left - 1, top + h, w + 2, 1, gray);
        Fill(left - 1, top, 1, h, gray);
        Fill(left + w, top, 1, h, gray);
    }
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

    SheetBitmap bitmap(sheet.width, sheet.height);
    if (!bitmap.Made()) return fail("not enough memory for the contact sheet");
    bitmap.Fill(0, 0, sheet.width, sheet.height, 0xFF);

    const std::wstring face = Wide(SheetLayout::kLabelFont);
    HFONT font = CreateFontW(-SheetLayout::kLabelPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             face.c_str());
    const HGDIOBJ oldFont = font ? SelectObject(bitmap.Dc(), font) : nullptr;
    SetTextColor(bitmap.Dc(), RGB(SheetLayout::kLabelGray, SheetLayout::kLabelGray, SheetLayout::kLabelGray));
    SetBkMode(bitmap.Dc(), TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(bitmap.Dc(), &metrics);
    const int lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : SheetLayout::kLabelPixels + 3;
    auto cleanUp = [&] {
        if (oldFont) SelectObject(bitmap.Dc(), oldFont);
        if (font) DeleteObject(font);
    };

    for (std::size_t i = 0; i < show.entries.size(); ++i) {
        const ShowEntry& entry = show.entries[i];
        GrayPicture picture;
        if (!DrawEntry(show, entry, options, picture, error)) {
            cleanUp();
            return false;
        }
        const int tileLeft = sheet.TileLeft(i), tileTop = sheet.TileTop(i);
        const int boxLeft = tileLeft + (sheet.tileWidth - boxWidth) / 2;
        // A frame just outside the box, so that a white page shows its edge.
        bitmap.Frame(boxLeft, tileTop, boxWidth, boxHeight, SheetLayout::kFrameGray);
        bitmap.Fill(boxLeft, tileTop, boxWidth, boxHeight, SheetLayout::kBoxGray);

        GdiFlush();
        const int left = sheet.PictureLeft(i, picture.width);
        const int top = sheet.PictureTop(i, picture.height);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t gray =
                    GrayOfLevel(picture.levels[static_cast<std::size_t>(y) * picture.width + x]);
                bitmap.At(left + x, top + y) = 0xFF000000u | gray << 16 | gray << 8 | gray;
            }

        // The name and the time, each on a line of its own, cut in the
        // middle when too long, as Pango's ellipsis does.
        const std::wstring lines[] = {Wide(entry.name), Wide(TileTimeLabel(entry))};
        for (int line = 0; line < 2; ++line) {
            RECT box{tileLeft, tileTop + boxHeight + 2 + line * lineHeight, tileLeft + sheet.tileWidth,
                     tileTop + boxHeight + 2 + (line + 1) * lineHeight};
            std::wstring text = lines[line];
            DrawTextW(bitmap.Dc(), text.data(), static_cast<int>(text.size()), &box,
                      DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        }

        // The rule goes in the gap after the previous tile: before the
        // item's first tile, or at the end of the row above when the item
        // starts a row.
        if (entry.startsItem && i > 0) {
            GdiFlush();
            const int x = sheet.TileLeft(i - 1) + sheet.tileWidth + SheetLayout::kGap / 2;
            bitmap.Fill(x, sheet.TileTop(i - 1), 1, sheet.tileHeight, SheetLayout::kRuleGray);
        }
        if (progress) progress(i + 1, show.entries.size());
    }
    GdiFlush();

    std::string why;
    const bool written = WritePngWithWic(
        path, sheet.width, sheet.height, PngPixels::Bgr,
        [&bitmap, &sheet](int y, std::uint8_t* row) {
            const std::uint8_t* source = bitmap.Row(y);
            for (int x = 0; x < sheet.width; ++x) std::memcpy(row + 3 * x, source + 4 * x, 3);
        },
        &why);
    cleanUp();
    return written || fail(why);
}

}  // namespace panelcast
