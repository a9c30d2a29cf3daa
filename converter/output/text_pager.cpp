#include "converter/output/text_pager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/stat.h>

#include "converter/output/codepage.h"
#include "converter/output/package.h"

namespace panelcast {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Units the UTF-8 form of a page cannot hold: halves of surrogate pairs
// without their other half. Each becomes U+FFFD in the page.
std::size_t UnpairedSurrogates(std::u16string_view units) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) ++i;
        else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) ++count;
    }
    return count;
}

// What a text that did not decode cleanly is told; the pages are written
// all the same, with U+FFFD for what did not decode.
std::string UndecodedMessage(std::size_t count, TextEncoding kind) {
    const bool one = count == 1;
    const std::string counted = std::to_string(count) + (one ? " byte is" : " bytes are");
    if (kind == TextEncoding::Utf8)
        return counted + " not valid UTF-8 (the file starts with the UTF-8 byte-order mark);"
                         " they show as U+FFFD";
    if (kind == TextEncoding::Ansi)
        return counted + " not valid " + AnsiCharset() + "; set " + kCodePageVariable +
               " to the file's character set, for example GBK";
    return std::to_string(count) + (one ? " 16-bit unit is half" : " 16-bit units are halves") +
           " of a surrogate pair without the other half; they show as U+FFFD";
}

// Opens path for reading; a folder counts as a file that cannot be opened.
std::FILE* OpenForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

// Reads everything from offset on. False when the file cannot be read.
bool ReadFrom(const std::string& path, long offset, std::string& bytes, std::string& error) {
    std::FILE* file = OpenForReading(path);
    if (!file) {
        error = std::string("cannot open the file: ") + std::strerror(errno);
        return false;
    }
    bytes.clear();
    bool ok = std::fseek(file, offset, SEEK_SET) == 0;
    char chunk[65536];
    while (ok) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.append(chunk, got);
        if (got < sizeof chunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    if (!ok) error = std::string("cannot read the file: ") + std::strerror(errno);
    std::fclose(file);
    return ok;
}

}  // namespace

TextPager::TextPager(std::string currentDir, Reporter& reporter)
    : currentDir(std::move(currentDir)), reporter(reporter) {}

TextEncoding TextPager::DetectTextEncoding(const std::string& path) {
    std::FILE* file = OpenForReading(path);
    if (!file) return TextEncoding::Missing;
    unsigned char head[3] = {0, 0, 0};
    (void)std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (head[0] == 0xFF) return head[1] == 0xFE ? TextEncoding::Utf16Le : TextEncoding::Ansi;
    if (head[0] == 0xFE && head[1] == 0xFF) return TextEncoding::Utf16Be;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

std::size_t TextPager::NormalizeText(std::string& bytes, std::u16string& units,
                                     TextEncoding kind, std::size_t* invalidBytes) {
    const std::size_t length = std::min(bytes.size(), bytes.find('\0'));
    std::string out;
    out.reserve(length);
    std::size_t s = 0, i = 0;
    while (i < length) {
        if (bytes[i] == '\t') {
            out.append(bytes, s, i - s).append("    ");
            s = i += 1;
        } else if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n') {
            out.append(bytes, s, i - s).push_back('\n');
            s = i += 2;
        } else {
            ++i;
        }
    }
    out.append(bytes, s, length - s);
    bytes = std::move(out);
    units = kind == TextEncoding::Utf8 ? Utf8ToUtf16(bytes, invalidBytes)
                                       : AnsiToUtf16(bytes, invalidBytes);
    return units.size();
}

std::string TextPager::PageNameOf(const std::string& path) {
    std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot > 5) return name;
    if (dot == 0 && !EqualsNoCase(name, ".txt")) return name;
    name.resize(dot);
    return name;
}

void TextPager::PageTextFile(const std::string& path) {
    const TextEncoding kind = DetectTextEncoding(path);
    if (kind == TextEncoding::Missing) {
        reporter.Report({path, kCantFindFile});
        return;
    }
    std::string bytes, error;
    const bool utf16 = kind == TextEncoding::Utf16Le || kind == TextEncoding::Utf16Be;
    const long offset = utf16 ? 2 : kind == TextEncoding::Utf8 ? 3 : 0;
    if (!ReadFrom(path, offset, bytes, error)) {
        reporter.Report({path, error});
        return;
    }
    std::u16string units;
    std::size_t undecoded = 0;
    if (utf16) {
        // Units as they stand; a trailing odd byte is dropped.
        const std::size_t low = kind == TextEncoding::Utf16Le ? 0 : 1;
        units.resize(bytes.size() / 2);
        for (std::size_t k = 0; k < units.size(); ++k)
            units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k + low]) |
                                             (static_cast<unsigned char>(bytes[2 * k + 1 - low]) << 8));
        undecoded = UnpairedSurrogates(units);
    } else {
        NormalizeText(bytes, units, kind, &undecoded);
    }
    if (undecoded)
        reporter.Report({path, UndecodedMessage(undecoded, kind), ProblemKind::Warning});
    PageUnits(path, units);
}

void TextPager::PageUnits(const std::string& path, std::u16string_view units) {
    const std::size_t n = units.size();
    int used = 0;
    std::size_t first = 0;
    unsigned page = 0;
    for (std::size_t i = 0; i < n; ++i) {
        used += 1;
        if (units[i] == u'\n') used += kLineCells - used % kLineCells;
        if (used >= kPageCells) {
            // A page never ends between the two halves of a surrogate pair:
            // the pair then opens the next page, its high half counted there.
            if (IsHighSurrogate(units[i]) && i + 1 < n && IsLowSurrogate(units[i + 1])) {
                WriteTextPage(path, Utf16ToUtf8(units.substr(first, i - first)), ++page);
                used = 1;
                first = i;
                continue;
            }
            WriteTextPage(path, Utf16ToUtf8(units.substr(first, i + 1 - first)), ++page);
            used -= kPageCells;
            first = i + 1;
        } else if (i == n - 1) {
            WriteTextPage(path, Utf16ToUtf8(units.substr(first)), ++page);
        }
    }
}

bool TextPager::WriteTextPage(const std::string& path, std::string_view pageUtf8, unsigned page) {
    const std::string pageName = PageNameOf(path);
    const std::string pagePath = TextPagePath(currentDir, pageName, page);
    std::string error;
    if (!WriteWholeFile(pagePath, pageUtf8.data(), pageUtf8.size(), &error)) {
        reporter.Report({pagePath, error});
        return false;
    }
    const std::string indexPath = IndexPathOf(OutputDirOf(currentDir));
    if (!AppendIndexEntry(indexPath, TextPageIndexLine(pageName, page), &error)) {
        reporter.Report({indexPath, error});
        return false;
    }
    return true;
}

}  // namespace panelcast
