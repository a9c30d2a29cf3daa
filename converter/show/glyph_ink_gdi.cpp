// Glyphs drawn by GDI into a 32-bit DIB section: white text on black with
// grayscale antialiasing, so any colour channel is the ink.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "converter/show/glyph_ink.h"

namespace panelcast {
namespace {

// The first of these that is installed draws the pages: Noto Sans CJK where
// it was installed (as on the Linux build), else the CJK faces Windows
// ships. GDI's font linking finds what a face lacks.
constexpr const wchar_t* kPageFaces[] = {L"Noto Sans CJK SC", L"Microsoft YaHei", L"SimSun"};

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(HDC dc, const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

// Looked up once: the fonts installed do not change under a running
// program often enough to look for every page.
const wchar_t* PageFace(HDC dc) {
    static const wchar_t* const face = [dc] {
        for (const wchar_t* candidate : kPageFaces)
            if (FaceInstalled(dc, candidate)) return candidate;
        return L"";
    }();
    return face;
}

}  // namespace

struct GlyphInk::Page {
    int width = 0, height = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    const std::uint8_t* pixels = nullptr;  // BGRX, top row first

    ~Page() {
        if (oldFont) SelectObject(dc, oldFont);
        if (font) DeleteObject(font);
        if (oldBitmap) SelectObject(dc, oldBitmap);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
};

GlyphInk::GlyphInk(int width, int height, double fontPixels) : page(new Page) {
    page->width = width;
    page->height = height;
    page->dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    if (page->dc) page->bitmap = CreateDIBSection(page->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A page is at most 704 x 320 pixels: failing here is running out of
    // memory, as a vector would.
    if (!page->bitmap || !bits) throw std::bad_alloc();
    page->pixels = static_cast<const std::uint8_t*>(bits);
    page->oldBitmap = SelectObject(page->dc, page->bitmap);

    // A negative height asks for the em, as Pango's absolute size does.
    page->font = CreateFontW(-static_cast<int>(std::lround(fontPixels)), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, PageFace(page->dc));
    if (page->font) page->oldFont = SelectObject(page->dc, page->font);
    SetTextColor(page->dc, RGB(255, 255, 255));
    SetBkMode(page->dc, TRANSPARENT);
    SetTextAlign(page->dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
}

GlyphInk::~GlyphInk() = default;

void GlyphInk::Draw(std::u16string_view character, int left, int top, int cell) {
    const auto* text = reinterpret_cast<const wchar_t*>(character.data());
    const int length = static_cast<int>(character.size());
    SIZE size{};
    GetTextExtentPoint32W(page->dc, text, length, &size);
    const RECT clip{left, top, left + cell, top + cell};
    ExtTextOutW(page->dc, left + (cell - size.cx) / 2, top + (cell - size.cy) / 2, ETO_CLIPPED, &clip, text,
                static_cast<UINT>(length), nullptr);
}

std::vector<std::uint8_t> GlyphInk::Coverage() {
    GdiFlush();
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(page->width) * page->height);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        const std::uint8_t* pixel = page->pixels + 4 * i;
        coverage[i] = std::max({pixel[0], pixel[1], pixel[2]});
    }
    return coverage;
}

}  // namespace panelcast
