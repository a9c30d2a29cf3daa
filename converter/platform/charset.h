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

// The character set of the user's locale (its LC_CTYPE) as the converter
// names it; empty when the locale does not say. The process's own locale is
// left as it is.
std::string LocaleCharset();

}  // namespace panelcast::platform
