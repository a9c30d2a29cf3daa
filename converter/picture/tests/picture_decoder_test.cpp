// The picture decoder and the memory picture it is drawn into.
#include "converter/picture/picture_decoder.h"
#include "converter/picture/memory_picture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/picture_bytes.h"

namespace panelcast {
namespace {

using testing_support::BmpKind;
using testing_support::BuildBmp;
using testing_support::BuildGif;
using testing_support::GifFrameSpec;

constexpr std::uint32_t kOpaque = 0xFF000000;

struct BmpCase {
    const char* name;
    BmpKind kind;
    // What the decoder gives for the colours white, black, red / green, blue,
    // mid gray (5-6-5 loses low bits).
    std::vector<std::uint32_t> expected;
};

void PrintTo(const BmpCase& c, std::ostream* out) { *out << c.name; }

class BmpDecoding : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpDecoding, GivesThePixelsTopRowFirst) {
    std::string reason;
    const std::vector<std::uint32_t> source = {kOpaque | 0xFFFFFF, kOpaque | 0x000000, kOpaque | 0xFF0000,
                                               kOpaque | 0x00FF00, kOpaque | 0x0000FF, kOpaque | 0x808080};
    const auto bytes = BuildBmp(3, 2, source, GetParam().kind);
    const auto picture = DecodePicture(bytes.data(), bytes.size(), reason);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->pixels, GetParam().expected);
}

const std::vector<std::uint32_t> kExact = {kOpaque | 0xFFFFFF, kOpaque | 0x000000, kOpaque | 0xFF0000,
                                           kOpaque | 0x00FF00, kOpaque | 0x0000FF, kOpaque | 0x808080};

INSTANTIATE_TEST_SUITE_P(
    Kinds, BmpDecoding,
    testing::Values(BmpCase{"Rgb24", BmpKind::Rgb24, kExact},
                    BmpCase{"TopDown", BmpKind::Rgb24TopDown, kExact},
                    BmpCase{"Rgb565",
                            BmpKind::Rgb565,
                            {kOpaque | 0xFFFFFF, kOpaque | 0x000000, kOpaque | 0xFF0000, kOpaque | 0x00FF00,
                             kOpaque | 0x0000FF, kOpaque | 0x848284}},
                    BmpCase{"Bitfields32", BmpKind::Bitfields32, kExact},
                    BmpCase{"Os2", BmpKind::Os2Rgb24, kExact}, BmpCase{"Rle8", BmpKind::Rle8, kExact}),
    [](const testing::TestParamInfo<BmpCase>& info) { return info.param.name; });

// Many writers leave the fourth byte of 32-bit pixels 0; read as alpha it
// would make the whole picture vanish.
TEST(PictureDecoder, BitmapPixelsAreOpaqueWhateverTheirFourthByte) {
    std::string reason;
    const auto bytes = BuildBmp(2, 1, {0x80FF0000, 0x00000000}, BmpKind::Bitfields32);
    const auto picture = DecodePicture(bytes.data(), bytes.size(), reason);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{kOpaque | 0xFF0000, kOpaque | 0x000000}));
}

// A parallel run decodes on workers that end while the others go on
// converting; what a thread set up to decode must outlive neither. (Windows
// once released its imaging factory at a worker's end from memory freed
// already, and the program died when another thread had reused it.) Here
// one thread keeps taking small blocks and filling them while the workers
// come and go.
TEST(PictureDecoder, DecodesOnThreadsThatComeAndGo) {
    const auto bytes = BuildBmp(2, 1, {0xFF0000, 0x00FF00}, BmpKind::Bitfields32);
    std::atomic<bool> done{false};
    std::thread busy([&] {
        while (!done) {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (std::size_t size = 8; size <= 64; size += 8) {
                blocks.push_back(std::make_unique<char[]>(size));
                std::memset(blocks.back().get(), 0xFF, size);
            }
        }
    });
    std::atomic<int> decoded{0};
    for (int round = 0; round < 100; ++round) {
        std::vector<std::thread> workers;
        for (int i = 0; i < 3; ++i)
            workers.emplace_back([&] {
                std::string reason;
                if (DecodePicture(bytes.data(), bytes.size(), reason)) ++decoded;
            });
        for (auto& worker : workers) worker.join();
    }
    done = true;
    busy.join();
    std::string reason;
    EXPECT_TRUE(DecodePicture(bytes.data(), bytes.size(), reason)) << reason;
    EXPECT_EQ(decoded, 300);
}

TEST(PictureDecoder, ReadsPngWithItsAlpha) {
    std::string reason;
    const std::vector<std::uint32_t> pixels = {0xFF102030, 0x00000000, 0x80FFFFFF, 0xFF000000};
    const auto bytes = testing_support::BuildPng(2, 2, pixels);
    const auto picture = DecodePicture(bytes.data(), bytes.size(), reason);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->pixels, pixels);
}

TEST(PictureDecoder, SomethingThatIsNoPictureDoesNotDecode) {
    std::string reason;
    const std::string text = "Just a line of text.\n";
    EXPECT_FALSE(DecodePicture(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), reason));
    EXPECT_FALSE(DecodePicture(nullptr, 0, reason));
    // A bitmap cut short in its header.
    auto bytes = BuildBmp(16, 16, std::vector<std::uint32_t>(256, kOpaque));
    bytes.resize(30);
    EXPECT_FALSE(DecodePicture(bytes.data(), bytes.size(), reason));
}

// Headers that would make the loader reserve far more memory than the file
// could ever fill are refused before the loader sees them.
TEST(PictureDecoder, ImplausibleHeadersDoNotDecode) {
    std::string reason;
    auto bytes = BuildBmp(4, 4, std::vector<std::uint32_t>(16, kOpaque));
    ASSERT_TRUE(DecodePicture(bytes.data(), bytes.size(), reason));
    auto header = bytes;
    header[14] = 0x2F, header[15] = 0x00, header[16] = 0x70, header[17] = 0x00;  // header size
    EXPECT_FALSE(DecodePicture(header.data(), header.size(), reason));
    auto huge = bytes;
    huge[18] = 0x00, huge[19] = 0x00, huge[20] = 0x01, huge[21] = 0x00;  // 65536 wide
    huge[22] = 0x00, huge[23] = 0x02, huge[24] = 0x00, huge[25] = 0x00;  // 512 high
    EXPECT_FALSE(DecodePicture(huge.data(), huge.size(), reason));
    auto offset = bytes;
    offset[12] = 0x46, offset[13] = 0xFF;  // pixels 4 GB into a file of a few bytes
    EXPECT_FALSE(DecodePicture(offset.data(), offset.size(), reason));
    auto palette = bytes;
    palette[46] = palette[47] = palette[48] = palette[49] = 0xB4;  // colours used
    EXPECT_FALSE(DecodePicture(palette.data(), palette.size(), reason));
}

// A 4 x 3 screen with a 2 x 2 frame at (1, 1) whose index 2 is transparent.
std::vector<std::uint8_t> FrameGif() {
    GifFrameSpec frame;
    frame.left = 1;
    frame.top = 1;
    frame.width = 2;
    frame.height = 2;
    frame.indices = {1, 2, 3, 1};
    frame.transparentIndex = 2;
    return BuildGif(4, 3, {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF}, {frame});
}

TEST(PictureDecoder, WholeGifStaysOnItsScreenTransparentAroundTheFrame) {
    std::string reason;
    const auto bytes = FrameGif();
    const auto picture = DecodePicture(bytes.data(), bytes.size(), reason);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 4);
    ASSERT_EQ(picture->height, 3);
    const std::vector<std::uint32_t> expected = {
        0,
        0,
        0,
        0,  //
        0,
        kOpaque | 0xFF0000,
        0,
        0,  //
        0,
        kOpaque | 0x0000FF,
        kOpaque | 0xFF0000,
        0,
    };
    EXPECT_EQ(picture->pixels, expected);
}

TEST(PictureDecoder, CutOutFrameIsDecodedAtItsOwnSize) {
    std::string reason;
    const auto frame = DecodeGifFrame(FrameGif(), reason);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 2);
    EXPECT_EQ(frame->height, 2);
    EXPECT_EQ(frame->pixels,
              (std::vector<std::uint32_t>{kOpaque | 0xFF0000, 0, kOpaque | 0x0000FF, kOpaque | 0xFF0000}));
    // A frame far outside a huge screen costs only its own pixels.
    GifFrameSpec far = testing_support::FrameSpec(60000, 60000, 1, 1, {1});
    const auto lone = DecodeGifFrame(BuildGif(65535, 65535, {0xFFFFFF, 0x000000}, {far}), reason);
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->pixels, (std::vector<std::uint32_t>{kOpaque | 0x000000}));
    GifFrameSpec empty = testing_support::FrameSpec(0, 0, 0, 2, {});
    EXPECT_FALSE(DecodeGifFrame(BuildGif(4, 3, {0xFFFFFF, 0x000000}, {empty}), reason));
    EXPECT_EQ(reason, "the frame is 0 x 2 pixels");
}

struct SignatureCase {
    const char* name;
    std::string bytes;
    const char* format;  // null: no raster picture
};

void PrintTo(const SignatureCase& c, std::ostream* out) { *out << c.name; }

class RasterSignature : public testing::TestWithParam<SignatureCase> {};

// Without a name, only a binary signature makes a picture: a text format
// such as SVG is never handed to a decoder.
TEST_P(RasterSignature, NamesTheFormatOrNone) {
    const auto& c = GetParam();
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const char* format = RasterFormatOf(data, c.bytes.size());
    if (c.format == nullptr) {
        EXPECT_EQ(format, nullptr);
        std::string reason;
        EXPECT_FALSE(DecodePicture(data, c.bytes.size(), reason));
        EXPECT_NE(reason.find("no picture format"), std::string::npos) << reason;
    } else {
        ASSERT_NE(format, nullptr);
        EXPECT_STREQ(format, c.format);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RasterSignature,
    testing::Values(
        SignatureCase{"Gif87", "GIF87a....", "GIF"}, SignatureCase{"Gif89", "GIF89a....", "GIF"},
        SignatureCase{"GifOtherVersion", "GIF90a....", nullptr}, SignatureCase{"Bmp", "BM......", "BMP"},
        SignatureCase{"Png", "\x89PNG\r\n\x1a\n..", "PNG"}, SignatureCase{"Jpeg", "\xFF\xD8\xFF\xE0", "JPEG"},
        SignatureCase{"TiffIntel", std::string("II*\0", 4), "TIFF"},
        SignatureCase{"TiffMotorola", std::string("MM\0*", 4), "TIFF"},
        SignatureCase{"Ico", std::string("\0\0\1\0\1\0", 6), "ICO"},
        SignatureCase{"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "WebP"},
        SignatureCase{"RiffWave", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), nullptr},
        SignatureCase{"Svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"99999\" height=\"99999\"/>",
                      nullptr},
        SignatureCase{"BinaryPnm", "P6\n30000 30000\n255\n", "PNM"},
        SignatureCase{"PlainPnm", "P3\n2 1\n255\n0 0 0 255 255 255\n", nullptr},
        SignatureCase{"Text", "Just a line of text.\n", nullptr}),
    [](const testing::TestParamInfo<SignatureCase>& info) { return info.param.name; });

// The loader says the size before it takes memory for the pixels; a size
// over the limit stops it there, whatever the format.
TEST(PictureDecoder, RefusesAnOversizedPictureBeforeItsPixels) {
    // A PNG header of 30000 x 30000 followed by nothing more.
    const auto png = testing_support::BuildPngWithoutPixels(30000, 30000);
    std::string reason;
    EXPECT_FALSE(DecodePicture(png.data(), png.size(), reason));
    EXPECT_NE(reason.find("30000 x 30000 pixels, more than"), std::string::npos) << reason;

    // A JPEG start of frame of 30000 x 30000 (baseline, three components).
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x75, 0x30, 0x75,
                                            0x30, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
                                            0x01, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11,
                                            0x03, 0x11, 0x00, 0x3F, 0x00, 0xFF, 0xD9};
    reason.clear();
    EXPECT_FALSE(DecodePicture(jpeg.data(), jpeg.size(), reason));
    EXPECT_NE(reason.find("30000 x 30000 pixels, more than"), std::string::npos) << reason;
}

// Fitted, a picture is bounded by the memory its decode takes: a JPEG,
// decoded scaled, may be as large as the format allows unless its decoder
// must hold it whole (progressive); others are decoded whole, or (a PNG, a
// TIFF, on Linux) row by row and bounded by the time all their pixels take.
TEST(PictureDecoder, FittedDecodeIsBoundedByMemory) {
    // Two quantisation tables, a start of frame of 30000 x 30000 (three
    // components), then a start of scan and the end: baseline (0xC0) or
    // progressive (0xC2).
    auto jpegHeader = [](std::uint8_t frameMarker) {
        std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x84};
        for (std::uint8_t table : {0, 1}) {
            bytes.push_back(table);
            bytes.insert(bytes.end(), 64, 1);
        }
        const std::uint8_t rest[] = {0xFF, frameMarker, 0x00, 0x11, 0x08, 0x75, 0x30, 0x75, 0x30, 0x03, 0x01,
                                     0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xDA, 0x00,
                                     0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00,
                                     0xFF, 0xD9};
        bytes.insert(bytes.end(), std::begin(rest), std::end(rest));
        return bytes;
    };
    auto withoutEnd = [](std::vector<std::uint8_t> bytes) {
        bytes.resize(bytes.size() - 2);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"PNG of 100 million pixels", testing_support::BuildPngWithoutPixels(10000, 10000),
         "the picture is 10000 x 10000 pixels, and decoding it would take 382 MB, more than the 300 MB"},
#else
        // Fitted as its rows are decoded, it would take little memory but
        // the time of all its pixels.
        {"PNG of 100 million pixels", testing_support::BuildPngWithoutPixels(10000, 10000),
         "the picture is 10000 x 10000 pixels, more than the 78643200 pixels that are fitted"},
#endif
        {"progressive JPEG", jpegHeader(0xC2), "30000 x 30000 pixels, and decoding it would take"},
#ifdef _WIN32
        // Windows decodes every JPEG whole before it scales it.
        {"baseline JPEG", withoutEnd(jpegHeader(0xC0)), "30000 x 30000 pixels, and decoding it would take"},
#else
        // Its size passes; the file ends where its pixels should begin.
        {"baseline JPEG", withoutEnd(jpegHeader(0xC0)), "the picture data ends early"},
#endif
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(DecodeFitted(c.bytes.data(), c.bytes.size(), 255, 255, reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

TEST(PictureDecoder, DamagedPictureSaysWhy) {
    auto png = testing_support::BuildPng(2, 2, std::vector<std::uint32_t>(4, kOpaque));
    png[20] ^= 1;  // the header no longer matches its checksum
    std::string reason;
    EXPECT_FALSE(DecodePicture(png.data(), png.size(), reason));
    EXPECT_EQ(reason.rfind("the PNG data is damaged", 0), 0u) << reason;
}

TEST(MemoryPicture, FillCopyAndPasteAreClipped) {
    MemoryPicture surface(3, 2);
    surface.Fill(Rect{-1, -1, 2, 1}, 0x00332211);  // colour reference 0x00BBGGRR
    const Bitmap all = surface.Copy(Rect{0, 0, 3, 2});
    EXPECT_EQ(all.pixels, (std::vector<std::uint32_t>{0x112233, 0x112233, 0, 0, 0, 0}));
    const Bitmap outside = surface.Copy(Rect{1, 0, 4, 1});
    EXPECT_EQ(outside.pixels, (std::vector<std::uint32_t>{0x112233, 0, 0}));
    EXPECT_FALSE(surface.Copy(Rect{2, 0, 2, 1}).width);

    surface.Paste(Bitmap{2, 1, {0xAAAAAA, 0xBBBBBB}}, 2, 1);
    EXPECT_EQ(surface.Copy(Rect{2, 1, 3, 2}).pixels, (std::vector<std::uint32_t>{0xAAAAAA}));
}

TEST(MemoryPicture, RenderLeavesTransparentPixelsAndBlendsPartialOnes) {
    MemoryPicture surface(4, 1);
    surface.Fill(Rect{0, 0, 4, 1}, 0x00000000);
    const DecodedPicture picture{4, 1, {0xFFFFFFFF, 0x00FFFFFF, 0x80FFFFFF, 0x40FF0000}};
    ASSERT_TRUE(surface.Render(picture, 0, 0));
    EXPECT_EQ(surface.Copy(Rect{0, 0, 4, 1}).pixels,
              (std::vector<std::uint32_t>{0xFFFFFF, 0x000000, 0x808080, 0x400000}));
    EXPECT_FALSE(surface.Render(DecodedPicture{}, 0, 0));
}

}  // namespace
}  // namespace panelcast
