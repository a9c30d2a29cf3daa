#include "converter/output/text_pager.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "converter/output/ascii.h"
#include "converter/output/codepage.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"

namespace panelcast {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Units the UTF-8 form of a page cannot hold: halves of surrogate pairs
// without their other half. Each becomes U+FFFD in the page.
std::size_t UnpairedSurrogates(std::u16string_view units) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
            ++i;
        else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i]))
            ++count;
    }
    return count;
}

// What a text that did not decode cleanly is told; the pages are written
// all the same, with U+FFFD for what did not decode.
std::string UndecodedMessage(std::size_t count, TextEncoding kind) {
    const bool one = count == 1;
    const std::string counted = std::to_string(count) + (one ? " byte is" : " bytes are");
    if (kind == TextEncoding::Utf8)
        return counted +
               " not valid UTF-8 (the file starts with the UTF-8 byte-order mark);"
               " they show as U+FFFD";
    if (kind == TextEncoding::Ansi)
        return counted + " not valid " + AnsiCharset() + "; set " + kCodePageVariable +
               " to the file's character set, for example GBK";
    return std::to_string(count) + (one ? " 16-bit unit is half" : " 16-bit units are halves") +
           " of a surrogate pair without the other half; they show as U+FFFD";
}

// How much of a text is read at a time: a text ends at its first 0 byte, so
// a file of zeros (a sparse file of gigabytes) costs one piece.
constexpr std::size_t kTextReadPiece = 64 * 1024;

// Reads the text from offset on: up to its first 0 byte when stopAtZero (the
// 0 stays in), else all of it. Refuses a text longer than kTextByteLimit.
bool ReadText(InputFile& file, std::uint64_t offset, bool stopAtZero, std::string& bytes,
              std::string& error) {
    bytes.clear();
    std::string piece;
    for (;;) {
        bool more = false;
        if (file.Read(offset + bytes.size(), kTextReadPiece, piece, error, &more) != InputFault::None)
            return false;
        bytes += piece;
        const std::size_t zero = stopAtZero ? piece.find('\0') : std::string::npos;
        const std::size_t length =
            zero == std::string::npos ? bytes.size() : bytes.size() - piece.size() + zero;
        if (length > kTextByteLimit) {
            error = "holds more than " + std::to_string(kTextByteLimit) +
                    " bytes of text, more than a text may have; none of it is written";
            return false;
        }
        if (zero != std::string::npos || !more) return true;
    }
}

}  // namespace

TextPager::TextPager(std::string currentDir, Reporter& reporter, PackageWriter* writer)
    : currentDir(std::move(currentDir)),
      reporter(reporter),
      ownWriter(writer ? nullptr
                       : std::make_unique<OutputFolderWriter>(this->currentDir,
                                                              OutputFolderWriter::Opening::PerItem)),
      writer(writer ? *writer : *ownWriter) {}

TextEncoding TextPager::DetectTextEncoding(const std::string& path) {
    std::string head, why;
    if (ReadInput(path, 0, 3, head, why) != InputFault::None) return TextEncoding::Missing;
    return EncodingOfHead(head);
}

TextEncoding TextPager::EncodingOfHead(std::string_view bytes) {
    unsigned char head[3] = {0, 0, 0};
    for (std::size_t k = 0; k < 3 && k < bytes.size(); ++k) head[k] = static_cast<unsigned char>(bytes[k]);
    if (head[0] == 0xFF) return head[1] == 0xFE ? TextEncoding::Utf16Le : TextEncoding::Ansi;
    if (head[0] == 0xFE && head[1] == 0xFF) return TextEncoding::Utf16Be;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

std::size_t TextPager::NormalizeText(std::string& bytes, std::u16string& units, TextEncoding kind,
                                     std::size_t* invalidBytes) {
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
    units = kind == TextEncoding::Utf8 ? Utf8ToUtf16(bytes, invalidBytes) : AnsiToUtf16(bytes, invalidBytes);
    return units.size();
}

void TextPager::PageTextFile(const std::string& path) {
    // The file is opened once: a name swapped for a FIFO between two opens
    // must not block the second.
    InputFile file;
    std::string bytes, error;
    switch (file.Open(path, error)) {
        case InputFault::None: break;
        case InputFault::NotRegularFile: reporter.Report({path, error}); return;
        default: reporter.Report({path, kCantFindFile}); return;
    }
    if (file.Read(0, 3, bytes, error) != InputFault::None) {
        reporter.Report({path, error});
        return;
    }
    const TextEncoding kind = EncodingOfHead(bytes);
    const bool utf16 = kind == TextEncoding::Utf16Le || kind == TextEncoding::Utf16Be;
    const unsigned offset = utf16 ? 2 : kind == TextEncoding::Utf8 ? 3 : 0;
    if (!ReadText(file, offset, !utf16, bytes, error)) {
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
    PageUnits(path, units, undecoded ? UndecodedMessage(undecoded, kind) : std::string());
}

std::vector<TextPager::PageSpan> TextPager::PageSpans(std::u16string_view units, std::size_t limit) {
    std::vector<PageSpan> spans;
    const std::size_t n = units.size();
    int used = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < n && spans.size() <= limit; ++i) {
        used += 1;
        if (units[i] == u'\n') used += kLineCells - used % kLineCells;
        if (used >= kPageCells) {
            // A page never ends between the two halves of a surrogate pair:
            // the pair then opens the next page, its high half counted there.
            if (IsHighSurrogate(units[i]) && i + 1 < n && IsLowSurrogate(units[i + 1])) {
                spans.push_back({first, i - first});
                used = 1;
                first = i;
                continue;
            }
            spans.push_back({first, i + 1 - first});
            used -= kPageCells;
            first = i + 1;
        } else if (i == n - 1) {
            spans.push_back({first, n - first});
        }
    }
    return spans;
}

void TextPager::PageUnits(const std::string& path, std::u16string_view units, const std::string& warning) {
    const auto spans = PageSpans(units, kTextPageLimit);
    if (spans.size() > kTextPageLimit) {
        reporter.Report({path, "would make more than " + std::to_string(kTextPageLimit) +
                                   " pages, more than a text may have; none of it is written"});
        return;
    }
    // Only a text that is paged is worth a word on how it decoded.
    if (!warning.empty()) reporter.Report({path, warning, ProblemKind::Warning});
    unsigned page = 0;
    for (const auto& span : spans)
        WriteTextPage(path, Utf16ToUtf8(units.substr(span.first, span.count)), ++page);
}

bool TextPager::WriteTextPage(const std::string& path, std::string_view pageUtf8, unsigned page) {
    const std::string pageName = PageNameOf(path);
    const std::string pagePath = TextPagePath(currentDir, pageName, page);
    const std::string fileName = FileNameOf(pagePath);
    std::string error;
    // Each page is an item of its own: a page that fails is left out and the
    // later ones still come, with their numbers.
    writer.BeginItem(path, reporter);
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
