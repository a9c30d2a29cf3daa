#include "converter/platform/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <mutex>
#include <utility>

namespace panelcast::platform {

CharsetConverter::~CharsetConverter() {
    if (state) iconv_close(static_cast<iconv_t>(state));
}

CharsetConverter::CharsetConverter(CharsetConverter&& other) noexcept
    : state(std::exchange(other.state, nullptr)) {}

CharsetConverter& CharsetConverter::operator=(CharsetConverter&& other) noexcept {
    if (this != &other) {
        if (state) iconv_close(static_cast<iconv_t>(state));
        state = std::exchange(other.state, nullptr);
    }
    return *this;
}

std::optional<CharsetConverter> CharsetConverter::Open(const std::string& to, const std::string& from) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    return CharsetConverter(cd);
}

CharsetConverter::Stop CharsetConverter::Convert(std::string_view& in, char*& out, std::size_t& outLeft) {
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    const std::size_t r = iconv(static_cast<iconv_t>(state), &from, &fromLeft, &out, &outLeft);
    const int err = errno;
    in = std::string_view(from, fromLeft);
    if (r != static_cast<std::size_t>(-1)) return Stop::Done;
    if (err == E2BIG) return Stop::OutputFull;
    if (err == EINVAL) return Stop::Incomplete;
    return Stop::Invalid;
}

void CharsetConverter::Reset() { iconv(static_cast<iconv_t>(state), nullptr, nullptr, nullptr, nullptr); }

std::string LocaleCharset() {
    // Ask the user's locale without touching the process's global locale.
    // The C library shares loaded locale data between locale objects under
    // locks of its own, which ThreadSanitizer cannot see; pages converted on
    // several threads take this lock so that it can.
    static std::mutex localeLock;  // guards the creating and freeing of locale objects
    std::lock_guard hold(localeLock);
    std::string charset;
    if (locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        charset = nl_langinfo_l(CODESET, user);
        freelocale(user);
    }
    return charset;
}

std::optional<std::string> NameInLocalCodePage(std::string_view utf8) { return std::string(utf8); }

std::string NameFromLocalCodePage(std::string_view bytes) { return std::string(bytes); }

std::string LocalCodePageName() { return "UTF-8"; }

}  // namespace panelcast::platform
