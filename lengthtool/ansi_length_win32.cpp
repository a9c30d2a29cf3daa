#include "lengthtool/ansi_length.h"
// The ANSI code page of Windows: the system's own (GetACP), converted with
// WideCharToMultiByte. TALLYBOX_CODEPAGE names it as on Linux (GBK, CP1252,
// ISO-8859-1, ...), which the table below turns into a code page number.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>

namespace tallybox {
namespace {

constexpr unsigned kUtf8 = 65001;

std::string Upper(std::string_view name)
{
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// The number after prefix in name ("CP1252" -> 1252), or 0.
unsigned NumberAfter(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) != prefix)
        return 0;
    const std::string_view digits = name.substr(prefix.size());
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

// The code page of an iconv character set name; 0 for one Windows lacks.
unsigned CodePageOf(const std::string& charset)
{
    struct Entry {
        const char* name;
        unsigned page;
    };
    static constexpr Entry kNames[] = {
        {"UTF-8", kUtf8},        {"UTF8", kUtf8},         {"ASCII", 20127},
        {"US-ASCII", 20127},     {"ANSI_X3.4-1968", 20127}, {"GBK", 936},
        {"GB2312", 936},         {"EUC-CN", 936},         {"GB18030", 54936},
        {"BIG5", 950},           {"BIG-5", 950},          {"SHIFT_JIS", 932},
        {"SHIFT-JIS", 932},      {"SJIS", 932},           {"EUC-JP", 20932},
        {"EUC-KR", 949},         {"UHC", 949},            {"ISO-2022-JP", 50220},
        {"KOI8-R", 20866},       {"KOI8-U", 21866},       {"TIS-620", 874},
    };
    const std::string name = Upper(charset);
    unsigned page = 0;
    for (const Entry& entry : kNames)
        if (name == entry.name)
            page = entry.page;
    if (page == 0)
        page = NumberAfter(name, "CP");
    if (page == 0)
        page = NumberAfter(name, "WINDOWS-");
    if (page == 0) {
        const unsigned part = NumberAfter(name, "ISO-8859-");
        if (part >= 1 && part <= 15)
            page = 28590 + part;
    }
    return page != 0 && IsValidCodePage(page) ? page : 0;
}

// The bytes units take in page; 0 when it has not all of them.
int Encoded(unsigned page, const wchar_t* units, int count, std::string* out)
{
    const int bytes = WideCharToMultiByte(page, 0, units, count, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0 || out == nullptr)
        return bytes;
    out->resize(static_cast<std::size_t>(bytes));
    return WideCharToMultiByte(page, 0, units, count, out->data(), bytes, nullptr, nullptr);
}

// Whether the character (one or two UTF-16 units) comes back from page as
// it went in: a code page without it writes a default or a look-alike.
bool Representable(unsigned page, const wchar_t* units, int count)
{
    std::string bytes;
    if (Encoded(page, units, count, &bytes) <= 0)
        return false;
    wchar_t back[8];
    const int length = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), back, 8);
    return length == count && std::equal(units, units + count, back);
}

}  // namespace

std::string AnsiCharset()
{
    if (const char* named = std::getenv(kCodePageVariable); named != nullptr && *named != '\0')
        return named;
    const unsigned page = GetACP();
    return page == kUtf8 ? "UTF-8" : "CP" + std::to_string(page);
}

std::optional<std::size_t> ByteLengthIn(std::wstring_view text, const std::string& charset)
{
    const unsigned page = CodePageOf(charset);
    if (page == 0)
        return std::nullopt;
    // Each character the code page lacks (and a lone surrogate, which is no
    // character) becomes '?'; the whole text is then converted at once, so
    // that a stateful code page counts its shifts only where they fall.
    std::wstring kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        int count = 1;
        if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]))
            count = 2;
        const bool lone = count == 1 && (IS_HIGH_SURROGATE(text[i]) || IS_LOW_SURROGATE(text[i]));
        if (!lone && Representable(page, text.data() + i, count))
            kept.append(text.data() + i, static_cast<std::size_t>(count));
        else
            kept.push_back(L'?');
        i += static_cast<std::size_t>(count);
    }
    if (kept.empty())
        return 0;
    const int bytes = Encoded(page, kept.data(), static_cast<int>(kept.size()), nullptr);
    if (bytes <= 0)
        return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

}  // namespace tallybox
