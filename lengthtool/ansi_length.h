#pragma once
// The length of a text in bytes of the system's multi-byte ("ANSI") code page.
// The ANSI code page is the character set of the user's locale; in a plain
// ASCII locale (C, POSIX) it is UTF-8. TALLYBOX_CODEPAGE can name any
// character set iconv knows (GBK, CP1252, ...) to use instead. On Windows the
// ANSI code page is the system's (GetACP), and the variable names one as here.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallybox {

inline constexpr const char* kCodePageVariable = "TALLYBOX_CODEPAGE";

// The character set that stands for the ANSI code page, as iconv names it.
std::string AnsiCharset();

// The number of bytes `text` takes in `charset`. A character the character
// set cannot represent counts as its replacement '?' (one byte in every
// ASCII-based set), as a lossy code-page conversion would write it. Empty when
// iconv does not know `charset`.
std::optional<std::size_t> ByteLengthIn(std::wstring_view text, const std::string& charset);

// ByteLengthIn(text, AnsiCharset()).
std::optional<std::size_t> AnsiByteLength(std::wstring_view text);

// "The length of xml body is: N".
std::string LengthLine(std::size_t bytes);

// The line shown instead of a length when `charset` is unknown.
std::string UnknownCharsetLine(const std::string& charset);

}  // namespace tallybox
