#include "converter/picture/picture_format.h"

#include <cstring>

#include "converter/output/ascii.h"
#include "converter/output/package.h"

namespace panelcast {

namespace {

constexpr const char* kGdkPixbuf = "libgdk-pixbuf-2.0-0";

const PictureFormat kGif{"GIF", "gif", kGdkPixbuf, false};
const PictureFormat kBmp{"BMP", "bmp", kGdkPixbuf, false};
const PictureFormat kPng{"PNG", "png", kGdkPixbuf, false};
const PictureFormat kJpeg{"JPEG", "jpeg", kGdkPixbuf, false};
const PictureFormat kTiff{"TIFF", "tiff", kGdkPixbuf, false};
const PictureFormat kIco{"ICO", "ico", kGdkPixbuf, false};
const PictureFormat kWebP{"WebP", "webp", "webp-pixbuf-loader", false};
const PictureFormat kHeif{"HEIF", "heif/avif", "heif-gdk-pixbuf", false};
const PictureFormat kAvif{"AVIF", "avif", "libavif-gdk-pixbuf", false};
const PictureFormat kPnm{"PNM", "pnm", kGdkPixbuf, false};
const PictureFormat kAni{"ANI", "ani", kGdkPixbuf, false};
const PictureFormat kSvg{"SVG", "svg", "librsvg2-common", true};
const PictureFormat kTga{"TGA", "tga", kGdkPixbuf, false};
const PictureFormat kXpm{"XPM", "xpm", kGdkPixbuf, false};
const PictureFormat kXbm{"XBM", "xbm", kGdkPixbuf, false};
const PictureFormat kIcns{"ICNS", "icns", kGdkPixbuf, false};

struct Signature {
    const PictureFormat* format;
    const char* bytes;
    std::size_t length;
    std::size_t at = 0;  // where the signature starts; past 0 only in a RIFF container
};

// Both ICO and TIFF begin with four bytes that plain text never holds; the
// RIFF container is a WebP only with "WEBP" at +8, an ANI with "ACON".
const Signature kSignatures[] = {
    {&kGif, "GIF87a", 6},
    {&kGif, "GIF89a", 6},
    {&kBmp, "BM", 2},
    {&kPng, "\x89PNG\r\n\x1a\n", 8},
    {&kJpeg, "\xFF\xD8\xFF", 3},
    {&kTiff, "II*\0", 4},
    {&kTiff, "MM\0*", 4},
    {&kTiff, "II+\0", 4},  // BigTIFF
    {&kTiff, "MM\0+", 4},
    {&kIco, "\0\0\1\0", 4},
    {&kWebP, "WEBP", 4, 8},
    {&kAni, "ACON", 4, 8},
};

std::uint32_t Be32At(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// HEIF and AVIF files start with a file type box: its size, "ftyp", the
// major brand, a minor version, then the compatible brands. Video files
// (MP4, MOV) have one too, with brands of their own.
const PictureFormat* IsoBrandFormat(const std::uint8_t* data, std::size_t size) {
    if (size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0) return nullptr;
    const std::uint32_t box = Be32At(data);
    if (box < 16 || box > size || box % 4 != 0) return nullptr;
    auto brandAt = [&](std::size_t at) { return std::string_view(reinterpret_cast<const char*>(data + at), 4); };
    auto anyBrand = [&](std::initializer_list<std::string_view> brands) {
        for (std::size_t at = 8; at + 4 <= box; at += 4) {
            if (at == 12) continue;  // the minor version
            for (std::string_view brand : brands)
                if (brandAt(at) == brand) return true;
        }
        return false;
    };
    // An AVIF names the generic HEIF brands too, so it is looked for first.
    if (anyBrand({"avif", "avis"})) return &kAvif;
    if (anyBrand({"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1"}))
        return &kHeif;
    return nullptr;
}

bool IsPnmSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A binary PNM ("P4" bitmap, "P5" graymap, "P6" pixmap) starts with its
// magic, then width, height and (but for P4) the largest value, as decimal
// numbers between white space and comments. Text that merely starts with
// "P5" does not go on like that.
bool IsBinaryPnm(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || data[0] != 'P' || data[1] < '4' || data[1] > '6') return false;
    const int numbers = data[1] == '4' ? 2 : 3;
    std::size_t at = 2;
    for (int n = 0; n < numbers; ++n) {
        if (at >= size || !(IsPnmSpace(data[at]) || data[at] == '#')) return false;
        while (at < size && (IsPnmSpace(data[at]) || data[at] == '#')) {
            if (data[at] == '#')
                while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
            else
                ++at;
        }
        const std::size_t digits = at;
        while (at < size && at - digits < 10 && data[at] >= '0' && data[at] <= '9') ++at;
        if (at == digits) return false;
    }
    // One white space character ends the header.
    return at < size && IsPnmSpace(data[at]);
}

struct Extension {
    const PictureFormat* format;
    const char* ending;
};

const Extension kExtensions[] = {
    {&kSvg, ".svg"}, {&kSvg, ".svgz"}, {&kTga, ".tga"}, {&kXpm, ".xpm"}, {&kXbm, ".xbm"}, {&kPnm, ".pnm"},
    {&kPnm, ".ppm"}, {&kPnm, ".pgm"},  {&kPnm, ".pbm"}, {&kIcns, ".icns"}, {&kAni, ".ani"},
};

}  // namespace

const PictureFormat* PictureFormatOf(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr) return nullptr;
    for (const Signature& signature : kSignatures) {
        if (size >= signature.at + signature.length &&
            std::memcmp(data + signature.at, signature.bytes, signature.length) == 0 &&
            (signature.at == 0 || std::memcmp(data, "RIFF", 4) == 0))
            return signature.format;
    }
    if (const PictureFormat* iso = IsoBrandFormat(data, size)) return iso;
    if (IsBinaryPnm(data, size)) return &kPnm;
    return nullptr;
}

const PictureFormat* PictureFormatOf(std::string_view path, const std::uint8_t* data, std::size_t size) {
    const auto separator = path.find_last_of(kPathSeparators);
    const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    if (EndsWithNoCase(name, ".txt")) return nullptr;
    if (const PictureFormat* format = PictureFormatOf(data, size)) return format;
    for (const Extension& extension : kExtensions)
        if (name.size() > std::strlen(extension.ending) && EndsWithNoCase(name, extension.ending))
            return extension.format;
    return nullptr;
}

bool IsFormat(const PictureFormat* format, std::string_view name) {
    return format != nullptr && name == format->name;
}

}  // namespace panelcast
