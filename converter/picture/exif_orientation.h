#pragma once
// How the camera was held, as a picture records it (EXIF orientation), read
// from the file's bytes: the orientation tag (0x0112) of the first image
// directory of a TIFF header, which a JPEG carries in its "Exif" APP1
// segment and a TIFF file starts with. Values 1 to 8 as EXIF numbers them;
// 1 (stored upright) when none is recorded or the record is damaged.
#include <cstddef>
#include <cstdint>

namespace panelcast {

// The number a tag of the first image directory holds when it is one SHORT
// or one LONG, read from a TIFF header and what follows it (byte order "II"
// or "MM", 42, the first directory's offset, then the directory: a count and
// entries of 12 bytes: tag, type, count, value). False when there is none.
bool TiffFirstDirectoryNumber(const std::uint8_t* tiff, std::size_t length, std::uint16_t tag,
                              std::uint32_t& value);

// The orientation tag (0x0112) of the first image directory of a TIFF header.
int TiffHeaderOrientation(const std::uint8_t* tiff, std::size_t length);

// From the payload of an APP1 segment: "Exif\0\0", then a TIFF header.
int ExifSegmentOrientation(const std::uint8_t* segment, std::size_t length);

// From a whole JPEG file: the first Exif APP1 segment before the picture's
// data that records one.
int JpegOrientation(const std::uint8_t* data, std::size_t size);

// From a whole WebP file: its EXIF chunk (a TIFF header, in some files
// after "Exif\0\0"), which the WebP loader does not read.
int WebpOrientation(const std::uint8_t* data, std::size_t size);

// True when the orientation turns the picture by a quarter, so that its
// width and height change places.
inline bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Where the pixel (x, y) of the upright picture is found in the picture as
// stored, width x height (before the turn).
struct StoredPixel {
    int x = 0;
    int y = 0;
};
StoredPixel StoredPixelOf(int orientation, int x, int y, int width, int height);

}  // namespace panelcast
