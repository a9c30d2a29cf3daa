// Which files are pictures, and in which format: by signature whatever the
// name, else by the name for formats that have no signature.
#include "converter/picture/picture_format.h"

#include <gtest/gtest.h>

#include <string>

namespace panelcast {
namespace {

// Passes a path and some bytes to PictureFormatOf and compares the name of the format it returns
// with the expected one, or expects null. Each FormatCase row becomes one run of the parameterised
// test, which takes its name from the row. The paths are passed as text and no file is created, so
// a row is decided by its bytes and its name alone. The bytes sit in a std::string because many
// rows contain NULs; such a row must pass an explicit length, or the literal would end at its
// first NUL.
struct FormatCase {
    const char* name;
    const char* path;
    std::string bytes;
    const char* format;  // null: no picture
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case rather
// than a dump of the bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class FormatOfFile : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatOfFile, NamesTheFormatOrNone) {
    const auto& c = GetParam();
    const PictureFormat* format =
        PictureFormatOf(c.path, reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    if (c.format == nullptr) {
        // The streamed name is evaluated only when the expectation fails, and format is not null
        // then.
        EXPECT_EQ(format, nullptr) << format->name;
    } else {
        // An ASSERT, because the next line dereferences format.
        ASSERT_NE(format, nullptr);
        EXPECT_STREQ(format->name, c.format);
    }
}

// The box length counts its own four bytes: 16 bytes of brands after "ftyp" give 20 + 4 = 24. Only
// the last of the four length bytes is filled in, so the whole box must stay below 256 bytes. The
// eight zero bytes at the end lie outside the box.
std::string Ftyp(const std::string& brands) {
    const std::string box = "ftyp" + brands;
    return std::string("\0\0\0", 3) + static_cast<char>(box.size() + 4) + box + std::string(8, '\0');
}

// Used under four different paths, so that nothing but the name decides whether it counts as SVG.
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"1\"/>";

// In BoxLargerThanFile the box claims 0x40 = 64 bytes where the file has 16. Its literal is split
// after \x40 because the f of "ftyp" would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Files, FormatOfFile,
    testing::Values(
        // The file type box and its brands.
        FormatCase{"Heic", "phone.jpg", Ftyp(std::string("heic\0\0\0\0mif1heic", 16)), "HEIF"},
        FormatCase{"HeifGeneric", "p", Ftyp(std::string("mif1\0\0\0\0mif1miaf", 16)), "HEIF"},
        FormatCase{"Avif", "p", Ftyp(std::string("avif\0\0\0\0avifmif1miaf", 20)), "AVIF"},
        FormatCase{"AvifCompatibleBrand", "p", Ftyp(std::string("mif1\0\0\0\0mif1avif", 16)), "AVIF"},
        FormatCase{"Mp4", "clip.heic", Ftyp(std::string("isom\0\0\2\0isomiso2mp41", 20)), nullptr},
        FormatCase{"BrandAsMinorVersion", "p", Ftyp(std::string("isomheic", 8)), nullptr},
        FormatCase{"BoxLargerThanFile", "p", std::string("\0\0\0\x40" "ftypheic\0\0\0\0", 16), nullptr},
        // Binary PNM by its header; plain ones by their name.
        FormatCase{"PnmPixmap", "p", std::string("P6\n2 1\n255\n\0\0\0\xFF\xFF\xFF", 17), "PNM"},
        FormatCase{"PnmBitmapWithComment", "p", "P4 # made by hand\n2 1\n\x80", "PNM"},
        FormatCase{"TextStartingLikePnm", "notes", "P5 is the room we meet in\n", nullptr},
        FormatCase{"PnmPlainByName", "dot.PPM", "P3\n2 1\n255\n0 0 0 255 255 255\n", "PNM"},
        FormatCase{"Ani", "p", std::string("RIFF\x10\0\0\0ACONanih", 16), "ANI"},
        FormatCase{"BigTiff", "p", std::string("II+\0\x08\0\0\0", 8), "TIFF"},
        // By name, in any case.
        FormatCase{"Svg", "art/Drawing.Svg", kSvg, "SVG"}, FormatCase{"Svgz", "d.svgz", "\x1f\x8b\x08", "SVG"},
        FormatCase{"Tga", "d.tga", std::string("\0\0\2\0", 4), "TGA"},
        FormatCase{"Xpm", "d.xpm", "/* XPM */\n", "XPM"}, FormatCase{"Xbm", "d.xbm", "#define d_width 2\n", "XBM"},
        FormatCase{"Icns", "d.icns", "icns", "ICNS"}, FormatCase{"AniByName", "d.ani", "RIFF", "ANI"},
        FormatCase{"SvgWithoutItsName", "drawing", kSvg, nullptr},
        FormatCase{"FolderNamedLikeSvg", "art.svg/notes", kSvg, nullptr},
        FormatCase{"OnlyTheExtension", "dir/.svg", kSvg, nullptr},
        // A text is a text whatever it starts with; signatures are not
        // matched by name.
        FormatCase{"TextStartingLikeGif", "formats.txt", "GIF89a is what animations use\n", nullptr},
        FormatCase{"PngNamedTxt", "shot.TXT", "\x89PNG\r\n\x1a\n", nullptr},
        FormatCase{"TxtInsideTheName", "shot.txt.png", "\x89PNG\r\n\x1a\n", "PNG"},
        FormatCase{"NamedPngButText", "shot.png", "not really a PNG", nullptr}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

}  // namespace
}  // namespace panelcast
