// The BMPs read without the system's decoder must give its pixels, and
// every other BMP must be left to it.
#include "converter/picture/bmp_reader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/picture_bytes.h"

namespace panelcast {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low bytes of value, lowest first, as BMP stores its numbers: PutLe(out, 2835, 4)
// gives 13 0B 00 00. A negative height cast to unsigned goes in as its two's complement, so -3
// becomes FD FF FF FF.
void PutLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct PlainCase {
    const char* name;
    std::uint32_t header;  // 40, 108 or 124
    unsigned bits;
    int width, height;     // height < 0: top row first
    std::uint32_t colours; // in the table, 0 for all the bits allow
};

void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }

// A BMP of the case whose pixels run through the colours (or the colour
// indices) so that every row and every byte of a row differs.
Bytes BuildPlain(const PlainCase& c) {
    const std::uint32_t tableSize = c.bits <= 8 ? (c.colours ? c.colours : 1u << c.bits) : 0;
    const int rows = c.height < 0 ? -c.height : c.height;
    // Rows are padded to whole 4-byte units: 7 pixels of 24 bits are 168 bits, (168 + 31) / 32 = 6
    // units, so 24 bytes, of which the last 3 stay zero.
    const std::uint32_t stride = (static_cast<std::uint32_t>(c.width) * c.bits + 31) / 32 * 4;
    const std::uint32_t offset = 14 + c.header + 4 * tableSize;
    Bytes out = {'B', 'M'};
    PutLe(out, offset + stride * static_cast<std::uint32_t>(rows), 4);
    PutLe(out, 0, 4);
    PutLe(out, offset, 4);
    PutLe(out, c.header, 4);
    PutLe(out, static_cast<std::uint32_t>(c.width), 4);
    // The sign alone tells the row order. The rows below are written in the same way for either
    // sign, so a decoder must go by this field.
    PutLe(out, static_cast<std::uint32_t>(c.height), 4);
    PutLe(out, 1, 2);
    PutLe(out, c.bits, 2);
    PutLe(out, 0, 4);  // uncompressed
    PutLe(out, stride * static_cast<std::uint32_t>(rows), 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, c.colours, 4);
    PutLe(out, 0, 4);
    out.resize(14 + c.header, 0);  // a V4 or V5 header's masks and colour space, unused here
    // An entry is blue, green, red and a zero byte that the mask keeps clear. The multiplier is
    // odd, so no two of the at most 256 entries are equal and a wrong index shows as a wrong
    // colour.
    for (std::uint32_t i = 0; i < tableSize; ++i) PutLe(out, (i * 0x3B1F7) & 0xFFFFFF, 4);
    unsigned seed = 7;
    for (int y = 0; y < rows; ++y) {
        Bytes row(stride, 0);
        for (int x = 0; x < c.width; ++x) {
            seed = seed * 1103515245 + 12345;
            if (c.bits >= 24) {
                for (unsigned k = 0; k < c.bits / 8; ++k) row[x * (c.bits / 8) + k] = static_cast<std::uint8_t>(seed >> (8 + 3 * k));
            } else {
                // The modulo keeps the index inside a shortened table; an index past it belongs to
                // LeftCases.
                const unsigned index = (seed >> 16) % tableSize;
                const unsigned perByte = 8 / c.bits;
                // The leftmost pixel takes the highest bits: at 4 bits x 0 is shifted by 4 and x 1
                // by 0, at 1 bit x 0 by 7 and x 7 by 0.
                row[x / perByte] |= static_cast<std::uint8_t>(index << (8 - c.bits * (1 + x % perByte)));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The system decoder's pixels as three bytes each, top row first.
std::vector<std::uint8_t> LoaderRgb(const Bytes& bmp, int& width, int& height) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
    gdk_pixbuf_loader_write(loader, bmp.data(), bmp.size(), nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    std::vector<std::uint8_t> rgb;
    // Where the loader made no pixbuf, rgb stays empty and the sizes untouched; the caller checks
    // for that before it compares.
    if (pixbuf) {
        width = gdk_pixbuf_get_width(pixbuf);
        height = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
        // Steps by the pixbuf's own stride and channels, as its rows may be padded and its pixels
        // may hold an alpha byte, which is skipped.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k) rgb.push_back(pixels[y * stride + x * channels + k]);
    }
    // The loader owns the pixbuf, so it is released only after the pixels are copied.
    g_object_unref(loader);
    return rgb;
}

class PlainBmpReading : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainBmpReading, GivesTheSystemDecodersPixels) {
    const Bytes bmp = BuildPlain(GetParam());
    int width = 0, height = 0;
    const auto expected = LoaderRgb(bmp, width, height);
    ASSERT_FALSE(expected.empty()) << "the system's decoder reads the fixture";
    const auto layout = PlainBmpLayoutOf(bmp.data(), bmp.size());
    ASSERT_TRUE(layout);
    const auto read = ReadPlainBmp(bmp.data(), *layout);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, width);
    EXPECT_EQ(read->height, height);
    EXPECT_EQ(read->rgb, expected);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PlainBmpReading,
    testing::Values(PlainCase{"Rgb24OddWidth", 40, 24, 7, 5, 0}, PlainCase{"Rgb24TopDown", 40, 24, 5, -3, 0},
                    PlainCase{"Rgb32", 40, 32, 4, 3, 0}, PlainCase{"V5Rgb24", 124, 24, 3, 4, 0},
                    PlainCase{"V4Rgb32", 108, 32, 3, 2, 0}, PlainCase{"Index8", 40, 8, 9, 4, 0},
                    PlainCase{"Index8ShortTable", 40, 8, 6, 3, 5}, PlainCase{"Index4OddWidth", 40, 4, 7, 3, 0},
                    PlainCase{"Index1", 124, 1, 13, 3, 2}, PlainCase{"Index1TopDown", 40, 1, 9, -2, 0}),
    [](const testing::TestParamInfo<PlainCase>& info) { return info.param.name; });

struct LeftCase {
    const char* name;
    Bytes bmp;
};

void PrintTo(const LeftCase& c, std::ostream* out) { *out << c.name; }

Bytes Changed(Bytes bmp, std::size_t at, std::uint8_t value) {
    bmp[at] = value;
    return bmp;
}

// bytes must not exceed the size, or the unsigned subtraction wraps.
Bytes Cut(Bytes bmp, std::size_t bytes) {
    bmp.resize(bmp.size() - bytes);
    return bmp;
}

std::vector<LeftCase> LeftCases() {
    using testing_support::BmpKind;
    using testing_support::BuildBmp;
    const std::vector<std::uint32_t> pixels(6, 0xFF336699);
    const Bytes index8 = BuildPlain({"", 40, 8, 3, 2, 4});
    const Bytes rgb = BuildPlain({"", 40, 24, 3, 2, 0});
    Bytes pastTable = index8;
    pastTable[14 + 40 + 4 * 4] = 4;  // the first pixel's index, one past the four colours
    // The offsets are header fields: 18 is the low byte of the width, 26 that of the plane count,
    // 47 the second byte of the colour count, where a 1 turns 4 into 260, more than 8 bits can
    // index. Thirty bytes end inside the 40-byte header.
    return {{"Rle8", BuildBmp(3, 2, pixels, BmpKind::Rle8)},
            {"Rgb565", BuildBmp(3, 2, pixels, BmpKind::Rgb565)},
            {"Bitfields32", BuildBmp(3, 2, pixels, BmpKind::Bitfields32)},
            {"Os2", BuildBmp(3, 2, pixels, BmpKind::Os2Rgb24)},
            {"IndexPastTheTable", pastTable},
            {"RowsCutShort", Cut(rgb, 1)},
            {"PixelsAfterAGap", Changed(rgb, 10, static_cast<std::uint8_t>(rgb[10] + 4))},
            {"TwoPlanes", Changed(rgb, 26, 2)},
            {"NoWidth", Changed(rgb, 18, 0)},
            {"TooManyColours", Changed(index8, 47, 1)},
            {"HeaderOnly", Bytes(rgb.begin(), rgb.begin() + 30)}};
}

class BmpLeftToTheSystem : public testing::TestWithParam<LeftCase> {};

TEST_P(BmpLeftToTheSystem, IsNotReadHere) {
    const Bytes& bmp = GetParam().bmp;
    const auto layout = PlainBmpLayoutOf(bmp.data(), bmp.size());
    // Either step may refuse; the && keeps an empty layout from being dereferenced.
    EXPECT_FALSE(layout && ReadPlainBmp(bmp.data(), *layout));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BmpLeftToTheSystem, testing::ValuesIn(LeftCases()),
                         [](const testing::TestParamInfo<LeftCase>& info) { return info.param.name; });

}  // namespace
}  // namespace panelcast
