#include "converter/platform/win32_util.h"  // first: it includes windows.h and tames its macros

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "converter/platform/charset.h"

namespace panelcast::platform {
namespace {

// The converter's state: the code page read from, or one of the Unicode
// forms the code-page functions do not take, which are read here.
enum : unsigned { kUtf16Le = 1200, kUtf16Be = 1201, kUtf32Le = 12000, kUtf32Be = 12001 };

struct State {
    unsigned from = 0;
    int longest = 1;  // bytes in the code page's longest character
};

std::string Canonical(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ') out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return out;
}

// iconv's names for the code pages people meet, as Windows numbers them.
unsigned CodePageOf(std::string_view name) {
    struct Entry {
        const char* name;
        unsigned page;
    };
    static constexpr std::array<Entry, 44> kPages{{
        {"UTF8", CP_UTF8},       {"UTF16LE", kUtf16Le}, {"UTF16BE", kUtf16Be}, {"UTF16", kUtf16Le},
        {"UCS2LE", kUtf16Le},    {"UCS2", kUtf16Le},    {"UCS2BE", kUtf16Be},  {"UCS4LE", kUtf32Le},
        {"UCS4BE", kUtf32Be},    {"UCS4", kUtf32Le},    {"UTF32LE", kUtf32Le}, {"UTF32BE", kUtf32Be},
        {"UTF32", kUtf32Le},     {"GBK", 936},          {"GB2312", 936},       {"CP936", 936},
        {"EUCCN", 936},          {"GB18030", 54936},    {"BIG5", 950},         {"CP950", 950},
        {"BIG5HKSCS", 951},      {"SHIFTJIS", 932},     {"SJIS", 932},         {"CP932", 932},
        {"EUCJP", 20932},        {"EUCKR", 949},        {"CP949", 949},        {"UHC", 949},
        {"KOI8R", 20866},        {"KOI8U", 21866},      {"ASCII", 20127},      {"USASCII", 20127},
        {"ANSIX3.41968", 20127}, {"CP437", 437},        {"CP850", 850},        {"CP866", 866},
        {"ISO88591", 28591},     {"LATIN1", 28591},     {"ISO88592", 28592},   {"ISO88595", 28595},
        {"ISO88597", 28597},     {"ISO88599", 28599},   {"ISO885915", 28605},  {"TIS620", 874},
    }};
    const std::string wanted = Canonical(name);
    for (const auto& entry : kPages)
        if (wanted == entry.name) return entry.page;
    // CP1250 ... CP1258 and WINDOWS-1250 ... WINDOWS-1258
    for (std::string_view prefix : {"CP", "WINDOWS"}) {
        if (wanted.size() == prefix.size() + 4 && wanted.compare(0, prefix.size(), prefix) == 0) {
            const std::string digits = wanted.substr(prefix.size());
            if (digits >= "1250" && digits <= "1258") return static_cast<unsigned>(std::stoi(digits));
        }
    }
    return 0;
}

// One character of in, by hand for the forms Windows does not convert.
// The UTF-16 units it gives; 0 with length 0 when in ends inside it, 0 with
// length 1 when it is no character.
int UnicodeCharacter(unsigned form, std::string_view in, wchar_t units[2], std::size_t& length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(in[i]));
    };
    if (form == kUtf16Le || form == kUtf16Be) {
        const auto unit = [&](std::size_t i) {
            return form == kUtf16Le ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
        };
        if (in.size() < 2) return length = 0, 0;
        const std::uint32_t first = unit(0);
        if (first < 0xD800 || first > 0xDFFF) return length = 2, units[0] = static_cast<wchar_t>(first), 1;
        if (first > 0xDBFF) return length = 2, 0;
        if (in.size() < 4) return length = 0, 0;
        const std::uint32_t second = unit(2);
        if (second < 0xDC00 || second > 0xDFFF) return length = 2, 0;
        units[0] = static_cast<wchar_t>(first), units[1] = static_cast<wchar_t>(second);
        return length = 4, 2;
    }
    if (in.size() < 4) return length = 0, 0;
    const std::uint32_t cp = form == kUtf32Le ? byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24
                                              : byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    length = 4;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp < 0x10000) return units[0] = static_cast<wchar_t>(cp), 1;
    units[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    return 2;
}

// How many bytes the character at the start of in takes: 0 when in ends
// inside it, -1 when no character starts there.
int CharacterLength(const State& from, std::string_view in) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byte(0);
    if (from.from == CP_UTF8) {
        if (lead < 0x80) return 1;
        const int need = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : -1;
        if (need < 0) return -1;
        for (std::size_t i = 1; i < static_cast<std::size_t>(need); ++i) {
            if (i >= in.size()) return 0;
            if ((byte(i) & 0xC0) != 0x80) return -1;
        }
        return need;
    }
    if (from.longest == 1) return 1;
    if (from.longest == 2) {
        if (!::IsDBCSLeadByteEx(from.from, lead)) return 1;
        return in.size() < 2 ? 0 : 2;
    }
    // GB18030 and the like: the shortest beginning that is one character.
    for (int n = 1; n <= from.longest; ++n) {
        if (static_cast<std::size_t>(n) > in.size()) return 0;
        wchar_t units[2];
        if (::MultiByteToWideChar(from.from, MB_ERR_INVALID_CHARS, in.data(), n, units, 2) > 0) return n;
    }
    return -1;
}

}  // namespace

CharsetConverter::~CharsetConverter() { delete static_cast<State*>(state); }

CharsetConverter::CharsetConverter(CharsetConverter&& other) noexcept
    : state(std::exchange(other.state, nullptr)) {}

CharsetConverter& CharsetConverter::operator=(CharsetConverter&& other) noexcept {
    if (this != &other) {
        delete static_cast<State*>(state);
        state = std::exchange(other.state, nullptr);
    }
    return *this;
}

std::optional<CharsetConverter> CharsetConverter::Open(const std::string& to, const std::string& from) {
    // What the program asks for is always UTF-16LE, the form Windows itself
    // converts into; other targets are not offered here.
    if (CodePageOf(to) != kUtf16Le) return std::nullopt;
    const unsigned page = CodePageOf(from);
    if (page == 0) return std::nullopt;
    auto* converted = new State{page, 4};
    if (page != kUtf16Le && page != kUtf16Be && page != kUtf32Le && page != kUtf32Be) {
        CPINFO info{};
        if (!::GetCPInfo(page, &info)) {
            delete converted;
            return std::nullopt;
        }
        converted->longest = page == CP_UTF8 ? 4 : page == 54936 ? 4 : static_cast<int>(info.MaxCharSize);
    }
    return CharsetConverter(converted);
}

CharsetConverter::Stop CharsetConverter::Convert(std::string_view& in, char*& out, std::size_t& outLeft) {
    const auto& from = *static_cast<const State*>(state);
    const bool unicode =
        from.from == kUtf16Le || from.from == kUtf16Be || from.from == kUtf32Le || from.from == kUtf32Be;
    while (!in.empty()) {
        wchar_t units[2];
        int count = 0;
        std::size_t length = 0;
        if (unicode) {
            count = UnicodeCharacter(from.from, in, units, length);
            if (length == 0) return Stop::Incomplete;
        } else {
            const int need = CharacterLength(from, in);
            if (need < 0) return Stop::Invalid;
            if (need == 0) return Stop::Incomplete;
            length = static_cast<std::size_t>(need);
            count = ::MultiByteToWideChar(from.from, MB_ERR_INVALID_CHARS, in.data(), need, units, 2);
            // Some tables map bytes they lack to a look-alike instead of failing:
            // ASCII's high bytes, and the holes of Windows' own single-byte
            // pages (874, 1250 to 1258: 0x81 in 1252), which become C1
            // controls, a character none of those pages has.
            if (from.from == 20127 && static_cast<unsigned char>(in[0]) >= 0x80) count = 0;
            const bool windowsPage = from.from == 874 || (from.from >= 1250 && from.from <= 1258);
            if (windowsPage && count == 1 && units[0] >= 0x80 && units[0] <= 0x9F) count = 0;
        }
        if (count == 0) return Stop::Invalid;
        const std::size_t bytes = static_cast<std::size_t>(count) * 2;
        if (outLeft < bytes) return Stop::OutputFull;
        for (int i = 0; i < count; ++i) {
            *out++ = static_cast<char>(units[i] & 0xFF);
            *out++ = static_cast<char>((units[i] >> 8) & 0xFF);
        }
        outLeft -= bytes;
        in.remove_prefix(length);
    }
    return Stop::Done;
}

// Every character is converted on its own, so no state is left between them.
void CharsetConverter::Reset() {}

std::string LocaleCharset() {
    // The ANSI code page Windows gives programs, as iconv would name it.
    const unsigned page = ::GetACP();
    if (page == CP_UTF8) return "UTF-8";
    if (page == 20127) return "ASCII";
    return "CP" + std::to_string(page);
}

std::optional<std::u16string> ComposedNfc(std::u16string_view units) {
    if (units.empty()) return std::u16string();
    const auto* in = reinterpret_cast<LPCWSTR>(units.data());
    const int length = static_cast<int>(units.size());
    // The first call estimates the room; a second one may ask for more.
    int room = NormalizeString(NormalizationC, in, length, nullptr, 0);
    for (int attempt = 0; attempt < 4 && room > 0; ++attempt) {
        std::u16string out(static_cast<std::size_t>(room), u'\0');
        const int written =
            NormalizeString(NormalizationC, in, length, reinterpret_cast<LPWSTR>(out.data()), room);
        if (written > 0) {
            out.resize(static_cast<std::size_t>(written));
            return out;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
        room = -written;
    }
    return std::nullopt;
}

std::optional<std::string> NameInLocalCodePage(std::string_view utf8) {
    const std::wstring wide = Widen(utf8);
    if (wide.empty()) return std::string();
    const UINT page = ::GetACP();
    if (page == CP_UTF8) return std::string(utf8);
    // No best fit: "é" must not become "e" in a code page without it, and a
    // character with no byte of its own refuses the name.
    BOOL usedDefault = FALSE;
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length, nullptr,
                          &usedDefault);
    if (usedDefault) return std::nullopt;
    return bytes;
}

std::string NameFromLocalCodePage(std::string_view bytes) {
    if (bytes.empty()) return {};
    const UINT page = ::GetACP();
    if (page == CP_UTF8) return std::string(bytes);
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(page, 0, bytes.data(), size, wide.data(), length);
    return Narrow(wide);
}

std::string LocalCodePageName() {
    const UINT page = ::GetACP();
    return page == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(page);
}

}  // namespace panelcast::platform
