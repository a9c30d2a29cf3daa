#include "converter/output/text_units.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "converter/platform/charset.h"

namespace panelcast {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Units that are no whole character, or would end the system's input:
// U+0000 and a half of a surrogate pair without the other.
bool IsOutsideCharacters(std::u16string_view units, std::size_t at) {
    const char16_t u = units[at];
    if (u == 0) return true;
    if (IsHighSurrogate(u)) return at + 1 >= units.size() || !IsLowSurrogate(units[at + 1]);
    if (IsLowSurrogate(u)) return at == 0 || !IsHighSurrogate(units[at - 1]);
    return false;
}

// Characters that composing leaves as they are and that nothing before them
// can compose with: no decomposition, combining class 0, and never the
// second of a pair that composes. Before one of them composing may start
// afresh, and a piece made of them alone needs no composing. The list is
// short on purpose: every character in it is such a character (by the
// Unicode Character Database; the tests hold it against the system's
// composing), not every such character is in it. It holds the alphabets
// most texts are written in, which then need no composing at all, and the
// scripts whose texts run long without an ASCII space. Left out: combining
// marks, the Greek tonos forms and Arabic marks, the Thai and Lao vowel
// signs above and below, the Hangul vowels and final consonants, the
// Tibetan letters that decompose, and the dakuten U+3099 and U+309A.
struct UnitRange {
    char16_t first, last;
};
// clang-format off
constexpr UnitRange kSettled[] = {
    {0x0000, 0x02FF},  // ASCII, Latin-1, Latin Extended, IPA, spacing modifier letters
    {0x038E, 0x03A1}, {0x03A3, 0x03FF},  // Greek
    {0x0400, 0x0482}, {0x048A, 0x052F},  // Cyrillic
    {0x0531, 0x0556}, {0x0559, 0x058A},  // Armenian
    {0x05D0, 0x05EA},  // Hebrew letters
    {0x0620, 0x064A}, {0x0671, 0x06D5},  // Arabic letters
    {0x0E01, 0x0E30}, {0x0E32, 0x0E33}, {0x0E3F, 0x0E46}, {0x0E4F, 0x0E5B},  // Thai
    {0x0E81, 0x0EB0}, {0x0EB2, 0x0EB3}, {0x0EBD, 0x0EC6},  // Lao
    {0x0F00, 0x0F17},  // Tibetan signs and punctuation, the tsheg among them
    {0x1000, 0x102A},  // Myanmar letters
    {0x1100, 0x1112},  // Hangul leading consonants
    {0x1780, 0x17B3},  // Khmer letters
    {0x1E00, 0x1EFF},  // Latin Extended Additional (Vietnamese)
    {0x2010, 0x2027}, {0x2030, 0x205E},  // dashes, quotation marks, ellipsis, per mille
    {0x20A0, 0x20C0},  // currency signs
    {0x3000, 0x3029},  // CJK punctuation
    {0x3030, 0x3096},  // hiragana
    {0x309B, 0x30FF},  // katakana
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},  // CJK ideographs
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xFF01, 0xFF9D},  // fullwidth forms, halfwidth katakana
};
// clang-format on

// A piece ends before the first settled character once it holds
// kPieceUnits, and wherever it has reached kLongestPiece. The system's
// composing takes time that grows with the square of what it is given at
// once; these bounds keep that to a constant for every unit.
constexpr std::size_t kPieceUnits = 64;
constexpr std::size_t kLongestPiece = 512;

void AppendComposed(std::u16string& out, std::u16string_view run, bool settled) {
    if (run.empty()) return;
    if (settled) {
        out += run;
        return;
    }
    // Should the system refuse to compose the run, it goes in as it was.
    const std::optional<std::u16string> composed = platform::ComposedNfc(run);
    out += composed ? *composed : std::u16string(run);
}

bool IsKeptControl(char16_t u) { return u == u'\t' || u == u'\n' || u == u'\r'; }

// kSettled as one bit a unit, looked up at once.
constexpr std::array<std::uint64_t, 1024> kSettledBits = [] {
    std::array<std::uint64_t, 1024> bits{};
    for (const UnitRange& r : kSettled)
        for (unsigned u = r.first; u <= r.last; ++u) bits[u / 64] |= std::uint64_t{1} << (u % 64);
    return bits;
}();

}  // namespace

bool ComposingMayStartAt(char16_t unit) { return (kSettledBits[unit / 64] >> (unit % 64)) & 1; }

std::size_t LeaveOutControls(std::u16string& units) {
    const auto control =
        std::find_if(units.begin(), units.end(), [](char16_t u) { return u < 0x20 && !IsKeptControl(u); });
    if (control == units.end()) return 0;
    std::size_t end = units.size();
    while (end > 0 && units[end - 1] == 0) --end;
    std::size_t count = 0, kept = 0;
    for (std::size_t k = 0; k < end; ++k) {
        const char16_t u = units[k];
        if (u >= 0x20 || IsKeptControl(u)) {
            units[kept++] = u;
            continue;
        }
        ++count;
        if (u != 0x1B || k + 1 >= end || units[k + 1] != u'[') continue;
        // A control sequence: ESC [, parameter bytes 0x30-0x3F, intermediate
        // bytes 0x20-0x2F, one final byte 0x40-0x7E. Cut short, it goes up
        // to where it stops.
        std::size_t j = k + 2;
        while (j < end && units[j] >= 0x30 && units[j] <= 0x3F) ++j;
        while (j < end && units[j] >= 0x20 && units[j] <= 0x2F) ++j;
        if (j < end && units[j] >= 0x40 && units[j] <= 0x7E) ++j;
        k = j - 1;
    }
    units.resize(kept);
    return count;
}

std::u16string ComposedText(std::u16string_view units) {
    // Most texts hold nothing to compose: they are taken as they are.
    if (std::all_of(units.begin(), units.end(), [](char16_t u) { return u != 0 && ComposingMayStartAt(u); }))
        return std::u16string(units);
    std::u16string out;
    out.reserve(units.size());
    std::size_t start = 0;
    bool settled = true;  // whether units[start, k) are all settled
    for (std::size_t k = 0; k < units.size(); ++k) {
        if (IsOutsideCharacters(units, k)) {
            AppendComposed(out, units.substr(start, k - start), settled);
            out.push_back(units[k]);
            start = k + 1;
            settled = true;
            continue;
        }
        const char16_t u = units[k];
        const bool startsAfresh = ComposingMayStartAt(u);
        const std::size_t length = k - start;
        // A low surrogate here has its high half before it: the pair stays whole.
        if ((length >= kPieceUnits && startsAfresh) || (length >= kLongestPiece && !IsLowSurrogate(u))) {
            AppendComposed(out, units.substr(start, length), settled);
            start = k;
            settled = true;
        }
        settled = settled && startsAfresh;
    }
    AppendComposed(out, units.substr(start), settled);
    return out;
}

}  // namespace panelcast
