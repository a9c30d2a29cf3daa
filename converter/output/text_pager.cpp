#include "converter/output/text_pager.h"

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

TextPager::TextPager(std::string currentDir, Reporter& reporter, PackageWriter* writer)
    : currentDir(std::move(currentDir)),
      reporter(reporter),
      ownWriter(writer ? nullptr : std::make_unique<OutputFolderWriter>(
                                       this->currentDir, OutputFolderWriter::Opening::PerItem)),
      writer(writer ? *writer : *ownWriter) {}

TextEncoding TextPager::DetectTextEncoding(const std::string& path) {
    std::FILE* file = OpenForReading(path);
    if (!file) return TextEncoding::Missing;
    unsigned char head[3] = {0, 0, 0};
    (void)std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (head[0] == 0xFF) return head[1] == 0xFE ? TextEncoding::Utf16Le : TextEncoding::Ansi;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

std::size_t TextPager::NormalizeText(std::string& bytes, std::u16string& units,
                                     TextEncoding kind) {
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
    units = kind == TextEncoding::Utf8 ? Utf8ToUtf16(bytes) : AnsiToUtf16(bytes);
    return units.size();
}

std::string TextPager::PageNameOf(const std::string& path) {
    std::string name = FileNameOf(path);
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    return name;
}

void TextPager::PageTextFile(const std::string& path) {
    const TextEncoding kind = DetectTextEncoding(path);
    if (kind == TextEncoding::Missing) {
        reporter.Report({path, kCantFindFile});
        return;
    }
    std::string bytes, error;
    const long offset = kind == TextEncoding::Utf16Le ? 2 : kind == TextEncoding::Utf8 ? 3 : 0;
    if (!ReadFrom(path, offset, bytes, error)) {
        reporter.Report({path, error});
        return;
    }
    std::u16string units;
    if (kind == TextEncoding::Utf16Le) {
        // Little-endian units as they stand; a trailing odd byte is dropped.
        units.resize(bytes.size() / 2);
        for (std::size_t k = 0; k < units.size(); ++k)
            units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                             (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    } else {
        NormalizeText(bytes, units, kind);
    }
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
    const std::string fileName = FileNameOf(pagePath);
    std::string error;
    // Each page is an item of its own: a page that fails is left out and the
    // later ones still come, with their numbers.
    writer.BeginItem();
    if (!writer.WriteWholeFile(fileName, pageUtf8.data(), pageUtf8.size(), &error)) {
        reporter.Report({writer.OutputDir() + fileName, error});
        return false;
    }
    if (!writer.AppendIndexEntry(TextPageIndexLine(pageName, page), &error)) {
        // A page no line names would only confuse the device: it goes again.
        writer.DropItem();
        reporter.Report({writer.OutputDir() + kIndexFileName, error + "; " + fileName + " is removed again"});
        return false;
    }
    return true;
}

}  // namespace panelcast
