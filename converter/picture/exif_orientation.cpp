#include "converter/picture/exif_orientation.h"

#include <cstring>

namespace panelcast {

namespace {

std::uint32_t Number(const std::uint8_t* at, int length, bool bigEndian) {
    std::uint32_t value = 0;
    for (int k = 0; k < length; ++k)
        value |= std::uint32_t{at[bigEndian ? k : length - 1 - k]} << (8 * (length - 1 - k));
    return value;
}

// The value of tag in the first image directory when it is one number of
// one of the types allowed (SHORT 3, LONG 4), held in the entry itself.
bool FirstDirectoryValue(const std::uint8_t* tiff, std::size_t length, std::uint16_t tag, bool longAllowed,
                         std::uint32_t& value) {
    if (tiff == nullptr || length < 8) return false;
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I')) return false;
    if (Number(tiff + 2, 2, bigEndian) != 42) return false;
    const std::uint32_t directory = Number(tiff + 4, 4, bigEndian);
    if (directory > length || length - directory < 2) return false;
    const std::uint32_t entries = Number(tiff + directory, 2, bigEndian);
    for (std::uint32_t k = 0; k < entries; ++k) {
        const std::uint64_t at = std::uint64_t{directory} + 2 + 12 * std::uint64_t{k};
        if (at + 12 > length) return false;
        const std::uint8_t* entry = tiff + at;
        if (Number(entry, 2, bigEndian) != tag) continue;
        const std::uint32_t type = Number(entry + 2, 2, bigEndian);
        if (Number(entry + 4, 4, bigEndian) != 1 || !(type == 3 || (type == 4 && longAllowed))) return false;
        value = Number(entry + 8, type == 3 ? 2 : 4, bigEndian);
        return true;
    }
    return false;
}

}  // namespace

bool TiffFirstDirectoryNumber(const std::uint8_t* tiff, std::size_t length, std::uint16_t tag,
                              std::uint32_t& value) {
    return FirstDirectoryValue(tiff, length, tag, true, value);
}

int TiffHeaderOrientation(const std::uint8_t* tiff, std::size_t length) {
    // The orientation is one SHORT; anything else records none.
    std::uint32_t value = 1;
    if (!FirstDirectoryValue(tiff, length, 0x0112, false, value)) return 1;
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

int ExifSegmentOrientation(const std::uint8_t* segment, std::size_t length) {
    constexpr std::size_t kTiffAt = 6;
    if (segment == nullptr || length < kTiffAt + 8 || std::memcmp(segment, "Exif\0\0", 6) != 0) return 1;
    return TiffHeaderOrientation(segment + kTiffAt, length - kTiffAt);
}

int JpegOrientation(const std::uint8_t* data, std::size_t size) {
    // SOI, then segments: 0xFF, the marker, a big-endian length that counts
    // itself, the payload. Markers without a length (RSTn, TEM) and fill
    // bytes (0xFF repeated) may come between them.
    if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return 1;
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The start of a scan or of the picture's end: no EXIF comes later
        // that a decoder would take.
        if (marker == 0xDA || marker == 0xD9) return 1;
        const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
        if (length < 2 || length > size - at - 2) return 1;
        if (marker == 0xE1) {
            const int orientation = ExifSegmentOrientation(data + at + 4, length - 2);
            if (orientation != 1) return orientation;
        }
        at += 2 + length;
    }
    return 1;
}

int WebpOrientation(const std::uint8_t* data, std::size_t size) {
    // +0 "RIFF", +4 the size of what follows, +8 "WEBP", then chunks: +0 the
    // chunk's name, +4 its size (little-endian, without the padding to an
    // even size), +8 its payload.
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0)
        return 1;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::size_t length = std::size_t{data[at + 4]} | (std::size_t{data[at + 5]} << 8) |
                                   (std::size_t{data[at + 6]} << 16) | (std::size_t{data[at + 7]} << 24);
        if (length > size - at - 8) return 1;
        if (std::memcmp(data + at, "EXIF", 4) == 0) {
            const std::uint8_t* exif = data + at + 8;
            // Some writers put the APP1 segment's "Exif\0\0" before the TIFF header.
            if (length >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0) return ExifSegmentOrientation(exif, length);
            return TiffHeaderOrientation(exif, length);
        }
        at += 8 + length + (length & 1);
    }
    return 1;
}

StoredPixel StoredPixelOf(int orientation, int x, int y, int width, int height) {
    switch (orientation) {
        case 2: return {width - 1 - x, y};                   // mirrored left to right
        case 3: return {width - 1 - x, height - 1 - y};      // turned half round
        case 4: return {x, height - 1 - y};                  // mirrored top to bottom
        case 5: return {y, x};                               // mirrored about the main diagonal
        case 6: return {y, height - 1 - x};                  // to be turned a quarter clockwise
        case 7: return {width - 1 - y, height - 1 - x};      // mirrored about the other diagonal
        case 8: return {width - 1 - y, x};                   // to be turned a quarter anticlockwise
        default: return {x, y};
    }
}

}  // namespace panelcast
