#pragma once
// Converting text between character sets with the system's converter, and
// the character set of the user's locale.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace panelcast::platform {

class CharsetConverter {
public:
    ~CharsetConverter();
    CharsetConverter(CharsetConverter&& other) noexcept;
    CharsetConverter& operator=(CharsetConverter&& other) noexcept;
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    // Empty when the system knows one of the two character sets not.
    static std::optional<CharsetConverter> Open(const std::string& to, const std::string& from);

    enum class Stop {
        Done,        // all of in is converted
        OutputFull,  // out has no room left; go on with more
        Invalid,     // in begins with a sequence the character set does not have
        Incomplete,  // in ends inside a sequence
    };
    // Converts from in into out (outLeft bytes from out on), moving in, out
    // and outLeft past what was converted.
    Stop Convert(std::string_view& in, char*& out, std::size_t& outLeft);
    // Back to the initial shift state, after an invalid sequence.
    void Reset();

private:
    explicit CharsetConverter(void* state) : state(state) {}
    void* state = nullptr;
};

// units composed to Unicode's NFC, so that a letter and its combining marks
// that have one precomposed character become that character. units must be
// whole characters: no U+0000 and no half of a surrogate pair alone. Empty
// when the system cannot compose them.
std::optional<std::u16string> ComposedNfc(std::u16string_view units);

// File names as the package's index writes them: in the system's local
// multi-byte code page, byte for byte. On Windows that is its ANSI code page
// (GetACP), and a name it cannot hold gives none; elsewhere the names are
// UTF-8 already, the local code page there, and stay as they are.
std::optional<std::string> NameInLocalCodePage(std::string_view utf8);
// The other way, for a name read from an index: a byte the code page does
// not define becomes U+FFFD.
std::string NameFromLocalCodePage(std::string_view bytes);
// The local code page as messages name it ("CP1252"); "UTF-8" elsewhere.
std::string LocalCodePageName();

// The character set of the user's locale (its LC_CTYPE) as the converter
// names it; empty when the locale does not say. The process's own locale is
// left as it is.
std::string LocaleCharset();

}  // namespace panelcast::platform
