#include "converter/output/file_signature.h"

#include <array>

#include "converter/output/ascii.h"
#include "converter/output/little_endian.h"

namespace panelcast {
namespace {

// The length is tested first because substr throws when at lies past the end; a head too short for
// a signature just does not match.
bool HasAt(std::string_view head, std::size_t at, std::string_view bytes) {
    return head.size() >= at + bytes.size() && head.substr(at, bytes.size()) == bytes;
}

// Brands of the ISO media file's "ftyp" box that pictures use.
bool IsPictureBrand(std::string_view brand) {
    constexpr std::array brands{"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs",
                                "mif1", "mif2", "msf1", "avif", "avis", "avci", "jpeg"};
    for (std::string_view picture : brands)
        if (brand == picture) return true;
    return false;
}

// The ISO media file (MP4 and its relatives): +4 "ftyp", +8 major brand.
std::string IsoMediaKind(std::string_view head) {
    // The brand fills bytes 8 to 11, so a head under 12 bytes cannot be judged.
    if (!HasAt(head, 4, "ftyp") || head.size() < 12) return {};
    const std::string_view brand = head.substr(8, 4);
    // Has to precede the last return, which calls every brand not listed here an MP4 video: a
    // picture brand left out of the list would be reported as one.
    if (IsPictureBrand(brand)) return {};
    if (brand == "qt  ") return "a video (MOV)";
    if (brand == "M4A " || brand == "M4B ") return "a sound file (M4A)";
    if (brand.starts_with("3g")) return "a video (3GP)";
    return "a video (MP4)";
}

// Office (OOXML) and OpenDocument files are ZIP archives; what their first
// entry is tells them apart from any other. The first local file header:
// +0 "PK\3\4", +26 name length, +28 extra field length, +30 the name, then
// the extra field and the entry's data. An OpenDocument file's first entry
// is "mimetype", stored, holding "application/vnd.oasis.opendocument.KIND".
std::string ZipDocumentKind(std::string_view head, std::string_view fileName) {
    if (head.size() < 30) return {};
    const std::size_t nameLength = Le16At(head.data() + 26);
    const std::size_t extraLength = Le16At(head.data() + 28);
    if (head.size() < 30 + nameLength) return {};
    const std::string_view entry = head.substr(30, nameLength);
    if (entry == "mimetype") {
        const std::string_view type =
            head.size() > 30 + nameLength + extraLength ? head.substr(30 + nameLength + extraLength) : "";
        struct Kind {
            std::string_view type, name;
        };
        static constexpr Kind kinds[] = {{"text", "ODT"},
                                         {"spreadsheet", "ODS"},
                                         {"presentation", "ODP"},
                                         {"graphics", "ODG"}};
        constexpr std::string_view prefix = "application/vnd.oasis.opendocument.";
        if (!type.starts_with(prefix)) return {};
        for (const Kind& kind : kinds)
            if (type.substr(prefix.size()).starts_with(kind.type))
                return "an OpenDocument document (" + std::string(kind.name) + ")";
        return "an OpenDocument document";
    }
    // The first entry of an Office file is one of its package's parts.
    struct Part {
        std::string_view prefix, name;
    };
    static constexpr Part parts[] = {{"word/", "DOCX"}, {"xl/", "XLSX"}, {"ppt/", "PPTX"},
                                     {"[Content_Types].xml", ""}, {"_rels/", ""}, {"docProps/", ""}};
    for (const Part& part : parts) {
        if (!entry.starts_with(part.prefix)) continue;
        std::string name(part.name);
        // Which of them, where the part does not say: by the file's name.
        for (std::string_view extension : {".docx", ".xlsx", ".pptx"})
            if (name.empty() && EndsWithNoCase(fileName, extension))
                for (const char c : extension.substr(1)) name += static_cast<char>(c - 'a' + 'A');
        return name.empty() ? "an Office document" : "an Office document (" + name + ")";
    }
    return {};
}

struct Signature {
    std::size_t at;
    std::string_view bytes;
    const char* kind;
};

}  // namespace

std::string NonPictureKindOf(std::string_view head, std::string_view fileName) {
    using namespace std::string_view_literals;
    if (std::string kind = IsoMediaKind(head); !kind.empty()) return kind;
    if (HasAt(head, 0, "PK\x03\x04"sv))
        if (std::string kind = ZipDocumentKind(head, fileName); !kind.empty()) return kind;
    static constexpr Signature signatures[] = {
        {0, "\x00\x00\x00\x0CjP  \r\n\x87\n"sv, "a JPEG 2000 file (no loader here reads it)"},
        {0, "\xFF\x4F\xFF\x51"sv, "a JPEG 2000 file (no loader here reads it)"},
        {0, "%PDF-"sv, "a PDF document"},
        {0, "PK\x03\x04"sv, "a ZIP archive"},
        {0, "PK\x05\x06"sv, "a ZIP archive"},
        {0, "\x1F\x8B"sv, "a gzip archive"},
        {0,
         "\xFD"
         "7zXZ\x00"sv,
         "an xz archive"},
        {0, "7z\xBC\xAF\x27\x1C"sv, "a 7-Zip archive"},
        {0, "Rar!\x1A\x07"sv, "a RAR archive"},
        {257, "ustar"sv, "a tar archive"},
        {0,
         "\x7F"
         "ELF"sv,
         "a program (ELF)"},
        {0, "\x1A\x45\xDF\xA3"sv, "a video (Matroska or WebM)"},
        {0, "\x00\x00\x01\xBA"sv, "a video (MPEG)"},
        {0, "OggS"sv, "a sound or video file (Ogg)"},
        {0, "fLaC"sv, "a sound file (FLAC)"},
        {0, "SQLite format 3\x00"sv, "an SQLite database"},
        {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "an Office document"},
        {0, "wOFF"sv, "a font (WOFF)"},
        {0, "wOF2"sv, "a font (WOFF2)"},
        {0, "\xCA\xFE\xBA\xBE"sv, "a program (Java class or Mach-O)"},
    };
    for (const auto& signature : signatures)
        if (HasAt(head, signature.at, signature.bytes)) return signature.kind;
    // RIFF holds WebP pictures too; only its sound and video forms are named.
    if (HasAt(head, 0, "RIFF") && HasAt(head, 8, "AVI ")) return "a video (AVI)";
    if (HasAt(head, 0, "RIFF") && HasAt(head, 8, "WAVE")) return "a sound file (WAV)";
    // "ID3" and "MZ" begin words too: only with the 0 bytes of their headers.
    if (HasAt(head, 0, "ID3") && head.size() >= 6 && head[3] >= 2 && head[3] <= 4 && head[4] == '\0')
        return "a sound file (MP3)";
    if (HasAt(head, 0, "MZ") && head.size() >= 64 && head.substr(2, 62).find('\0') != std::string_view::npos)
        return "a program (EXE)";
    return {};
}

std::string NonPictureMessage(std::string_view kind) {
    return "is " + std::string(kind) + ", not a picture or a text";
}

std::string MisnamedPictureMessage(std::string_view fileName) {
    struct Named {
        std::string_view extension;
        const char* format;  // with its article
    };
    static constexpr Named named[] = {
        {".png", "a PNG's"},   {".jpg", "a JPEG's"},  {".jpeg", "a JPEG's"},  {".jpe", "a JPEG's"},
        {".gif", "a GIF's"},   {".bmp", "a BMP's"},   {".tif", "a TIFF's"},   {".tiff", "a TIFF's"},
        {".webp", "a WebP's"}, {".heic", "a HEIF's"}, {".heif", "a HEIF's"}, {".avif", "an AVIF's"},
        {".ico", "an ICO's"},
    };
    for (const Named& name : named) {
        if (fileName.size() <= name.extension.size() || !EndsWithNoCase(fileName, name.extension)) continue;
        return "is named " + std::string(fileName.substr(fileName.size() - name.extension.size())) +
               ", but its first bytes are not " + name.format + " (damaged?)";
    }
    return {};
}

}  // namespace panelcast
