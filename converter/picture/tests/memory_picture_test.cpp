// The memory picture's drawing of decoded rows, against the drawing of the
// same pixels as a decoded picture.
#include <gtest/gtest.h>

#include "converter/picture/memory_picture.h"

namespace panelcast {
namespace {

// Rows drawn at any place, partly or wholly off the surface, opaque or
// with alpha, change the surface as the same picture drawn pixel by pixel
// does: clipped, transparent pixels leaving what is there, partial ones
// blended.
TEST(MemoryPicture, RowsAreDrawnClippedAsAPictureIs) {
    constexpr int kWidth = 3, kHeight = 2;
    // R, G, B, alpha; the first pixel opaque, then clear, half and a quarter.
    const std::vector<std::uint8_t> bytes = {
        10, 20, 30, 255, 40, 50, 60, 0,   70, 80, 90, 128, 0, 0, 0, 0,
        200, 0, 0, 64,   0, 200, 0, 255,  0, 0, 200, 0,   0, 0, 0, 0,
    };
    for (const bool alpha : {false, true}) {
        const PixelRows rows{bytes.data(), kWidth, kHeight, 16, 4, alpha};
        DecodedPicture picture{kWidth, kHeight, {}};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = &bytes[static_cast<std::size_t>(y * 16 + x * 4)];
                picture.pixels.push_back((alpha ? std::uint32_t{p[3]} << 24 : 0xFF000000u) |
                                         (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]);
            }
        for (int top = -3; top <= 3; ++top)
            for (int left = -4; left <= 4; ++left) {
                MemoryPicture byRows(4, 3, 0x00112233), byPicture(4, 3, 0x00112233);
                ASSERT_TRUE(byRows.RenderRows(rows, left, top, nullptr, nullptr));
                ASSERT_TRUE(byPicture.Render(picture, left, top));
                EXPECT_EQ(byRows.Copy(Rect{0, 0, 4, 3}).pixels, byPicture.Copy(Rect{0, 0, 4, 3}).pixels)
                    << "at " << left << ", " << top << (alpha ? " with alpha" : " opaque");
            }
    }
}

// Rows that fill the surface, drawn with their DOB image packed on the way,
// give the image the finished surface encodes: three and four bytes a
// pixel (padded rows), even and odd widths (a pair spanning two rows), and
// bytes across each step of the levels.
TEST(MemoryPicture, RowsPackedWhileDrawnAreTheSurfacesImage) {
    for (const int channels : {3, 4})
        for (const int width : {6, 7}) {
            constexpr int kHeight = 3;
            const int stride = width * channels + 2;
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * kHeight);
            for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 37 + k / 5);
            const PixelRows rows{bytes.data(), width, kHeight, stride, channels, false};
            MemoryPicture surface(width, kHeight);
            std::vector<std::uint8_t> packed, encoded;
            ASSERT_TRUE(surface.RenderRows(rows, 0, 0, nullptr, &packed));
            surface.EncodeDob(encoded);
            EXPECT_EQ(packed, encoded) << channels << " bytes a pixel, " << width << " wide";
        }
}

}  // namespace
}  // namespace panelcast
