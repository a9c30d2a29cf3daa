#include "converter/output/text_pager.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "converter/output/ascii.h"
#include "converter/output/codepage.h"
#include "converter/output/file_signature.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/output/text_units.h"
#include "converter/output/word_wrap.h"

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
    if (kind == TextEncoding::Ansi) {
        const std::string charset = AnsiCharset();
        // A character set the user chose is not second-guessed with another.
        if (CodePageIsNamed())
            return counted + " not valid " + charset + ": the file is not in " + charset + ", which " +
                   kCodePageVariable + " names; they show as U+FFFD";
        return counted + " not valid " + charset + "; set " + kCodePageVariable +
               " to the file's character set, for example GBK";
    }
    return std::to_string(count) + (one ? " 16-bit unit is half" : " 16-bit units are halves") +
           " of a surrogate pair without the other half; they show as U+FFFD";
}

// A text read in a code page other than UTF-8 whose bytes are all valid
// UTF-8, some of them beyond ASCII, was most likely saved as UTF-8 without
// a byte-order mark (as Notepad saves): it is read in the code page as the
// rule says, and told so, since "café" comes out "cafÃ©" without a word.
constexpr const char* kLooksLikeUtf8 =
    "looks like UTF-8 without a byte-order mark; set PANELCAST_CODEPAGE=UTF-8";

bool LooksLikeUtf8(std::string_view bytes) {
    bool beyondAscii = false;
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8Char c = DecodeUtf8At(bytes, at);
        if (!c.valid) return false;
        beyondAscii = true;
        at += c.length;
    }
    return beyondAscii;
}

// How much of a text is read at a time, and how far past a 0 byte the file
// is looked at: a text ends at a 0 byte that only more 0 bytes follow (the
// padding some editors and devices leave), so a file of zeros (a sparse file
// of gigabytes) costs two pieces.
constexpr std::size_t kTextReadPiece = 64 * 1024;
constexpr std::size_t kZeroWindow = 64 * 1024;

// The UTF-16 character set whose text head looks like: the text's 0 bytes
// (the high bytes of Latin characters) all on one side of its units. Empty
// when they are not.
std::string Utf16Shape(std::string_view head) {
    std::size_t even = 0, odd = 0;
    for (std::size_t k = 0; k < head.size(); ++k)
        if (head[k] == '\0') ++(k % 2 ? odd : even);
    if (odd >= 2 && odd > 4 * even) return "UTF-16LE";
    if (even >= 2 && even > 4 * odd) return "UTF-16BE";
    return {};
}

// Reads the text from offset on: all of it, or, when stopAtZero, up to its
// first 0 byte (which is left out), refusing the file when anything but more
// 0 bytes follows that within kZeroWindow. Refuses a text longer than
// kTextByteLimit. head is the file's start, for the words of a refusal.
bool ReadText(InputFile& file, std::uint64_t offset, bool stopAtZero, std::string_view head,
              std::string& bytes, std::string* error) {
    bytes.clear();
    std::string piece;
    for (;;) {
        bool more = false;
        if (file.Read(offset + bytes.size(), kTextReadPiece, piece, error, &more) != InputFault::None)
            return false;
        const std::size_t zero = stopAtZero ? piece.find('\0') : std::string::npos;
        bytes.append(piece, 0, zero);
        if (bytes.size() > kTextByteLimit) {
            if (error)
                *error = "holds more than " + std::to_string(kTextByteLimit) +
                         " bytes of text, more than a text may have; none of it is written";
            return false;
        }
        if (zero == std::string::npos) {
            if (more) continue;
            return true;
        }
        const std::uint64_t zeroAt = offset + bytes.size();
        std::string after;
        if (file.Read(zeroAt + 1, kZeroWindow, after, error) != InputFault::None) return false;
        if (after.find_first_not_of('\0') == std::string::npos) return true;
        if (!error) return false;
        *error = "is not a text: a 0 byte at byte " + std::to_string(zeroAt);
        if (const std::string utf16 = Utf16Shape(head); !utf16.empty())
            *error += "; if it is " + utf16.substr(0, 6) + " without a byte-order mark, set " +
                      kCodePageVariable + "=" + utf16;
        return false;
    }
}

// Tabs become four spaces and CR LF becomes LF, in one pass from left to
// right that never looks again at its own output: CR CR LF becomes CR LF.
// The text is bytes or 16-bit units.
template <class Text>
Text Normalized(const Text& text) {
    using Unit = typename Text::value_type;
    Text out;
    out.reserve(text.size());
    std::size_t s = 0, i = 0;
    const std::size_t length = text.size();
    while (i < length) {
        if (text[i] == Unit('\t')) {
            out.append(text, s, i - s).append(4, Unit(' '));
            s = i += 1;
        } else if (text[i] == Unit('\r') && i + 1 < length && text[i + 1] == Unit('\n')) {
            out.append(text, s, i - s).push_back(Unit('\n'));
            s = i += 2;
        } else {
            ++i;
        }
    }
    out.append(text, s, length - s);
    return out;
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
    std::string head;
    if (ReadInput(path, 0, 3, head, nullptr) != InputFault::None) return TextEncoding::Missing;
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
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    bytes = Normalized(bytes);
    units = kind == TextEncoding::Utf8 ? Utf8ToUtf16(bytes, invalidBytes) : AnsiToUtf16(bytes, invalidBytes);
    return units.size();
}

void TextPager::PageTextFile(const std::string& path, InputFile* opened, const std::string* givenPageName) {
    itemPageName = givenPageName ? *givenPageName : PageNameOf(path);
    // The file is opened once: a name swapped for a FIFO between two opens
    // must not block the second.
    InputFile own;
    InputFile& file = opened ? *opened : own;
    std::string head, error;
    switch (opened ? InputFault::None : file.Open(path, &error)) {
        case InputFault::None: break;
        case InputFault::NotRegularFile: reporter.Report({path, error}); return;
        default: reporter.Report({path, kCantFindFile}); return;
    }
    if (file.Read(0, kSignatureBytes, head, &error) != InputFault::None) {
        reporter.Report({path, error});
        return;
    }
    if (const std::string what = NonPictureKindOf(head, FileNameOf(path)); !what.empty()) {
        reporter.Report({path, NonPictureMessage(what)});
        return;
    }
    // No picture reader knew its bytes: a picture's name is no text's.
    if (const std::string misnamed = MisnamedPictureMessage(FileNameOf(path)); !misnamed.empty()) {
        reporter.Report({path, misnamed});
        return;
    }
    const std::string& pageName = itemPageName;
    // Refused before anything is read, with the name shown as messages show
    // file names (a line break in it as \n).
    if (const std::string first = FileNameOf(TextPagePath(currentDir, pageName, 1));
        !IsIndexableName(first)) {
        reporter.Report({writer.OutputDir() + first, std::string("cannot create the file: ") +
                                                         kUnindexableName + "; the text is not converted"});
        return;
    }
    if (std::string first = FileNameOf(TextPagePath(currentDir, pageName, 1)), why;
        !NameFitsCodePage(first, &why)) {
        reporter.Report(
            {writer.OutputDir() + first, "cannot create the file: " + why + "; the text is not converted"});
        return;
    }
    TextEncoding kind = EncodingOfHead(head);
    // A named character set of 16- or 32-bit units reads the whole file;
    // under UTF-32 the little-endian mark is not UTF-16's.
    const auto wide = WideCharsetOf(AnsiCharset());
    if (wide && wide->unitBytes == 4 && head.starts_with(std::string_view("\xFF\xFE\0\0", 4)))
        kind = TextEncoding::Ansi;
    const bool utf16 = kind == TextEncoding::Utf16Le || kind == TextEncoding::Utf16Be;
    const bool wideText = wide && kind == TextEncoding::Ansi;
    const unsigned offset = utf16 ? 2 : kind == TextEncoding::Utf8 ? 3 : 0;
    std::string bytes;
    if (!ReadText(file, offset, !utf16 && !wideText, head, bytes, &error)) {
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
    } else if (wideText) {
        units = Normalized(WideToUtf16(bytes, *wide, &undecoded));
    } else {
        NormalizeText(bytes, units, kind, &undecoded);
    }
    const bool utf8Unmarked = kind == TextEncoding::Ansi && !wideText && !IsUtf8Name(AnsiCharset()) &&
                              LooksLikeUtf8(bytes);
    // Controls would take cells of their own and show as nothing, or, as
    // the rest of a colour code, as "[32m".
    const std::size_t controls = LeaveOutControls(units);
    const std::string controlsLeftOut =
        std::to_string(controls) +
        (controls == 1 ? " control character is left out" : " control characters are left out");
    if (units.empty()) {
        reporter.Report({path, controls ? "holds no text: " + controlsLeftOut : "holds no text"});
        return;
    }
    std::vector<std::string> warnings;
    // Bytes of such a text that the code page lacks are counted in the same
    // line, which then names UTF-8 (GBK may be the code page in use).
    if (utf8Unmarked)
        warnings.push_back(undecoded ? std::to_string(undecoded) +
                                           (undecoded == 1 ? " byte is not valid " + AnsiCharset() + " and shows"
                                                           : " bytes are not valid " + AnsiCharset() + " and show") +
                                           " as U+FFFD; it " + kLooksLikeUtf8
                                     : std::string(kLooksLikeUtf8));
    else if (undecoded)
        warnings.push_back(UndecodedMessage(undecoded, kind));
    if (controls) warnings.push_back(controlsLeftOut);
    // A letter and its combining marks are one character on the panel, in
    // either wrap mode; a text in NFC stays as it is.
    units = ComposedText(units);
    if (options.wrap == TextWrap::Words) units = WrappedAtWords(units);
    PageUnits(path, units, warnings);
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

void TextPager::PageUnits(const std::string& path, std::u16string_view units,
                          const std::vector<std::string>& warnings) {
    const auto spans = PageSpans(units, kTextPageLimit);
    if (spans.size() > kTextPageLimit) {
        reporter.Report({path, "would make more than " + std::to_string(kTextPageLimit) +
                                   " pages, more than a text may have; none of it is written"});
        return;
    }
    // Only a text that is paged is worth a word on how it decoded.
    for (const std::string& warning : warnings) reporter.Report({path, warning, ProblemKind::Warning});
    // The pages are one item, like the frames of an animation: a text goes
    // into the package whole or not at all, so that a full disk cannot leave
    // the first pages of a text in a package that looks sound.
    writer.BeginItem(path, reporter);
    unsigned page = 0;
    std::string error;
    for (const auto& span : spans) {
        if (WriteTextPage(Utf16ToUtf8(units.substr(span.first, span.count)), ++page, &error)) continue;
        writer.DropItem();
        const unsigned before = page - 1;
        std::string removed;
        if (before == 1) removed = "; the page written before is removed again";
        if (before > 1)
            removed = "; the " + std::to_string(before) + " pages written before are removed again";
        reporter.Report({path, "is left out: " + error + removed});
        return;
    }
    if (!writer.EndItem(&error))
        reporter.Report({writer.OutputDir() + kIndexFileName, error + "; " + path + " is left out"});
}

bool TextPager::WriteTextPage(std::string_view pageUtf8, unsigned page, std::string* error) {
    const std::string& pageName = itemPageName;
    const std::string fileName = FileNameOf(TextPagePath(currentDir, pageName, page));
    std::string reason;
    if (!writer.WriteWholeFile(fileName, pageUtf8.data(), pageUtf8.size(), &reason)) {
        if (error) *error = writer.OutputDir() + fileName + ": " + reason;
        return false;
    }
    if (!writer.AppendIndexEntry(TextPageIndexLine(pageName, page), &reason)) {
        if (error) *error = writer.OutputDir() + kIndexFileName + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace panelcast
