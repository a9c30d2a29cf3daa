/*
 * Reads a text page from a file and draws UTF-16 units on a grid of square cells. ReadTextPage
 * accepts only valid UTF-8 that fits on a page, while DrawTextPage takes any units and stops at
 * the last cell. Drawing first collects all glyphs in one GlyphInk of the page's size, then turns
 * its coverage into the page's levels.
 */
#include "converter/show/text_page_drawing.h"

#include <cstdint>
#include <vector>

#include "converter/output/codepage.h"
#include "converter/output/input_file.h"
#include "converter/output/text_pager.h"
#include "converter/show/glyph_ink.h"

namespace panelcast {
namespace {

// A page of 55 units never needs more than 165 bytes of UTF-8.
constexpr std::size_t kPageReadLimit = 64 * 1024;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// The surrogate tests concern unpaired ones; DrawTextPage does not ask this about a pair.
bool ShowsNothing(char16_t u) {
    return u <= 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || IsHighSurrogate(u) || IsLowSurrogate(u);
}

}  // namespace

bool ReadTextPage(const std::string& path, std::u16string& units, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string bytes, why;
    bool more = false;
    if (ReadInput(path, 0, kPageReadLimit, bytes, &why, &more) != InputFault::None) return fail(why);
    if (more) return fail("is far more than a page of " + std::to_string(kPageCells) + " units");
    units = Utf8ToUtf16(bytes);
    // The decoder turns each malformed sequence into U+FFFD, so only valid
    // UTF-8 comes back to the same bytes.
    if (Utf16ToUtf8(units) != bytes) return fail("is not valid UTF-8");
    if (units.size() > static_cast<std::size_t>(kPageCells))
        return fail("holds " + std::to_string(units.size()) + " UTF-16 units; a page holds at most " +
                    std::to_string(kPageCells));
    return true;
}

GrayPicture DrawTextPage(std::u16string_view units, int cell) {
    GrayPicture page(kLineCells * cell, kPageLines * cell);
    // A little below the cell, so that a full-width glyph keeps clear of its
    // neighbours.
    GlyphInk ink(page.width, page.height, cell * 7.0 / 8.0);
    int used = 0;
    for (std::size_t i = 0; i < units.size() && used < kPageCells; ++i) {
        if (units[i] == u'\n') {
            used += 1;
            // After "ab" the feed makes used 3, and 11 - 3 = 8 more reach 11, the next line. A
            // feed in cell 10 makes it 11, and a full 11 more skip to 22.
            used += kLineCells - used % kLineCells;
            continue;
        }
        std::size_t length = 1;
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) length = 2;
        const int at = used;
        used += static_cast<int>(length);
        const bool blank = length == 1 && ShowsNothing(units[i]);
        const std::u16string_view character = units.substr(i, length);
        i += length - 1;
        if (!blank) ink.Draw(character, at % kLineCells * cell, at / kLineCells * cell, cell);
    }
    const std::vector<std::uint8_t> coverage = ink.Coverage();
    // Scales 0 .. 255 to 0 .. 15, rounded to the nearest: 127 gives 7, 128 gives 8 and 255 gives
    // 15.
    for (std::size_t k = 0; k < coverage.size(); ++k)
        page.levels[k] = static_cast<std::uint8_t>((coverage[k] * 15u + 127) / 255);
    return page;
}

}  // namespace panelcast
