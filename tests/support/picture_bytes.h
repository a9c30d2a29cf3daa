#pragma once
// Builds small GIF, BMP and PNG files byte by byte, for the tests, the
// benchmark and the sample generator. The GIF pixel data is LZW-coded without compression (a
// clear code before the table would grow), which every decoder reads.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

struct GifFrameSpec {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    std::vector<std::uint8_t> indices;  // width * height colour indices, top row first
    bool control = true;                // write a graphic control extension
    int delay = 10;                     // hundredths of a second
    int disposal = 1;
    int transparentIndex = -1;  // -1: none
    bool undecodable = false;   // an LZW code size no decoder takes (12)
};

// A frame with a control extension; index transparentIndex is see-through.
GifFrameSpec FrameSpec(int left, int top, int width, int height, std::vector<std::uint8_t> indices,
                       int disposal = 1, int delay = 10, int transparentIndex = 3);

// colors: 0xRRGGBB entries of the global colour table (padded to a power of
// two, at least two entries).
Bytes BuildGif(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& colors,
               const std::vector<GifFrameSpec>& frames, bool loopExtension = false);

// LZW data of one image: minimum code size byte, sub-blocks, terminator.
Bytes GifImageData(const std::vector<std::uint8_t>& indices, int minCodeSize);

enum class BmpKind {
    Rgb24,         // BITMAPINFOHEADER, 24 bits, bottom-up
    Rgb24TopDown,  // negative height
    Rgb565,        // 16 bits, BI_BITFIELDS 5-6-5
    Bitfields32,   // 32 bits, BI_BITFIELDS with an alpha mask
    Os2Rgb24,      // BITMAPCOREHEADER (OS/2), 24 bits
    Rle8,          // 8 bits with a colour table, BI_RLE8, one run per pixel
};

// pixels: width * height values 0xAARRGGBB, top row first (alpha only kept by
// Bitfields32).
Bytes BuildBmp(int width, int height, const std::vector<std::uint32_t>& pixels,
               BmpKind kind = BmpKind::Rgb24);

// An RGBA PNG (pixels 0xAARRGGBB, top row first), deflate without
// compression.
Bytes BuildPng(int width, int height, const std::vector<std::uint32_t>& pixels);

// An RGBA PNG of any size whose pixel data stops right after it begins.
Bytes BuildPngWithoutPixels(int width, int height);

bool WriteFile(const std::string& path, const Bytes& bytes);

// Ready-made inputs, as file contents.
// A 24-bit BMP of width x height, all mid gray.
std::string GrayBmp(int width, int height);
// A GIF89a animation on a 2 x 2 screen: frames of one pixel, each shown for
// delay hundredths of a second.
std::string AnimatedGif(int frames, int delay);

// One page of a TIFF: RGB pixels (0xRRGGBB, top row first), 8 or 16 bits a
// sample, in one strip or, with tileSide, in square tiles of that side
// (padded at the right and bottom edges), uncompressed.
struct TiffPage {
    int width = 1;
    int height = 1;
    std::vector<std::uint32_t> pixels;
    int bits = 8;
    int tileSide = 0;
    int orientation = 1;  // EXIF's numbers; 1 leaves the tag out
};

// A little-endian TIFF of the pages, in order.
Bytes BuildTiff(const std::vector<TiffPage>& pages);

// An uncompressed 24-bit Targa, top row first (pixels 0xRRGGBB).
Bytes BuildTga(int width, int height, const std::vector<std::uint32_t>& pixels);

// jpeg with an EXIF block after its SOI marker recording orientation (1 to
// 8), in either byte order.
Bytes WithExifOrientation(const Bytes& jpeg, int orientation, bool bigEndian = false);

}  // namespace testing_support
