#include "lengthtool/ansi_length.h"
// The ANSI code page of a POSIX system: the locale's character set, through iconv.

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace tallybox {
namespace {

// glibc's name for the wide-character form that std::wstring holds.
constexpr const char* kWideCharset = "WCHAR_T";
constexpr wchar_t kReplacement = L'?';

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

bool IsPlainAscii(const std::string& charset)
{
    return charset.empty() || charset == "ANSI_X3.4-1968" || charset == "ASCII" ||
           charset == "US-ASCII";
}

// The character set of the locale that the environment names (what
// setlocale(LC_ALL, "") would select), without touching the process's locale.
std::string LocaleCharset()
{
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return "";  // the environment names a locale that is not installed
    std::string charset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return charset;
}

// Converts [*in, *in + *inLeft) and adds the bytes written to `total`. Stops
// at the end of the input or at a character the output cannot take; returns
// false in the second case, with *in on that character.
bool Convert(iconv_t cd, char** in, std::size_t* inLeft, std::size_t& total)
{
    char buffer[4096];
    for (;;) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, in, inLeft, &out, &outLeft);
        total += sizeof buffer - outLeft;
        if (result != static_cast<std::size_t>(-1))
            return true;
        if (errno != E2BIG)
            return false;
    }
}

}  // namespace

std::string AnsiCharset()
{
    if (const char* named = std::getenv(kCodePageVariable); named != nullptr && *named != '\0')
        return named;
    std::string charset = LocaleCharset();
    return IsPlainAscii(charset) ? "UTF-8" : charset;
}

std::optional<std::size_t> ByteLengthIn(std::wstring_view text, const std::string& charset)
{
    const iconv_t opened = iconv_open(charset.c_str(), kWideCharset);
    if (opened == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    IconvHandle cd(opened);

    std::size_t total = 0;
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(wchar_t);
    while (inLeft > 0) {
        if (Convert(opened, &in, &inLeft, total))
            break;
        // EILSEQ: a character the set cannot represent (or no character at
        // all, such as a lone surrogate). It becomes the replacement, which is
        // converted too so that a stateful set gets its shift bytes.
        wchar_t replacement = kReplacement;
        char* replacementIn = reinterpret_cast<char*>(&replacement);
        std::size_t replacementLeft = sizeof replacement;
        if (!Convert(opened, &replacementIn, &replacementLeft, total))
            total += 1;
        in += sizeof(wchar_t);
        inLeft -= sizeof(wchar_t);
    }
    // A stateful set ends in its initial shift state.
    char buffer[64];
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(opened, nullptr, nullptr, &out, &outLeft);
    total += sizeof buffer - outLeft;
    return total;
}

}  // namespace tallybox
