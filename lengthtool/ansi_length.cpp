/*
 * Measures text through the platform's ByteLengthIn and words the outcome as one line.
 */
#include "lengthtool/ansi_length.h"

namespace tallybox {

std::optional<std::size_t> AnsiByteLength(std::wstring_view text)
{
    // The charset is looked up anew on each call, never cached.
    return ByteLengthIn(text, AnsiCharset());
}

std::string LengthLine(std::size_t bytes)
{
    return "The length of xml body is: " + std::to_string(bytes);
}

std::string UnknownCharsetLine(const std::string& charset)
{
    return std::string(kCodePageVariable) + ": unknown charset \"" + charset + "\"";
}

}  // namespace tallybox
