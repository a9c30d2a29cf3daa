#pragma once
// Conversions between the system's multi-byte ("ANSI") code page, UTF-8 and
// UTF-16. The ANSI code page is the character set of the user's locale; in a
// plain ASCII locale (C, POSIX) it is UTF-8. PANELCAST_CODEPAGE can name any
// character set iconv knows (GBK, CP1252, ...) to use instead.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace panelcast {

inline constexpr const char* kCodePageVariable = "PANELCAST_CODEPAGE";

// The character set that stands for the ANSI code page, as iconv names it.
// A PANELCAST_CODEPAGE that iconv does not know is passed over.
std::string AnsiCharset();

// One character of strict UTF-8 at bytes[at] (at < bytes.size()): no
// overlong forms, no surrogates, nothing above U+10FFFF. A malformed sequence
// is not valid and its length is that of its longest valid beginning (at least
// one byte), where decoding goes on.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};
Utf8Char DecodeUtf8At(std::string_view bytes, std::size_t at);

// Whether name is UTF-8 in any of its spellings (utf8, UTF-8, Utf_8).
bool IsUtf8Name(std::string_view name);

// Whether PANELCAST_CODEPAGE names a character set that is used: set, not
// empty, and known to iconv.
bool CodePageIsNamed();

// A character set of 16- or 32-bit units (UTF-16LE, UTF-32, UCS-2BE, ...).
// Its texts are full of 0 bytes, so they are read whole and decoded here,
// not through the byte-wise code-page path.
struct WideCharset {
    enum class Order { Little, Big, Unmarked };
    unsigned unitBytes = 2;  // 2 or 4
    Order order = Order::Unmarked;
};
// The wide character set name stands for (case and '-' or '_' aside); none
// for any other name.
std::optional<WideCharset> WideCharsetOf(std::string_view name);
// Decodes bytes of a wide character set. A byte-order mark at the start is
// dropped. An Unmarked one takes its order from that mark or, without one,
// from where the text's 0 bytes lie, little-endian when that says nothing. What is
// no character (a half of a surrogate pair alone, a 32-bit value that is no
// code point, a unit cut off at the end) becomes U+FFFD; invalidBytes, when
// given, is set to the number of bytes that did not decode.
std::u16string WideToUtf16(std::string_view bytes, WideCharset charset, std::size_t* invalidBytes = nullptr);

// What is wrong with PANELCAST_CODEPAGE, in a sentence naming its value;
// empty when it is unset, empty, or names a character set iconv knows.
std::string CodePageVariableProblem();

// Each malformed sequence becomes one U+FFFD. invalidBytes, when given, is
// set to the number of bytes that were not valid in the character set.
std::u16string Utf8ToUtf16(std::string_view bytes, std::size_t* invalidBytes = nullptr);
std::u16string AnsiToUtf16(std::string_view bytes, std::size_t* invalidBytes = nullptr);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace panelcast
