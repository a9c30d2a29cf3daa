// A photo that records how the camera was held stands upright on the panel
// with or without options, as every viewer shows it: JPEG and TIFF by their
// EXIF orientation, WebP by its EXIF chunk, HEIF and AVIF by their irot box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/cli_run.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::TempDir;

// The sides differ so that a quarter turn shows in the picture's size, and both are even so that a
// DOB row ends on a whole byte either way up.
constexpr int kWidth = 40, kHeight = 20;  // as stored, its left half black
bool BlackAt(int x, int) { return x < kWidth / 2; }

void PutLe32(std::string& out, std::size_t value) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A TIFF header whose first directory holds the orientation alone.
std::string ExifTiff(int orientation) {
    std::string tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    // The value field is four bytes, low byte first, so one byte for an orientation of 1 to 8 and
    // three zeros fill it. The whole comes to 26 bytes.
    tiff += static_cast<char>(orientation);
    tiff += std::string(3, '\0');
    tiff += std::string(4, '\0');  // no next directory
    return tiff;
}

// A simple WebP (RIFF, WEBP, one VP8L or VP8 chunk) made extended, with an
// EXIF chunk recording orientation after its picture.
std::string WithWebpExif(const std::string& webp, int orientation) {
    std::string chunks = "VP8X";
    PutLe32(chunks, 10);
    chunks += std::string("\x08\0\0\0", 4);  // flags: EXIF
    // The format stores a side less one, low byte first: 40 becomes 27 00 00 and 20 becomes 13 00
    // 00.
    for (const int side : {kWidth - 1, kHeight - 1})
        for (int k = 0; k < 3; ++k) chunks += static_cast<char>((side >> (8 * k)) & 0xFF);
    // Drops the old "RIFF", size and "WEBP", 12 bytes, and keeps the picture chunk. A webp shorter
    // than that would throw, so callers must not pass an empty one.
    chunks += webp.substr(12);
    const std::string exif = ExifTiff(orientation);
    chunks += "EXIF";
    PutLe32(chunks, exif.size());
    chunks += exif;
    std::string out = "RIFF";
    // The RIFF size counts what comes after it: the four letters "WEBP" and the chunks.
    PutLe32(out, chunks.size() + 4);
    return out + "WEBP" + chunks;
}

bool HaveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Made at test time by an encoder from in.png: empty when it is missing.
std::string Encoded(const TempDir& dir, const std::string& tool, const std::string& command, const char* out) {
    if (!HaveTool(tool)) return {};
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(BlackAt(x, y) ? 0xFF000000 : 0xFFFFFFFF);
    testing_support::WriteFile(dir / "in.png", testing_support::BuildPng(kWidth, kHeight, pixels));
    const std::string make = "cd '" + dir.Path().string() + "' && " + command + " >/dev/null 2>&1";
    // A failing encoder also gives an empty string, which the test takes as a reason to skip.
    if (std::system(make.c_str()) != 0) return {};
    return ReadFile(dir / out);
}

std::string Str(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Where the stored left half, the black one, ends up once the picture is upright.
enum class Upright { LeftOnTop, LeftAtBottom, LeftOnRight, AsStored };

struct OrientedCase {
    const char* name;
    // A function, so that an encoder runs within the test that needs it and in that test's folder.
    std::function<std::string(const TempDir&)> make;  // the file; empty: its encoder is missing
    const char* file;
    Upright upright;
};

void PrintTo(const OrientedCase& c, std::ostream* os) { *os << c.name; }

class OrientedPhoto : public testing::TestWithParam<OrientedCase> {};

// The picture lies well within the panel's 255 x 255, so --fit and --photo are expected to give
// the same size as no option at all.
TEST_P(OrientedPhoto, StandsUprightWithOrWithoutOptions) {
    const OrientedCase& c = GetParam();
    TempDir dir;
    const std::string bytes = c.make(dir);
    if (bytes.empty()) GTEST_SKIP() << "its encoder is not installed (scripts/install-deps installs it)";
    testing_support::WriteFile(dir / c.file, bytes);
    // A quarter turn swaps the sides: 40 x 20 becomes 20 x 40. Either way the DOB is 2 + 400 bytes
    // long.
    const bool swap = c.upright == Upright::LeftOnTop || c.upright == Upright::LeftAtBottom;
    const int width = swap ? kHeight : kWidth, height = swap ? kWidth : kHeight;
    for (const char* options : {"", "--fit ", "--photo "}) {
        SCOPED_TRACE(options);
        // An option ends in a space so that the file name can follow it directly. --clear starts
        // the package afresh, so a picture left by the previous round cannot pass for this one's.
        const auto run = RunCli(dir, std::string("convert --clear ") + options + c.file);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string dob = ReadFile(dir / ("adv/" + fs::path(c.file).stem().string() + ".dob"));
        ASSERT_EQ(dob.size(), 2u + static_cast<std::size_t>(width * height / 2));
        ASSERT_EQ(static_cast<unsigned char>(dob[0]), width);
        ASSERT_EQ(static_cast<unsigned char>(dob[1]), height);
        // Rows are width / 2 bytes, two levels a byte, an even x in the low nibble. In a picture
        // 20 wide, (10, 10) is the low nibble of byte 2 + 10 * 10 + 5 = 107.
        const auto level = [&](int x, int y) {
            const auto byte = static_cast<unsigned char>(dob[2 + y * (width / 2) + x / 2]);
            return x % 2 == 0 ? byte & 0x0F : byte >> 4;
        };
        // A pixel in the middle of each half, away from the edge a lossy
        // encoder blurs.
        int blackX = width / 4, blackY = height / 2, whiteX = 3 * width / 4, whiteY = height / 2;
        // In 20 x 40 the black sample is (10, 10) and the white one (10, 30); LeftAtBottom
        // exchanges them.
        if (c.upright == Upright::LeftOnTop) blackX = whiteX = width / 2, blackY = height / 4, whiteY = 3 * height / 4;
        if (c.upright == Upright::LeftAtBottom)
            blackX = whiteX = width / 2, blackY = 3 * height / 4, whiteY = height / 4;
        // A half turn keeps the size and exchanges the samples, (10, 10) and (30, 10).
        if (c.upright == Upright::LeftOnRight) std::swap(blackX, whiteX);
        // Level 15 is black and 0 is white; the margin of two allows for lossy encoders.
        EXPECT_GE(level(blackX, blackY), 13);
        EXPECT_LE(level(whiteX, whiteY), 2);
    }
}

std::string Jpeg(int orientation) {
    testing_support::JpegShape shape;
    shape.kind = testing_support::JpegKind::Yuv444;
    shape.width = kWidth;
    shape.height = kHeight;
    const Bytes jpeg = testing_support::BuildJpeg(shape, [](int x, int y, int) { return BlackAt(x, y) ? 0 : 255; });
    return Str(testing_support::WithExifOrientation(jpeg, orientation));
}

std::string Tiff(int orientation) {
    testing_support::TiffPage page;
    page.width = kWidth;
    page.height = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) page.pixels.push_back(BlackAt(x, y) ? 0x000000 : 0xFFFFFF);
    page.orientation = orientation;
    return Str(testing_support::BuildTiff({page}));
}

// Orientation 6 asks for a quarter turn clockwise, which brings the left side to the top; 8 is the
// turn the other way and 3 a half turn. Tiff1 and Bmp are the controls: nothing to turn, so
// nothing may move.
INSTANTIATE_TEST_SUITE_P(
    Formats, OrientedPhoto,
    testing::Values(
        OrientedCase{"Jpeg6", [](const TempDir&) { return Jpeg(6); }, "phone.jpg", Upright::LeftOnTop},
        OrientedCase{"Jpeg3", [](const TempDir&) { return Jpeg(3); }, "phone.jpg", Upright::LeftOnRight},
        OrientedCase{"Jpeg8BigEndian",
                     [](const TempDir&) {
                         testing_support::JpegShape shape;
                         shape.width = kWidth;
                         shape.height = kHeight;
                         return Str(testing_support::WithExifOrientation(
                             testing_support::BuildJpeg(shape,
                                                        [](int x, int y, int) { return BlackAt(x, y) ? 0 : 255; }),
                             8, true));
                     },
                     "phone.jpg", Upright::LeftAtBottom},
        OrientedCase{"Tiff6", [](const TempDir&) { return Tiff(6); }, "scan.tif", Upright::LeftOnTop},
        OrientedCase{"Tiff1", [](const TempDir&) { return Tiff(1); }, "scan.tif", Upright::AsStored},
        OrientedCase{"WebP8",
                     [](const TempDir& dir) {
                         const std::string webp = Encoded(dir, "convert",
                                                          "convert in.png -define webp:lossless=true out.webp",
                                                          "out.webp");
                         // An empty string goes back as it is for the test to skip: WithWebpExif
                         // would throw on it.
                         return webp.empty() ? webp : WithWebpExif(webp, 8);
                     },
                     "phone.webp", Upright::LeftAtBottom},
        // irot 1: a quarter turn anticlockwise, done by the decoder.
        OrientedCase{"AvifIrot",
                     [](const TempDir& dir) {
                         return Encoded(dir, "avifenc", "avifenc --irot 1 in.png out.avif", "out.avif");
                     },
                     "phone.avif", Upright::LeftAtBottom},
        OrientedCase{"Bmp",
                     [](const TempDir&) {
                         std::vector<std::uint32_t> pixels;
                         for (int y = 0; y < kHeight; ++y)
                             for (int x = 0; x < kWidth; ++x)
                                 pixels.push_back(BlackAt(x, y) ? 0xFF000000 : 0xFFFFFFFF);
                         return Str(testing_support::BuildBmp(kWidth, kHeight, pixels));
                     },
                     "plain.bmp", Upright::AsStored}),
    [](const testing::TestParamInfo<OrientedCase>& info) { return std::string(info.param.name); });

}  // namespace
