// The EXIF orientation read from a file's bytes, and where each pixel of
// the upright picture comes from.
#include "converter/picture/exif_orientation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace panelcast {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A TIFF header whose first directory holds one entry (tag, type, count,
// value), little- or big-endian.
Bytes TiffHeader(bool bigEndian, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    Bytes bytes;
    auto put = [&](std::uint32_t number, int length) {
        for (int k = 0; k < length; ++k)
            bytes.push_back(static_cast<std::uint8_t>(number >> (8 * (bigEndian ? length - 1 - k : k))));
    };
    bytes.push_back(bigEndian ? 'M' : 'I');
    bytes.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    put(8, 4);
    put(1, 2);  // one entry
    put(tag, 2);
    put(type, 2);
    put(count, 4);
    if (type == 3) {
        put(value, 2);
        put(0, 2);
    } else {
        put(value, 4);
    }
    put(0, 4);  // no next directory
    return bytes;
}

// The bytes of head, then of tail, made by inserts alone: GCC 12 at -O3
// (Release) warns falsely of a copy out of bounds (-Warray-bounds) when a
// vector made from a brace list grows by an insert.
Bytes Joined(std::initializer_list<std::uint8_t> head, const Bytes& tail) {
    Bytes bytes;
    bytes.reserve(head.size() + tail.size());
    bytes.insert(bytes.end(), head);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// A JPEG start: SOI, an APP0, then an APP1 of payload, then a start of scan.
Bytes Jpeg(const Bytes& app1) {
    Bytes bytes = Joined({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F'}, {});
    if (!app1.empty()) {
        bytes.insert(bytes.end(), {0xFF, 0xE1});
        const std::size_t length = app1.size() + 2;
        bytes.push_back(static_cast<std::uint8_t>(length >> 8));
        bytes.push_back(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), app1.begin(), app1.end());
    }
    bytes.insert(bytes.end(), {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9});
    return bytes;
}

Bytes Exif(const Bytes& tiff) { return Joined({'E', 'x', 'i', 'f', 0, 0}, tiff); }

TEST(ExifOrientation, IsReadFromJpegAndTiffBytes) {
    struct Case {
        const char* name;
        Bytes jpeg;
        int expected;
    };
    Bytes cut = Jpeg(Exif(TiffHeader(false, 0x0112, 3, 1, 6)));
    cut[10] = 0x7F;  // the APP1 says it runs far past the end
    Bytes afterScan = Jpeg({});
    const Bytes late = Jpeg(Exif(TiffHeader(false, 0x0112, 3, 1, 6)));
    afterScan.insert(afterScan.end() - 2, late.begin() + 8, late.end() - 6);
    const Case cases[] = {
        {"little-endian", Jpeg(Exif(TiffHeader(false, 0x0112, 3, 1, 6))), 6},
        {"big-endian", Jpeg(Exif(TiffHeader(true, 0x0112, 3, 1, 8))), 8},
        {"no EXIF", Jpeg({}), 1},
        {"other tag", Jpeg(Exif(TiffHeader(false, 0x0110, 3, 1, 6))), 1},
        {"out of range", Jpeg(Exif(TiffHeader(false, 0x0112, 3, 1, 9))), 1},
        {"a LONG", Jpeg(Exif(TiffHeader(false, 0x0112, 4, 1, 6))), 1},
        {"two values", Jpeg(Exif(TiffHeader(false, 0x0112, 3, 2, 6))), 1},
        {"no Exif name", Jpeg(TiffHeader(false, 0x0112, 3, 1, 6)), 1},
        {"segment past the end", cut, 1},
        {"after the scan", afterScan, 1},
        {"no JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a'}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(JpegOrientation(c.jpeg.data(), c.jpeg.size()), c.expected) << c.name;
    EXPECT_EQ(JpegOrientation(nullptr, 0), 1);

    const Bytes tiff = TiffHeader(true, 0x0112, 3, 1, 3);
    EXPECT_EQ(TiffHeaderOrientation(tiff.data(), tiff.size()), 3);
    EXPECT_EQ(TiffHeaderOrientation(tiff.data(), tiff.size() - 8), 1);  // the entry cut off
    std::uint32_t width = 0;
    const Bytes sized = TiffHeader(false, 256, 4, 1, 70000);
    ASSERT_TRUE(TiffFirstDirectoryNumber(sized.data(), sized.size(), 256, width));
    EXPECT_EQ(width, 70000u);
    EXPECT_FALSE(TiffFirstDirectoryNumber(sized.data(), sized.size(), 257, width));
}

// A 3 x 2 picture stored as
//   a b c
//   d e f
// stands upright as each orientation says.
TEST(ExifOrientation, EachOrientationTurnsThePictureUpright) {
    const std::string stored = "abcdef";
    const char* upright[] = {"", "abcdef", "cbafed", "fedcba", "defabc", "adbecf", "daebfc", "fcebda", "cfbead"};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const bool swap = OrientationSwapsSides(orientation);
        const int width = swap ? 2 : 3, height = swap ? 3 : 2;
        std::string turned;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const StoredPixel from = StoredPixelOf(orientation, x, y, 3, 2);
                turned += stored[static_cast<std::size_t>(from.y) * 3 + from.x];
            }
        EXPECT_EQ(turned, upright[orientation]) << "orientation " << orientation;
    }
}

}  // namespace
}  // namespace panelcast
