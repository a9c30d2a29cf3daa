/*
 * Decodes UTF-8, wide character sets and the locale's code page into UTF-16, and encodes UTF-16 as
 * UTF-8. The three decoders share one pattern: walk the bytes, put U+FFFD where something does not
 * decode, count the bytes lost and hand over the count at the end if the caller gave a place for
 * it. The code-page decoder first picks its character set, from the environment variable or else
 * the locale, and turns to the strict UTF-8 decoder when that set is UTF-8 or iconv cannot open
 * it. The variable is read anew on each call, so no state is kept between calls.
 */
#include "converter/output/codepage.h"

#include <algorithm>
#include <cstdlib>

#include "converter/output/ascii.h"
#include "converter/output/little_endian.h"
#include "converter/platform/charset.h"

namespace panelcast {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate half; callers check this. Above 0xFFFF
// it becomes a pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits (0x3D) give 0xD83D and whose
// low ten bits (0x200) give 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// Opens the same conversion that AnsiToUtf16 uses, so a name accepted here is one that can be
// decoded there. UTF-8 needs no iconv, as it is decoded in this code.
bool IconvKnows(const std::string& charset) {
    return IsUtf8Name(charset) || platform::CharsetConverter::Open("UTF-16LE", charset).has_value();
}

// The value of PANELCAST_CODEPAGE; empty when it is unset.
std::string NamedCharset() {
    const char* named = std::getenv(kCodePageVariable);
    // A std::string must not be built from a null pointer, which is what getenv returns for an
    // unset variable.
    return named ? named : "";
}

// The name with '-' and '_' taken out, in lower case: "UTF-16LE" -> "utf16le".
std::string Squeezed(std::string_view name) {
    std::string squeezed;
    for (char c : name)
        if (c != '-' && c != '_') squeezed += AsciiLower(c);
    return squeezed;
}

bool IsHighHalf(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowHalf(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The order that the 0 bytes of a wide text without a byte-order mark show:
// text in the Latin range has its high bytes 0, which in little-endian come
// last in each unit, in big-endian first.
WideCharset::Order GuessedOrder(std::string_view bytes, unsigned unitBytes) {
    std::size_t zeroFirst = 0, zeroLast = 0;
    // Looks at 4096 bytes at most, rounded down to whole units (7 bytes of 16-bit text count as
    // 6), so that the read of a unit's last byte stays inside the text.
    const std::size_t end = std::min<std::size_t>(bytes.size(), 4096) / unitBytes * unitBytes;
    for (std::size_t at = 0; at < end; at += unitBytes) {
        zeroFirst += bytes[at] == '\0';
        zeroLast += bytes[at + unitBytes - 1] == '\0';
    }
    return zeroFirst > zeroLast ? WideCharset::Order::Big : WideCharset::Order::Little;
}

}  // namespace

bool IsUtf8Name(std::string_view name) {
    std::string lower;
    for (char c : name)
        if (c != '-' && c != '_') lower += AsciiLower(c);
    return lower == "utf8";
}

// Uses the same test as AnsiCharset, so it is true exactly when that function returns the
// variable's value.
bool CodePageIsNamed() {
    const std::string named = NamedCharset();
    return !named.empty() && IconvKnows(named);
}

std::optional<WideCharset> WideCharsetOf(std::string_view name) {
    using Order = WideCharset::Order;
    const std::string squeezed = Squeezed(name);
    // No stem begins another, so at most one matches. "utf16le" leaves "le"; a name with any other
    // rest, such as "utf16x", runs through the loop and is no wide set.
    for (const auto& [stem, unitBytes] :
         {std::pair{"utf16", 2u}, {"ucs2", 2u}, {"utf32", 4u}, {"ucs4", 4u}}) {
        const std::string_view s(stem);
        if (!squeezed.starts_with(s)) continue;
        const std::string_view rest = std::string_view(squeezed).substr(s.size());
        if (rest.empty()) return WideCharset{unitBytes, Order::Unmarked};
        if (rest == "le") return WideCharset{unitBytes, Order::Little};
        if (rest == "be") return WideCharset{unitBytes, Order::Big};
    }
    return std::nullopt;
}

std::u16string WideToUtf16(std::string_view bytes, WideCharset charset, std::size_t* invalidBytes) {
    const unsigned width = charset.unitBytes;
    // Needs a whole unit at that place. The bytes 3D D8 read as 0xD83D in little-endian; without
    // the step through unsigned char, a byte from 0x80 up could be sign-extended and spoil the
    // higher bits.
    auto unitAt = [&](std::size_t at, WideCharset::Order order) {
        char32_t value = 0;
        for (unsigned k = 0; k < width; ++k) {
            const unsigned shift = order == WideCharset::Order::Little ? 8 * k : 8 * (width - 1 - k);
            value |= static_cast<char32_t>(static_cast<unsigned char>(bytes[at + k])) << shift;
        }
        return value;
    };
    std::size_t at = 0;
    WideCharset::Order order = charset.order;
    if (order == WideCharset::Order::Unmarked) {
        order = GuessedOrder(bytes, width);
        // A mark outweighs the guess: FF FE at the start of 16-bit text gives 0xFEFF only when
        // read as little-endian, FE FF only as big-endian.
        for (const auto mark : {WideCharset::Order::Little, WideCharset::Order::Big})
            if (bytes.size() >= width && unitAt(0, mark) == 0xFEFF) {
                order = mark;
                break;
            }
    }
    // A byte-order mark is no character of the text, whichever order the
    // name gave: kept, it would take a cell of the first page.
    if (bytes.size() >= width && unitAt(0, order) == 0xFEFF) at = width;
    std::size_t invalid = 0;
    std::u16string out;
    out.reserve(bytes.size() / width);
    for (; at + width <= bytes.size(); at += width) {
        const char32_t unit = unitAt(at, order);
        if (width == 4) {
            if (unit > 0x10FFFF || IsHighHalf(unit) || IsLowHalf(unit)) {
                out.push_back(kReplacement);
                invalid += width;
            } else {
                AppendCodePoint(out, unit);
            }
            continue;
        }
        // Takes both halves at once; the extra step here and the loop's own step pass over the
        // pair. A high half with no low half after it is replaced alone, and the next unit is read
        // in its own right: D83D 0041 gives U+FFFD and "A", with 2 invalid bytes.
        if (IsHighHalf(unit) && at + 2 * width <= bytes.size() && IsLowHalf(unitAt(at + width, order))) {
            out.push_back(static_cast<char16_t>(unit));
            out.push_back(static_cast<char16_t>(unitAt(at + width, order)));
            at += width;
        } else if (IsHighHalf(unit) || IsLowHalf(unit)) {
            out.push_back(kReplacement);
            invalid += width;
        } else {
            out.push_back(static_cast<char16_t>(unit));
        }
    }
    // The loop stops when less than a unit is left. Five bytes of 16-bit text give two units, then
    // one U+FFFD and one invalid byte.
    if (at < bytes.size()) {
        out.push_back(kReplacement);
        invalid += bytes.size() - at;
    }
    if (invalidBytes) *invalidBytes = invalid;
    return out;
}

std::string CodePageVariableProblem() {
    const std::string named = NamedCharset();
    if (named.empty() || IconvKnows(named)) return {};
    return std::string(kCodePageVariable) + ": unknown character set \"" + named +
           "\" (iconv -l lists the known ones)";
}

std::string AnsiCharset() {
    if (const std::string named = NamedCharset(); !named.empty() && IconvKnows(named)) return named;
    const std::string charset = platform::LocaleCharset();
    // "ANSI_X3.4-1968" is the name glibc gives ASCII in the C locale. ASCII text reads the same as
    // UTF-8, so the change only matters for bytes from 0x80 up.
    if (charset.empty() || charset == "ANSI_X3.4-1968" || charset == "ASCII" || charset == "US-ASCII")
        return "UTF-8";
    return charset;
}

Utf8Char DecodeUtf8At(std::string_view bytes, std::size_t at) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const unsigned char lead = s[at];
    if (lead < 0x80) return {lead, 1, true};
    int need;
    char32_t cp;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first trail byte
    // C0 and C1 could only start overlong forms. They, stray trail bytes and leads above F4 end in
    // the last branch as one bad byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, cp = lead & 0x0F;
        // After E0, a trail byte below A0 would spell a code point under U+0800, which has a
        // shorter form; F0 with 90 is the same case for U+10000. F4 stops at 8F because the next
        // value is past U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 1, false};
    }
    std::size_t j = at + 1;
    for (int t = 0; t < need; ++t, ++j) {
        const unsigned char lo = t == 0 ? low : 0x80, hi = t == 0 ? high : 0xBF;
        // The byte that fails is not counted, so decoding resumes on it: E2 82 41 gives length 2
        // and then "A". The length is never 0, which keeps the callers' loops moving.
        if (j >= n || s[j] < lo || s[j] > hi) return {0, j - at, false};
        // Each trail byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (s[j] & 0x3F);
    }
    return {cp, j - at, true};
}

std::u16string Utf8ToUtf16(std::string_view bytes, std::size_t* invalidBytes) {
    std::size_t invalid = 0;
    std::u16string out;
    // Enough for any input, as no sequence gives more units than it has bytes; four bytes make two
    // units.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // One replacement for the longest valid beginning of a sequence.
        const Utf8Char c = DecodeUtf8At(bytes, i);
        if (c.valid) {
            AppendCodePoint(out, c.codePoint);
        } else {
            out.push_back(kReplacement);
            invalid += c.length;
        }
        i += c.length;
    }
    if (invalidBytes) *invalidBytes = invalid;
    return out;
}

std::u16string AnsiToUtf16(std::string_view bytes, std::size_t* invalidBytes) {
    const std::string charset = AnsiCharset();
    if (IsUtf8Name(charset)) return Utf8ToUtf16(bytes, invalidBytes);
    auto converter = platform::CharsetConverter::Open("UTF-16LE", charset);
    // The locale's name is not tried against iconv beforehand, so opening can still fail here.
    if (!converter) return Utf8ToUtf16(bytes, invalidBytes);
    std::size_t invalid = 0;

    std::u16string out;
    out.reserve(bytes.size());
    std::string_view in = bytes;
    char buffer[4096];
    while (!in.empty()) {
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        const auto stop = converter->Convert(in, to, toLeft);
        // Taken over before the stop reason is looked at, since the text ahead of a bad byte is
        // good and must be kept.
        for (char* p = buffer; p + 1 < to; p += 2) out.push_back(static_cast<char16_t>(Le16At(p)));
        if (stop == platform::CharsetConverter::Stop::Done) break;
        if (stop == platform::CharsetConverter::Stop::OutputFull) continue;
        // A byte the code page does not know, or a sequence cut off at the end.
        out.push_back(kReplacement);
        if (stop == platform::CharsetConverter::Stop::Incomplete) {
            invalid += in.size();
            break;
        }
        ++invalid;
        // Gives up a single byte and tries again from the next, so a good character right behind
        // it is still read.
        in.remove_prefix(1);
        converter->Reset();
    }
    if (invalidBytes) *invalidBytes = invalid;
    return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    // Three bytes per unit is the upper bound: a lone unit or U+FFFD takes at most three, a pair
    // four for its two units.
    out.reserve(units.size() * 3);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Reverses AppendCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC splits into 2, 2 and 0x2C, written as E2 82 AC. Surrogates have been replaced
            // by now, so none is encoded here.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace panelcast
