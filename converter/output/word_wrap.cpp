#include "converter/output/word_wrap.h"

#include "converter/output/codepage.h"
#include "converter/output/text_pager.h"

namespace panelcast {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A tab is one in a text read as UTF-16 with a byte-order mark, which keeps
// its tabs.
bool IsSpace(char16_t u) { return u == u' ' || u == u'\t'; }
bool IsHyphen(char16_t u) { return u == u'-' || u == u'\u2010'; }
bool IsInWord(char16_t u) { return !IsSpace(u) && u != u'\n'; }

// The pager's cell count, moved on unit by unit as TextPager::PageSpans
// moves it (a line feed pads its line; a surrogate pair that the page's end
// would split opens the next page), so that the wrapping sees the lines the
// pages will have.
class CellCursor {
public:
    int Column() const { return used % kLineCells; }
    void Put(char16_t unit, char16_t next) {
        used += 1;
        if (unit == u'\n') used += kLineCells - used % kLineCells;
        if (used >= kPageCells) used = IsHighSurrogate(unit) && IsLowSurrogate(next) ? 1 : used - kPageCells;
    }

private:
    int used = 0;  // cells of the current page
};

// The end of the piece of a word that starts at first: the next space or
// line feed, or just after a hyphen with word on both sides ("well-" of
// "well-known"; "-5" stays whole).
std::size_t PieceEnd(std::u16string_view units, std::size_t first) {
    std::size_t k = first;
    while (k < units.size() && IsInWord(units[k])) {
        const bool breaksAfter = IsHyphen(units[k]) && k > 0 && IsInWord(units[k - 1]) &&
                                 k + 1 < units.size() && IsInWord(units[k + 1]);
        ++k;
        if (breaksAfter) break;
    }
    return k;
}

}  // namespace

std::u16string WrappedAtWords(std::u16string_view units) {
    std::u16string out;
    out.reserve(units.size() + units.size() / 8);
    CellCursor cursor;
    auto put = [&](char16_t unit, char16_t next) {
        out.push_back(unit);
        cursor.Put(unit, next);
    };
    // Whether the current line began because the one before it was full or
    // broken, not after a line feed of the text: its spaces are dropped.
    bool wrappedLine = false;
    const std::size_t n = units.size();
    std::size_t i = 0;
    while (i < n) {
        const char16_t unit = units[i];
        if (unit == u'\n' || IsSpace(unit)) {
            if (IsSpace(unit) && wrappedLine) {
                ++i;
                continue;
            }
            put(unit, i + 1 < n ? units[i + 1] : 0);
            ++i;
            wrappedLine = unit != u'\n' && cursor.Column() == 0;
            continue;
        }
        const std::size_t end = PieceEnd(units, i);
        const std::size_t length = end - i;
        const std::size_t column = static_cast<std::size_t>(cursor.Column());
        constexpr std::size_t line = kLineCells;
        if (column > 0 && column + length > line && length <= line) {
            // A line feed in a line's last cell would leave the next line
            // empty as well; a space fills that cell instead.
            put(column + 1 < line ? u'\n' : u' ', units[i]);
        }
        for (; i < end; ++i) put(units[i], i + 1 < n ? units[i + 1] : 0);
        wrappedLine = cursor.Column() == 0;
    }
    return out;
}

}  // namespace panelcast
