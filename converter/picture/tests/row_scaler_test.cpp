// The row scaler against GdkPixbuf's own scaling of the whole picture, which
// it must match byte for byte, alone and behind the PNG and TIFF readers.
#include "converter/picture/row_scaler.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "converter/picture/fit.h"
#include "converter/picture/picture_decoder.h"
#include "tests/support/picture_bytes.h"

namespace panelcast {
namespace {

// Drops one reference, so it fits pixbufs whose reference the caller was given, as from
// gdk_pixbuf_new and gdk_pixbuf_scale_simple. A pixbuf borrowed from a loader must not go in here,
// or it would be released twice.
struct PixbufDeleter {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

struct ScaleCase {
    const char* name;
    int width, height;      // of the source
    int toWidth, toHeight;  // scaled
    bool alpha;
};

// googletest finds this by argument lookup; without it a failing case would be shown as the raw
// bytes of the struct.
void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class RowScaling : public testing::TestWithParam<ScaleCase> {};

// Detail at every scale: a gradient, a fine pattern, noise and, with alpha,
// transparent and half-transparent runs.
PixbufPtr Source(const ScaleCase& c) {
    PixbufPtr pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, c.alpha, 8, c.width, c.height));
    const int channels = c.alpha ? 4 : 3;
    // A fixed seed makes the same picture on each run, so a failure can be repeated.
    std::uint32_t noise = 12345;
    for (int y = 0; y < c.height; ++y) {
        // The row stride may be wider than the pixels, so rows are found through it and not by
        // running on from the row before.
        guint8* row = gdk_pixbuf_get_pixels(pixbuf.get()) + static_cast<std::size_t>(y) * gdk_pixbuf_get_rowstride(pixbuf.get());
        for (int x = 0; x < c.width; ++x, row += channels) {
            // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The blue byte
            // is taken from the top bits because the low ones repeat after a short period.
            noise = noise * 1103515245u + 12345u;
            row[0] = static_cast<guint8>(x * 255 / c.width);
            // Blocks 3 wide and 2 high alternate between 20 and 230: at y = 0, x = 0 to 2 give 20
            // and x = 3 to 5 give 230.
            row[1] = static_cast<guint8>((x / 3 + y / 2) % 2 ? 230 : 20);
            row[2] = static_cast<guint8>(noise >> 24);
            // Columns go in runs of 7, the first of every four transparent: x = 0 to 6, then 28 to
            // 34. Elsewhere rows 0 to 4, 15 to 19 and so on are half transparent, the rest opaque.
            // Colour stays set under alpha 0, so a scaler that weighs it wrongly shows.
            if (c.alpha) row[3] = static_cast<guint8>((x / 7) % 4 == 0 ? 0 : (y / 5) % 3 == 0 ? 128 : 255);
        }
    }
    return pixbuf;
}

TEST_P(RowScaling, GivesGdkPixbufsPixels) {
    const ScaleCase& c = GetParam();
    const PixbufPtr source = Source(c);
    const PixbufPtr expected(gdk_pixbuf_scale_simple(source.get(), c.toWidth, c.toHeight, GDK_INTERP_HYPER));
    ASSERT_TRUE(expected);
    const int channels = c.alpha ? 4 : 3;
    // 100 RGB pixels take 300 bytes and get a stride of 305. That is no multiple of 4, so a scaler
    // that assumed GdkPixbuf's padding would put its rows in the wrong place.
    const std::size_t stride = static_cast<std::size_t>(c.toWidth) * channels + 5;  // a pitch of its own
    std::vector<std::uint8_t> scaled(stride * c.toHeight, 0xEE);
    {
        // The scaler gets the rows in order from the top, and its scope ends before the
        // comparison, so whatever its destructor does is over by then.
        RowScaler scaler(c.width, c.height, c.toWidth, c.toHeight, channels, scaled.data(), stride);
        for (int y = 0; y < c.height; ++y)
            scaler.AddRow(gdk_pixbuf_read_pixels(source.get()) +
                          static_cast<std::size_t>(y) * gdk_pixbuf_get_rowstride(source.get()));
    }
    int differing = 0;
    for (int y = 0; y < c.toHeight; ++y) {
        const guint8* want = gdk_pixbuf_read_pixels(expected.get()) +
                             static_cast<std::size_t>(y) * gdk_pixbuf_get_rowstride(expected.get());
        // The count goes up for each row that differs, since the increment runs after memcmp has
        // found a difference; the details are built for the first three alone, to keep the output
        // short.
        if (std::memcmp(want, &scaled[y * stride], static_cast<std::size_t>(c.toWidth) * channels) != 0 &&
            differing++ < 3)
        {
            std::string where;
            // With 3 channels, k = 37 is pixel 12, channel 1, and reads " px12c1:200/201" when 200
            // was wanted and 201 came. The length is tested before adding, so the text may pass
            // 200 by part of one entry.
            for (int k = 0; k < c.toWidth * channels; ++k)
                if (want[k] != scaled[y * stride + k] && where.size() < 200)
                    where += " px" + std::to_string(k / channels) + "c" + std::to_string(k % channels) + ":" +
                             std::to_string(want[k]) + "/" + std::to_string(scaled[y * stride + k]);
            ADD_FAILURE() << "row " << y << " differs:" << where;
        }
        // At 100 RGB pixels this is byte 304 of the row, past the pixels in 0 to 299; it must
        // still hold the fill from above.
        EXPECT_EQ(scaled[y * stride + stride - 1], 0xEE) << "row " << y << " wrote into the pitch";
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RowScaling,
    testing::Values(
        // 33 taps a side: two steps, through 548 x 365.
        ScaleCase{"RgbInTwoSteps", 3000, 2000, 100, 67, false},
        ScaleCase{"RgbaInTwoSteps", 2000, 1500, 60, 45, true},
        ScaleCase{"RgbOneStep", 1000, 700, 255, 179, false},
        ScaleCase{"RgbaOneStep", 999, 401, 255, 102, true},
        // The height stays: a scale of 1 on one axis.
        ScaleCase{"OneRowKept", 1000, 1, 255, 1, false},
        ScaleCase{"FewRows", 500, 3, 255, 2, true},
        // Smaller than the filter: every pixel is at an edge.
        ScaleCase{"Tiny", 7, 5, 3, 2, false},
        ScaleCase{"Column", 2, 900, 1, 255, false}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace panelcast

namespace panelcast {
namespace {

// A PNG made by libpng itself, of any colour type and depth.
std::vector<std::uint8_t> EncodePng(int width, int height, int colorType, int depth, bool transparentColour,
                                    bool interlaced) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> out;
    // The callback is a plain function pointer and cannot capture, so the vector travels as
    // libpng's io pointer. libpng calls it many times with pieces of the file, which are appended
    // in order.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep bytes, png_size_t length) {
            auto* into = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            into->insert(into->end(), bytes, bytes + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // One entry for each index the depth can hold, 16 at 4 bits, so any pixel value the rows
        // below produce is in the palette. The casts wrap: entry 15 has red 555, stored as 43.
        std::vector<png_color> palette(1u << depth);
        for (std::size_t k = 0; k < palette.size(); ++k)
            palette[k] = {static_cast<png_byte>(k * 37), static_cast<png_byte>(255 - k * 11),
                          static_cast<png_byte>(k * 5)};
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    if (transparentColour) {
        // For a palette these are the alphas of entries 0 and 1; entries beyond the list count as
        // opaque. Other colour types use the single colour below instead, given in samples of the
        // picture's own depth.
        png_byte alphas[2] = {0, 100};
        png_color_16 colour{};
        colour.gray = 1;
        colour.red = colour.green = colour.blue = 1;
        png_set_tRNS(png, info, colorType == PNG_COLOR_TYPE_PALETTE ? alphas : nullptr,
                     colorType == PNG_COLOR_TYPE_PALETTE ? 2 : 0, &colour);
    }
    // Writes the header chunks, so the palette and transparency must be set before this, and the
    // rows can follow only after it.
    png_write_info(png, info);
    // Gives 7 for an Adam7 picture and 1 otherwise. libpng expects the full rows again in every
    // pass and picks out that pass's pixels itself, so the pattern depends on k and y but not on
    // the pass.
    const int passes = png_set_interlace_handling(png);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            // Fills packed bytes, not pixels: 600 pixels of 2 bits are 150 bytes. The remainder is
            // taken before the exclusive or, so k = 5, y = 0 gives 35 ^ 0xA5 = 134.
            for (std::size_t k = 0; k < row.size(); ++k)
                row[k] = static_cast<png_byte>((k * 7 + y * 3) % 251 ^ ((k / 5 + y / 4) % 2 ? 0xA5 : 0));
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> SavedTiffWithAlpha(int width, int height) {
    PixbufPtr pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
    for (int y = 0; y < height; ++y) {
        guint8* row = gdk_pixbuf_get_pixels(pixbuf.get()) + static_cast<std::size_t>(y) * gdk_pixbuf_get_rowstride(pixbuf.get());
        for (int x = 0; x < width; ++x, row += 4) {
            row[0] = static_cast<guint8>(x);
            row[1] = static_cast<guint8>(y * 3);
            row[2] = static_cast<guint8>((x ^ y) & 0xF0);
            row[3] = static_cast<guint8>(x % 9 == 0 ? 0 : y % 5 == 0 ? 90 : 255);
        }
    }
    gchar* buffer = nullptr;
    gsize length = 0;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
    // failure the buffer is null and the length 0, so the result is empty.
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &length, "tiff", nullptr, nullptr));
    std::vector<std::uint8_t> bytes(buffer, buffer + length);
    g_free(buffer);
    return bytes;
}

std::vector<std::uint32_t> Pattern(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // The top byte stays 0xFF and the product's bits 8 to 31 fill the other three: k = 1 gives
    // 0xFF9E3779. Those bits are the same whether size_t has 32 or 64 bits.
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = 0xFF000000u | static_cast<std::uint32_t>((k * 2654435761u) >> 8 & 0xFFFFFF);
    return pixels;
}

struct FitCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class FittedByRows : public testing::TestWithParam<FitCase> {};

// Fitted, a PNG or TIFF read row by row gives the pixels of the loader's
// whole picture scaled by GdkPixbuf, byte for byte.
TEST_P(FittedByRows, GivesTheLoadersPictureScaled) {
    const FitCase& c = GetParam();
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, c.bytes.data(), c.bytes.size(), nullptr));
    // Closing tells the loader that no more data comes; a picture that is incomplete then makes it
    // fail.
    ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    // Borrowed: the loader owns this pixbuf, so it is scaled before the loader is released and not
    // touched afterwards.
    GdkPixbuf* whole = gdk_pixbuf_loader_get_pixbuf(loader);
    const PictureSize target =
        FittedSize({gdk_pixbuf_get_width(whole), gdk_pixbuf_get_height(whole)}, PictureSize{255, 255});
    const PixbufPtr expected(gdk_pixbuf_scale_simple(whole, target.width, target.height, GDK_INTERP_HYPER));
    g_object_unref(loader);

    std::string reason;
    const auto fitted = DecodeFitted(c.bytes.data(), c.bytes.size(), 255, 255, reason);
    ASSERT_TRUE(fitted) << reason;
    const PixelRows rows = fitted->Rows();
    // Sizes and channels are settled first, because the memcmp below takes its length from the
    // decoded rows and would otherwise read the expected picture at the wrong places or past its
    // end.
    ASSERT_EQ(rows.width, target.width);
    ASSERT_EQ(rows.height, target.height);
    ASSERT_EQ(rows.channels, gdk_pixbuf_get_n_channels(expected.get()));
    // Row by row, as the two strides may differ and the padding bytes mean nothing.
    for (int y = 0; y < rows.height; ++y)
        ASSERT_EQ(std::memcmp(rows.bytes + static_cast<std::size_t>(y) * rows.stride,
                              gdk_pixbuf_read_pixels(expected.get()) +
                                  static_cast<std::size_t>(y) * gdk_pixbuf_get_rowstride(expected.get()),
                              static_cast<std::size_t>(rows.width) * rows.channels),
                  0)
            << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FittedByRows,
    testing::Values(
        FitCase{"PngRgb", EncodePng(700, 430, PNG_COLOR_TYPE_RGB, 8, false, false)},
        FitCase{"PngRgba", EncodePng(520, 610, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false)},
        FitCase{"PngGray2Bits", EncodePng(600, 300, PNG_COLOR_TYPE_GRAY, 2, false, false)},
        FitCase{"PngGrayAlpha16Bits", EncodePng(400, 500, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false)},
        FitCase{"PngRgb16BitsTransparentColour", EncodePng(300, 280, PNG_COLOR_TYPE_RGB, 16, true, false)},
        FitCase{"PngPalette4BitsTransparent", EncodePng(800, 260, PNG_COLOR_TYPE_PALETTE, 4, true, false)},
        FitCase{"PngSmallerThanThePanel", EncodePng(120, 90, PNG_COLOR_TYPE_RGB, 8, false, false)},
        // Its rows come in seven passes: the loader reads it whole.
        FitCase{"PngInterlaced", EncodePng(500, 400, PNG_COLOR_TYPE_RGB, 8, false, true)},
        FitCase{"TiffStrip", testing_support::BuildTiff({{600, 420, Pattern(600, 420)}})},
        FitCase{"Tiff16Bits", testing_support::BuildTiff({{300, 500, Pattern(300, 500), 16}})},
        FitCase{"TiffTiles", testing_support::BuildTiff({{400, 380, Pattern(400, 380), 8, 64}})},
        FitCase{"TiffWithAlpha", SavedTiffWithAlpha(640, 300)}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace panelcast
