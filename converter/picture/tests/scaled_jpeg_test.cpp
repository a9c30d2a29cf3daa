// JPEGs decoded scaled by libjpeg straight from memory: the same pixels as
// GdkPixbuf's loader gives at that size, the same in bands (at restart
// markers) as in one decoder, and damage reported as the one decoder
// reports it.
#include "converter/picture/scaled_jpeg.h"

#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "converter/picture/picture_decoder.h"
#include "converter/picture/picture_format.h"
#include "tests/support/jpeg_bytes.h"

namespace panelcast {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing_support::JpegShape;
using Kind = testing_support::JpegKind;

// A picture with colour detail finer than the chroma sampling, sharp edges
// and noise, so that upsampling, the inverse DCT and rounding all show.
std::uint8_t Sample(int x, int y, int channel) {
    std::uint32_t noise = static_cast<std::uint32_t>(x) * 73856093u ^
                          static_cast<std::uint32_t>(y) * 19349663u ^
                          static_cast<std::uint32_t>(channel) * 83492791u;
    noise = (noise ^ (noise >> 13)) * 0x5bd1e995u;
    const int base = channel == 0   ? (x * 5 + y * 3)
                     : channel == 1 ? ((x / 3 + y / 5) % 2) * 180
                                    : (x * y) / 7;
    return static_cast<std::uint8_t>((base + static_cast<int>((noise >> 24) & 31)) & 0xFF);
}

Bytes EncodeJpeg(const JpegShape& shape) { return testing_support::BuildJpeg(shape, Sample); }

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // packed, top row first
};

Pixels PixelsOf(GdkPixbuf* pixbuf) {
    Pixels pixels;
    if (pixbuf == nullptr) return pixels;
    pixels.width = gdk_pixbuf_get_width(pixbuf);
    pixels.height = gdk_pixbuf_get_height(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guint8* bytes = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels.rgb.push_back(bytes[static_cast<std::ptrdiff_t>(y) * stride + x * channels + c]);
    return pixels;
}

// Decoded with up to processors bands; usedBands, when given, says in how
// many. The rows are written with a pitch wider than the picture, whose
// padding must stay as it was; with alpha, each pixel's fourth byte must be
// 255 (and is left out of the result).
Pixels Scaled(const Bytes& jpeg, int denom, unsigned processors, std::string* reason = nullptr,
              unsigned* usedBands = nullptr, bool alpha = false) {
    ScaledJpeg decoder(jpeg.data(), jpeg.size());
    JpegInfo info;
    std::string why;
    if (!decoder.ReadInfo(info, why)) {
        if (reason) *reason = why;
        return {};
    }
    const JpegSize size = ScaledJpegSize(info, denom);
    constexpr std::uint8_t kPadding = 0xA5;
    const std::size_t channels = alpha ? 4 : 3, row = std::size_t(size.width) * channels, stride = row + 5;
    std::vector<std::uint8_t> buffer(stride * std::size_t(size.height), kPadding);
    const bool decoded =
        decoder.Decode(denom, JpegTarget{buffer.data(), stride, alpha}, kMaxDecodeBytes, why, processors);
    if (reason) *reason = why;
    if (usedBands) *usedBands = decoder.BandsDecoded();
    if (!decoded) return {};
    Pixels pixels{size.width, size.height, {}};
    for (int y = 0; y < size.height; ++y) {
        const std::uint8_t* at = buffer.data() + std::size_t(y) * stride;
        for (int x = 0; x < size.width; ++x, at += channels) {
            pixels.rgb.insert(pixels.rgb.end(), at, at + 3);
            if (alpha) {
                EXPECT_EQ(at[3], 0xFF) << x << ", " << y;
            }
        }
        EXPECT_TRUE(std::all_of(at, at + 5, [](std::uint8_t b) { return b == kPadding; })) << "row " << y;
    }
    return pixels;
}

void AskForSize(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    const int denom = *static_cast<int*>(data);
    gdk_pixbuf_loader_set_size(loader, (width + denom - 1) / denom, (height + denom - 1) / denom);
}

// GdkPixbuf's loader asked for 1/denom of each side, which it turns into
// the same libjpeg scaling.
Pixels ThroughLoader(const Bytes& jpeg, int denom) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
    g_signal_connect(loader, "size-prepared", G_CALLBACK(AskForSize), &denom);
    const bool written = gdk_pixbuf_loader_write(loader, jpeg.data(), jpeg.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    Pixels pixels = written && closed ? PixelsOf(gdk_pixbuf_loader_get_pixbuf(loader)) : Pixels{};
    g_object_unref(loader);
    return pixels;
}

struct Difference {
    int largest = 0;
    double share = 0;  // of the samples that differ at all
};

Difference Compare(const Pixels& a, const Pixels& b) {
    Difference difference;
    std::size_t differing = 0;
    for (std::size_t k = 0; k < a.rgb.size() && k < b.rgb.size(); ++k) {
        const int d = std::abs(int{a.rgb[k]} - int{b.rgb[k]});
        difference.largest = std::max(difference.largest, d);
        differing += d != 0;
    }
    difference.share = a.rgb.empty() ? 0 : static_cast<double>(differing) / static_cast<double>(a.rgb.size());
    return difference;
}

struct LoaderCase {
    const char* name;
    JpegShape shape;
};

void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

class ScaledJpegAgainstLoader : public testing::TestWithParam<LoaderCase> {};

// The decoder leaves libjpeg's choices (inverse DCT, fancy upsampling) as
// GdkPixbuf's loader leaves them, so the pixels are the loader's at every
// scale.
TEST_P(ScaledJpegAgainstLoader, GivesTheLoadersPixels) {
    const Bytes jpeg = EncodeJpeg(GetParam().shape);
    for (int denom : {1, 2, 4, 8}) {
        const Pixels ours = Scaled(jpeg, denom, 1);
        // With an alpha byte, as a CMYK JPEG is decoded for fitting.
        const Pixels withAlpha = Scaled(jpeg, denom, 1, nullptr, nullptr, true);
        EXPECT_TRUE(withAlpha.rgb == ours.rgb) << denom;
        const Pixels theirs = ThroughLoader(jpeg, denom);
        ASSERT_EQ(ours.width, (GetParam().shape.width + denom - 1) / denom) << denom;
        ASSERT_EQ(ours.height, (GetParam().shape.height + denom - 1) / denom) << denom;
        ASSERT_EQ(ours.width, theirs.width) << denom;
        ASSERT_EQ(ours.height, theirs.height) << denom;
        const Difference difference = Compare(ours, theirs);
        EXPECT_EQ(difference.largest, 0) << "1/" << denom << ": " << difference.share * 100 << " % differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScaledJpegAgainstLoader,
                         testing::Values(LoaderCase{"Yuv420", {Kind::Yuv420, 75, 41}},
                                         LoaderCase{"Yuv422", {Kind::Yuv422, 75, 41}},
                                         LoaderCase{"Yuv444", {Kind::Yuv444, 75, 41}},
                                         LoaderCase{"Gray", {Kind::Gray, 75, 41}},
                                         LoaderCase{"Cmyk", {Kind::Cmyk, 75, 41}},
                                         LoaderCase{"Progressive", {Kind::Yuv420, 75, 41, true}},
                                         LoaderCase{"Restarts", {Kind::Yuv420, 75, 41, false, 1}}),
                         [](const testing::TestParamInfo<LoaderCase>& info) { return info.param.name; });

// The largest reduction that leaves 15/8 of the fitted size in each side.
TEST(ScaledJpeg, DenominatorLeavesFifteenEighthsOfTheTarget) {
    struct Case {
        int width, height, targetWidth, targetHeight, denom;
    };
    const Case cases[] = {
        {4000, 3000, 255, 191, 8},                             // 500 x 375: 1.96 times
        {4032, 3024, 255, 191, 8}, {3840, 2160, 255, 143, 8},  // 480 x 270: 1.88 and 1.89 times
        {3808, 2142, 255, 143, 4},                             // 476 wide at 1/8: 1.867 times
        {3000, 4000, 191, 255, 8},                             // standing: the same in the other side
        {2000, 1500, 255, 191, 4}, {1000, 750, 255, 191, 2},  {600, 450, 255, 191, 1},
        {255, 191, 255, 191, 1},   {8000, 40, 255, 1, 8},  // 1000 x 5 at 1/8
        {1, 1, 1, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaledJpegDenominator(c.width, c.height, c.targetWidth, c.targetHeight), c.denom)
            << c.width << " x " << c.height << " to " << c.targetWidth << " x " << c.targetHeight;
}

struct BandCase {
    const char* name;
    JpegShape shape;
    unsigned processors;  // Decode may keep busy
    unsigned used;        // the bands it is cut into
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }

class ScaledJpegInBands : public testing::TestWithParam<BandCase> {};

// Tall enough for several bands of 16 rows of MCUs at least.
TEST_P(ScaledJpegInBands, GivesOneDecodersPixels) {
    const Bytes jpeg = EncodeJpeg(GetParam().shape);
    for (int denom : {2, 4, 8}) {
        unsigned used = 0;
        const Pixels serial = Scaled(jpeg, denom, 1);
        const Pixels banded = Scaled(jpeg, denom, GetParam().processors, nullptr, &used);
        ASSERT_GT(serial.width, 0);
        EXPECT_EQ(used, GetParam().used) << "1/" << denom;
        EXPECT_EQ(banded.width, serial.width);
        EXPECT_EQ(banded.height, serial.height);
        EXPECT_TRUE(banded.rgb == serial.rgb) << "1/" << denom;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScaledJpegInBands,
                         testing::Values(
                             // 4:2:0 has MCUs of 16 rows; 1001 rows end in a part of one.
                             BandCase{"Yuv420EveryRow", {Kind::Yuv420, 40, 1001, false, 1}, 4, 3},
                             BandCase{"Yuv420EveryThirdRow", {Kind::Yuv420, 40, 1001, false, 3}, 3, 3},
                             // No more bands than processors given: -j 2 keeps to 2, -j 1 to 1.
                             BandCase{"TwoProcessors", {Kind::Yuv420, 40, 1001, false, 1}, 2, 2},
                             BandCase{"OneProcessor", {Kind::Yuv420, 40, 1001, false, 1}, 1, 1},
                             // 3 MCUs across, a marker after every 2: a row starts at every third.
                             BandCase{"Yuv420EveryTwoMcus", {Kind::Yuv420, 40, 900, false, 0, 2}, 5, 3},
                             BandCase{"Yuv422", {Kind::Yuv422, 40, 520, false, 1}, 3, 3},
                             BandCase{"Yuv444", {Kind::Yuv444, 40, 520, false, 1}, 3, 3},
                             BandCase{"Gray", {Kind::Gray, 40, 520, false, 1}, 3, 3},
                             // 37 rows of MCUs: two bands of at least 16.
                             BandCase{"MoreBandsThanRows", {Kind::Yuv444, 40, 300, false, 1}, 64, 2},
                             // Several scans: one decoder.
                             BandCase{"Progressive", {Kind::Yuv444, 40, 520, true, 1}, 3, 1},
                             // No restart markers: one decoder.
                             BandCase{"NoMarkers", {Kind::Yuv420, 200, 1001}, 4, 1}),
                         [](const testing::TestParamInfo<BandCase>& info) { return info.param.name; });

Bytes Fixture(const char* name) {
    const std::string path = std::string(PANELCAST_SCALED_JPEG_REGRESSIONS) + "/" + name;
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    Bytes bytes(contents, contents + length);
    g_free(contents);
    return bytes;
}

// A fill byte before a stuffed zero (0xFF 0xFF 0x00) in the scan, which
// libjpeg-turbo reads one way from a whole buffer and another when it is
// fed in pieces: every decode of such a file gives one decoder's pixels,
// the one that reads the whole file from memory.
TEST(ScaledJpeg, FillByteBeforeAStuffedZeroGivesOneDecodersPixels) {
    for (const char* name :
         {"fill-byte-before-stuffed-zero-gray.jpg", "fill-byte-before-stuffed-zero-yuv.jpg"}) {
        const Bytes jpeg = Fixture(name);
        for (int denom : {1, 2, 4, 8}) {
            std::string reason;
            unsigned used = 0;
            const Pixels one = Scaled(jpeg, denom, 1, &reason);
            ASSERT_GT(one.width, 0) << name << ": " << reason;
            const Pixels banded = Scaled(jpeg, denom, 8, &reason, &used);
            EXPECT_EQ(used, 1u) << name;  // no restart markers
            EXPECT_TRUE(banded.rgb == one.rgb) << name << " 1/" << denom;
        }
    }
}

// The offset of the start of scan marker (its 0xFF) in jpeg.
std::size_t StartOfScan(const Bytes& jpeg) {
    for (std::size_t k = 0; k + 1 < jpeg.size(); ++k)
        if (jpeg[k] == 0xFF && jpeg[k + 1] == 0xDA) return k;
    return 0;
}

// The offset of the n-th restart marker (its 0xFF) in jpeg.
std::size_t RestartMarker(const Bytes& jpeg, int n) {
    for (std::size_t k = 0; k + 1 < jpeg.size(); ++k)
        if (jpeg[k] == 0xFF && jpeg[k + 1] >= JPEG_RST0 && jpeg[k + 1] <= JPEG_RST0 + 7 && n-- == 0) return k;
    return 0;
}

constexpr const char* kEndsEarly = "the picture data ends early";

struct DamageCase {
    const char* name;
    Bytes bytes;
    const char* reason;  // null when a picture comes out
    bool cut;            // the bands cannot be where the header says
};

// Damage is what one decoder makes of it: the bands give up and the whole
// picture is decoded again, so the reason or the picture is the same.
void ExpectAsOneDecoder(const std::vector<DamageCase>& cases) {
    for (const DamageCase& c : cases) {
        std::string serialReason, bandReason;
        unsigned used = 0;
        const Pixels serial = Scaled(c.bytes, 8, 1, &serialReason);
        const Pixels banded = Scaled(c.bytes, 8, 4, &bandReason, &used);
        // Garbled data may pass unnoticed: then the bands decode it as one
        // decoder does.
        if (c.cut) {
            EXPECT_EQ(used, 1u) << c.name;
        }
        EXPECT_EQ(bandReason, serialReason) << c.name;
        EXPECT_TRUE(banded.rgb == serial.rgb) << c.name;
        if (c.reason) {
            EXPECT_EQ(bandReason.rfind(c.reason, 0), 0u) << c.name << ": " << bandReason;
        } else {
            EXPECT_EQ(banded.height, 126) << c.name << ": " << bandReason;
        }
    }
}

// The file cut just before its end of image, with a second scan after the
// whole picture, where one decoder looks for the end of image.
Bytes WithSecondScan(const Bytes& whole) {
    Bytes twoScans(whole.begin(), whole.end() - 2);
    for (std::size_t k = 0; k + 3 < whole.size(); ++k) {
        if (whole[k] != 0xFF || whole[k + 1] != 0xDA) continue;
        const std::size_t length = std::size_t{whole[k + 2]} << 8 | whole[k + 3];
        twoScans.insert(twoScans.end(), whole.begin() + static_cast<std::ptrdiff_t>(k),
                        whole.begin() + static_cast<std::ptrdiff_t>(k + 2 + length));
        twoScans.insert(twoScans.end(), {0x00, 0xFF, 0xD9});
        break;
    }
    return twoScans;
}

Bytes Erased(Bytes bytes, std::size_t at, std::size_t count) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    return bytes;
}

Bytes Inserted(Bytes bytes, std::size_t at, const Bytes& more) {
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
    return bytes;
}

Bytes Overwritten(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> pattern, int times) {
    for (int k = 0; k < times; ++k)
        for (std::uint8_t b : pattern) bytes.at(at++) = b;
    return bytes;
}

TEST(ScaledJpeg, DamageInABandIsTreatedAsWithoutBands) {
    const Bytes whole = EncodeJpeg({Kind::Yuv420, 40, 1001, false, 1});
    const std::size_t marker20 = RestartMarker(whole, 20), marker30 = RestartMarker(whole, 30),
                      marker40 = RestartMarker(whole, 40), marker50 = RestartMarker(whole, 50);
    ASSERT_GT(marker20, 0u);
    ASSERT_GT(marker50, marker40);
    Bytes renumbered = whole;
    renumbered.at(marker30 + 1) ^= 1;
    Bytes noMarker = whole;
    noMarker.erase(noMarker.begin() + static_cast<std::ptrdiff_t>(marker20),
                   noMarker.begin() + static_cast<std::ptrdiff_t>(marker20) + 2);
    // libjpeg would make up the rows it cannot read from the data: after a
    // marker out of turn or a missing one it skips or pads intervals.
    ExpectAsOneDecoder({
        {"cut short", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(marker40 + 10)),
         kEndsEarly, true},
        // Every row is there; one decoder still misses the end of image.
        {"no end of image", Bytes(whole.begin(), whole.end() - 2), kEndsEarly, true},
        {"a second scan", WithSecondScan(whole), "the JPEG data is damaged: ", true},
        {"a marker out of turn", renumbered, kEndsEarly, true},
        {"garbled data", Overwritten(whole, marker50 + 2, {0x5A}, 10), kEndsEarly, false},
        {"a marker missing", noMarker, kEndsEarly, true},
        // An interval cut short: its end is found at the next marker.
        {"an interval cut short", Erased(whole, marker30 - 12, 12), kEndsEarly, true},
        // Bytes left over before a restart marker: the interval was read
        // from the wrong bits. Inside a band, and where the second band
        // starts (row 21 of 63, the first of three), which the first
        // band's decoder must read to see them.
        {"bytes before a restart marker", Inserted(whole, marker30, Bytes(16, 0x12)), kEndsEarly, true},
        {"bytes before a band's marker", Inserted(whole, marker20, Bytes(16, 0x12)), kEndsEarly, true},
        // Before the scan they are none of the picture, nor is a restart
        // marker there.
        {"bytes and a marker in the header", Inserted(whole, StartOfScan(whole), {0x12, 0x12, 0xFF, 0xD4}),
         nullptr, false},
    });
}

// The same sequence in a band that starts at a restart marker: the band's
// decoder reads the data from there to the file's end in one piece, as one
// decoder does, so it gives the same pixels.
TEST(ScaledJpeg, FillByteBeforeAStuffedZeroInABand) {
    Bytes jpeg = EncodeJpeg({Kind::Yuv420, 40, 1001, false, 1});
    const std::size_t marker40 = RestartMarker(jpeg, 40);
    std::size_t stuffed = 0;
    for (std::size_t k = marker40 + 2; k + 1 < jpeg.size() && stuffed == 0; ++k)
        if (jpeg[k] == 0xFF && jpeg[k + 1] == 0x00) stuffed = k;
    ASSERT_GT(stuffed, 0u);
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(stuffed), 0xFF);
    for (int denom : {2, 4, 8}) {
        std::string reason;
        unsigned used = 0;
        const Pixels one = Scaled(jpeg, denom, 1, &reason);
        ASSERT_GT(one.width, 0) << reason;
        const Pixels banded = Scaled(jpeg, denom, 4, &reason, &used);
        EXPECT_EQ(used, 3u) << "1/" << denom;
        EXPECT_TRUE(banded.rgb == one.rgb) << "1/" << denom;
    }
}

// What the program reads a JPEG with, fitted (DecodeFitted) or not (as
// LoadPicture asks: upright, no side over 255): null with the reason, or the
// picture's width.
struct Loaded {
    bool fitted = false;
    int width = 0;
    std::string reason;
};

Loaded Load(const Bytes& jpeg, bool fit) {
    Loaded loaded{fit, 0, {}};
    std::unique_ptr<RasterPicture> picture;
    if (fit) {
        picture = DecodeFitted(jpeg.data(), jpeg.size(), 64, 64, loaded.reason);
    } else {
        DecodeRequest request{true};
        request.maxSide = 255;
        const PictureFormat* format = PictureFormatOf(jpeg.data(), jpeg.size());
        if (format == nullptr) return loaded;
        picture = DecodeRasterAs(*format, jpeg.data(), jpeg.size(), loaded.reason, request);
    }
    if (picture) loaded.width = picture->Width();
    return loaded;
}

// A JPEG cut in its scan and closed with its end of image looks whole to a
// walk over its markers; libjpeg fills the rest with gray and warns. Fitted
// or not, small or large, it is refused; bytes left over after a whole scan
// are not a reason to.
TEST(ScaledJpeg, ScanCutShortIsRefusedFittedOrNot) {
    const Bytes end = {0xFF, 0xD9};
    for (const JpegShape& shape :
         {JpegShape{Kind::Yuv420, 120, 90}, JpegShape{Kind::Gray, 120, 90},
          JpegShape{Kind::Yuv420, 120, 90, true}, JpegShape{Kind::Yuv444, 600, 500},
          JpegShape{Kind::Yuv420, 600, 500, false, 1}, JpegShape{Kind::Cmyk, 120, 90}}) {
        const Bytes whole = EncodeJpeg(shape);
        const std::string name = std::to_string(shape.width) + (shape.progressive ? " progressive" : "") +
                                 (shape.restartRows ? " restarts" : "") +
                                 (shape.kind == Kind::Cmyk ? " CMYK" : "");
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
        cut.insert(cut.end(), end.begin(), end.end());
        Bytes leftOver(whole.begin(), whole.end() - 2);
        leftOver.insert(leftOver.end(), 16, 0x12);
        leftOver.insert(leftOver.end(), end.begin(), end.end());
        for (bool fit : {false, true}) {
            // Unfitted, only a picture a DOB image holds is decoded.
            if (!fit && shape.width > 255) continue;
            const Loaded refused = Load(cut, fit);
            EXPECT_EQ(refused.width, 0) << name << (fit ? ", fitted" : "");
            EXPECT_EQ(refused.reason, kEndsEarly) << name << (fit ? ", fitted" : "");
            for (const Bytes* kept : {&whole, static_cast<const Bytes*>(&leftOver)}) {
                const Loaded loaded = Load(*kept, fit);
                EXPECT_EQ(loaded.width, fit ? 64 : shape.width) << name << ": " << loaded.reason;
            }
        }
    }
}

// A fitted decode of a JPEG with restart markers goes through the bands and
// gives the picture the one without markers gives: same pixels, same size.
TEST(ScaledJpeg, FittedDecodeIsTheSameWithRestartMarkers) {
    const Bytes plain = EncodeJpeg({Kind::Yuv420, 600, 1200});
    const Bytes marked = EncodeJpeg({Kind::Yuv420, 600, 1200, false, 1});
    std::string reason;
    const auto a = DecodeFitted(plain.data(), plain.size(), 64, 64, reason);
    const auto b = DecodeFitted(marked.data(), marked.size(), 64, 64, reason);
    ASSERT_TRUE(a && b) << reason;
    const PixelRows ra = a->Rows(), rb = b->Rows();
    ASSERT_EQ(ra.width, 32);
    ASSERT_EQ(ra.height, 64);
    ASSERT_EQ(rb.width, ra.width);
    ASSERT_EQ(rb.height, ra.height);
    for (int y = 0; y < ra.height; ++y)
        EXPECT_EQ(0, std::memcmp(ra.bytes + static_cast<std::ptrdiff_t>(y) * ra.stride,
                                 rb.bytes + static_cast<std::ptrdiff_t>(y) * rb.stride,
                                 static_cast<std::size_t>(ra.width) * ra.channels))
            << y;
}

}  // namespace
}  // namespace panelcast
