// panelcast-cli on the picture formats beyond GIF, BMP, PNG and JPEG: those
// known by their name, HEIF and AVIF, TIFFs GdkPixbuf alone does not read,
// and the message when a format's decoder is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/support/cli_run.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Str(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

bool HaveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A 2 x 1 picture, black then white, as a DOB image: two levels in one byte,
// the first in the low nibble.
const std::string kBlackWhiteDob = "\x02\x01\x0F";

struct FormatFile {
    const char* name;
    const char* file;
    std::string bytes;
};

void PrintTo(const FormatFile& c, std::ostream* out) { *out << c.name; }

class OtherFormat : public testing::TestWithParam<FormatFile> {};

TEST_P(OtherFormat, ConvertsToItsPixels) {
    TempDir dir;
    WriteFile(dir / GetParam().file, GetParam().bytes);
    const auto run = RunCli(dir, std::string("convert '") + GetParam().file + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testing_support::FileNames(dir / "adv"), (std::vector<std::string>{"advertising.index", "dot.dob"}));
    EXPECT_EQ(ReadFile(dir / "adv/dot.dob"), kBlackWhiteDob);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OtherFormat,
    testing::Values(
        FormatFile{"Svg", "dot.Svg",
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"1\">"
                   "<rect width=\"2\" height=\"1\" fill=\"#fff\"/><rect width=\"1\" height=\"1\"/></svg>\n"},
        FormatFile{"Xpm", "dot.xpm",
                   "/* XPM */\nstatic char *dot[] = {\n\"2 1 2 1\",\n\"# c #000000\",\n\". c #FFFFFF\",\n\"#.\"};\n"},
        FormatFile{"Xbm", "dot.xbm",
                   "#define dot_width 2\n#define dot_height 1\nstatic char dot_bits[] = {\n  0x01, };\n"},
        FormatFile{"PlainPpm", "dot.ppm", "P3\n2 1\n255\n0 0 0  255 255 255\n"},
        FormatFile{"PlainPgm", "dot.pgm", "P2\n2 1\n255\n0 255\n"},
        FormatFile{"PlainPbm", "dot.pbm", "P1\n2 1\n1 0\n"},
        // Binary PNM needs no name.
        FormatFile{"BinaryPpm", "dot.data", std::string("P6\n2 1\n255\n\0\0\0\xFF\xFF\xFF", 17)},
        FormatFile{"Tga", "dot.tga", Str(testing_support::BuildTga(2, 1, {0x000000, 0xFFFFFF}))},
        // GdkPixbuf's TIFF loader reads no tiles; libtiff does, 16-bit too.
        FormatFile{"Tiff16BitTiled", "dot.tif",
                   Str(testing_support::BuildTiff({{2, 1, {0x000000, 0xFFFFFF}, 16, 16}}))}),
    [](const testing::TestParamInfo<FormatFile>& info) { return info.param.name; });

TEST(PictureFormatsCli, SixteenBitTilesCutAtTheEdgesKeepTheirPlace) {
    // 20 x 3 in tiles of 16: the right tile holds 4 columns of the picture.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x) pixels.push_back((x + y) % 3 == 0 ? 0x000000 : 0xFFFFFF);
    TempDir dir;
    WriteFile(dir / "tiles.tif", Str(testing_support::BuildTiff({{20, 3, pixels, 16, 16}})));
    WriteFile(dir / "strip.tif", Str(testing_support::BuildTiff({{20, 3, pixels, 8, 0}})));
    const auto run = RunCli(dir, "convert tiles.tif strip.tif");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected = "\x14\x03";
    for (std::size_t i = 0; i < pixels.size(); i += 2)
        expected += static_cast<char>((pixels[i] ? 0 : 15) | (pixels[i + 1] ? 0 : 15) << 4);
    EXPECT_EQ(ReadFile(dir / "adv/strip.dob"), expected);
    EXPECT_EQ(ReadFile(dir / "adv/tiles.dob"), expected);
}

TEST(PictureFormatsCli, TiffOfSeveralPagesGivesItsFirstWithAWarning) {
    TempDir dir;
    WriteFile(dir / "scan.tif", Str(testing_support::BuildTiff({{2, 1, {0x000000, 0xFFFFFF}},
                                                               {3, 3, std::vector<std::uint32_t>(9, 0)},
                                                               {1, 1, {0xFFFFFF}}})));
    const auto run = RunCli(dir, "convert scan.tif");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "panelcast-cli: warning: scan.tif: only its first page of 3 is converted\n");
    EXPECT_EQ(ReadFile(dir / "adv/scan.dob"), kBlackWhiteDob);
}

// Drawn at the fitted size, not at its own and scaled after: so an SVG far
// larger than the pixels that are decoded converts under --fit, sharp.
TEST(PictureFormatsCli, SvgIsDrawnAtTheFittedSize) {
    TempDir dir;
    WriteFile(dir / "half.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\">"
              "<rect width=\"20000\" height=\"20000\" fill=\"#fff\"/><rect width=\"10000\" height=\"20000\"/></svg>");
    auto run = RunCli(dir, "convert half.svg");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("half.svg: not a picture that can be read: the picture is 20000 x 20000 pixels"),
              std::string::npos)
        << run.err;

    run = RunCli(dir, "convert --clear --fit=10x10 half.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string row = "\xFF\xFF\x0F";
    row += std::string(2, '\0');
    std::string expected = "\x0A\x0A";
    for (int y = 0; y < 10; ++y) expected += row;
    EXPECT_EQ(ReadFile(dir / "adv/half.dob"), expected);
}

TEST(PictureFormatsCli, TxtFileIsTextWhateverItStartsWith) {
    TempDir dir;
    WriteFile(dir / "formats.txt", "GIF89a");
    const auto run = RunCli(dir, "convert formats.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "formats-01.txt,6000\n");
    EXPECT_EQ(ReadFile(dir / "adv/formats-01.txt"), "GIF89a");
}

// Phone photos, made at test time by Debian's encoders from a PNG; the
// signature counts, not the name.
struct Encoded {
    const char* name;
    const char* tool;
    const char* command;  // makes out.* from in.png in the current folder
    const char* encoded;
};

void PrintTo(const Encoded& c, std::ostream* out) { *out << c.name; }

class EncodedPhoto : public testing::TestWithParam<Encoded> {};

TEST_P(EncodedPhoto, ConvertsByItsSignature) {
    const auto& c = GetParam();
    if (!HaveTool(c.tool)) GTEST_SKIP() << c.tool << " is not installed (scripts/install-deps installs it)";
    TempDir dir;
    // Left half black, right half white.
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < 64; ++i) pixels.push_back(i % 8 < 4 ? 0xFF000000 : 0xFFFFFFFF);
    ASSERT_TRUE(testing_support::WriteFile(dir / "in.png", testing_support::BuildPng(8, 8, pixels)));
    const std::string make = "cd '" + dir.Path().string() + "' && " + c.command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    fs::rename(dir / c.encoded, dir / "photo.jpg");  // named as many phones' pictures travel
    const auto run = RunCli(dir, "convert photo.jpg");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string dob = ReadFile(dir / "adv/photo.dob");
    ASSERT_EQ(dob.size(), 2u + 32u);
    EXPECT_EQ(dob.substr(0, 2), "\x08\x08");
    // Lossy, but black stays near black and white near white.
    for (std::size_t i = 2; i < dob.size(); ++i) {
        const int first = dob[i] & 0x0F, second = (dob[i] >> 4) & 0x0F;
        const bool left = (i - 2) % 4 < 2;
        EXPECT_EQ(left ? first >= 13 && second >= 13 : first <= 2 && second <= 2, true) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, EncodedPhoto,
    testing::Values(Encoded{"Heic", "heif-enc", "heif-enc -q 90 -o out.heic in.png", "out.heic"},
                    Encoded{"Avif", "avifenc", "avifenc in.png out.avif", "out.avif"},
                    Encoded{"WebP", "convert", "convert in.png -define webp:lossless=true out.webp", "out.webp"}),
    [](const testing::TestParamInfo<Encoded>& info) { return info.param.name; });

// GdkPixbuf given a list of no loaders at all: each format's message says
// which Debian package brings its decoder.
TEST(PictureFormatsCli, MissingDecoderNamesThePackageToInstall) {
    TempDir dir;
    WriteFile(dir / "none.cache", "");
    WriteFile(dir / "phone.heic", std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24));
    WriteFile(dir / "art.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"1\"/>");
    WriteFile(dir / "old.tga", Str(testing_support::BuildTga(1, 1, {0})));
    const auto run = testing_support::RunIn(
        dir, "env", "GDK_PIXBUF_MODULE_FILE=none.cache '" PANELCAST_CLI "' convert phone.heic art.svg old.tga");
    EXPECT_EQ(run.status, 1);
    for (const char* line :
         {"phone.heic: not a picture that can be read: no decoder for HEIF pictures is installed (install the "
          "Debian package heif-gdk-pixbuf)",
          "art.svg: not a picture that can be read: no decoder for SVG pictures is installed (install the Debian "
          "package librsvg2-common)",
          "old.tga: not a picture that can be read: no decoder for TGA pictures is installed (install the Debian "
          "package libgdk-pixbuf-2.0-0)"})
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "adv/advertising.index"));
}

}  // namespace
}  // namespace panelcast

namespace panelcast {
namespace {

// A vector picture under --fit is drawn to fill the box, whatever its own
// size: a 16 x 16 icon as large as a photo, drawn sharp at that size.
TEST(PictureFormatsCli, SvgUnderFitFillsTheBox) {
    struct Case {
        const char* svgSize;  // width and height of the drawing
        const char* options;
        int width, height;
    };
    const Case cases[] = {
        {"width=\"16\" height=\"16\"", "", 16, 16},  // the plain conversion: its own size
        {"width=\"16\" height=\"16\"", "--fit", 255, 255},
        {"width=\"16\" height=\"16\"", "--fit=100x50", 50, 50},
        {"width=\"40\" height=\"20\"", "--photo", 255, 128},
        {"width=\"2000\" height=\"1000\"", "--fit", 255, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.svgSize) + " " + c.options);
        TempDir dir;
        // Its left half black, its right half white.
        WriteFile(dir / "icon.svg", std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.svgSize +
                                        " viewBox=\"0 0 2 2\" preserveAspectRatio=\"none\"><rect width=\"2\" "
                                        "height=\"2\" fill=\"#fff\"/><rect width=\"1\" height=\"2\"/></svg>\n");
        const auto run = RunCli(dir, std::string("convert ") + c.options + " icon.svg");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string dob = ReadFile(dir / "adv/icon.dob");
        ASSERT_GE(dob.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(dob[0]), c.width);
        EXPECT_EQ(static_cast<unsigned char>(dob[1]), c.height);
        // Two levels a byte, the first in the low nibble, row after row.
        ASSERT_EQ(dob.size(), 2 + (static_cast<std::size_t>(c.width) * c.height + 1) / 2);
        const auto level = [&](int x, int y) {
            const std::size_t at = static_cast<std::size_t>(y) * c.width + x;
            const auto byte = static_cast<unsigned char>(dob[2 + at / 2]);
            return at % 2 == 0 ? byte & 0x0F : byte >> 4;
        };
        EXPECT_EQ(level(c.width / 4, c.height / 2), 15);
        EXPECT_EQ(level(3 * c.width / 4, c.height / 2), 0);
    }
}

}  // namespace
}  // namespace panelcast
