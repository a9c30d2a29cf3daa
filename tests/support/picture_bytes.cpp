/*
 * Builds picture files in memory by appending header fields and pixel bytes to a growing vector,
 * with no state kept between calls. PutWord and PutLong write little-endian fields for GIF, BMP,
 * TIFF and TGA, while PutBigLong serves PNG. Sizes and offsets are worked out before the header
 * that carries them is written, except in BuildTiff, which patches its directory links in
 * afterwards. Builders that look pixels up by row and column do not check the vector's length, so
 * the caller must pass width * height values.
 */
#include "tests/support/picture_bytes.h"

#include <algorithm>
#include <cstdio>

namespace testing_support {

namespace {

// Only the low 16 bits are written, low byte first; anything above them is dropped without notice.
void PutWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Low word first, so 0x12345678 comes out as 78 56 34 12.
void PutLong(Bytes& out, std::uint32_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

// The smallest number of bits, at least 1, whose power of two holds that many entries: 2 entries
// give 1, 5 give 3, 256 give 8.
int TableBits(std::size_t entries) {
    int bits = 1;
    while ((std::size_t{1} << bits) < entries) ++bits;
    return bits;
}

}  // namespace

// Writes each index as a literal code of fixed width. With minCodeSize 2, clear is 4, end is 5 and
// codes take 3 bits, so indices 1, 2, 0 become codes 4 1 2 4 0 5, packed as 8C 88 02; the result
// is 02 03 8C 88 02 00. Indices must be below clear, or they would read as control codes.
// minCodeSize must be at least 2: with 1, run would be 0 and only the first index would get a
// clear code before it.
Bytes GifImageData(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    const unsigned clear = 1u << minCodeSize;
    const unsigned end = clear + 1;
    const int width = minCodeSize + 1;
    Bytes packed;
    std::uint32_t buffer = 0;
    int filled = 0;
    // Codes are packed from the lowest bit up. Whole bytes leave at once, so at most 7 bits wait
    // in buffer between calls and the 32 bits cannot overflow at these code widths.
    auto emit = [&](unsigned code) {
        buffer |= code << filled;
        filled += width;
        while (filled >= 8) {
            packed.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
            buffer >>= 8;
            filled -= 8;
        }
    };
    // After a clear code the decoder adds one table entry per code from the
    // second on; clearing again before the table reaches 2 * clear keeps the
    // code width fixed.
    const unsigned run = clear - 2;
    // Starting at the limit makes the first index emit a clear code, which sets up the decoder's
    // table before any pixel arrives.
    unsigned sinceClear = run;
    for (const std::uint8_t index : indices) {
        if (sinceClear == run) {
            emit(clear);
            sinceClear = 0;
        }
        emit(index);
        ++sinceClear;
    }
    emit(end);
    // The end code rarely finishes on a byte boundary; the leftover bits go out in a last byte
    // whose upper bits are zero.
    if (filled > 0) packed.push_back(static_cast<std::uint8_t>(buffer & 0xFF));

    Bytes out;
    out.push_back(static_cast<std::uint8_t>(minCodeSize));
    // A sub-block's length is one byte, so the data is cut into pieces of at most 255: 600 bytes
    // become 255, 255 and 90.
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                   packed.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    // A sub-block of length zero ends the image data; without it a decoder would take the next
    // block's first byte for a length.
    out.push_back(0);
    return out;
}

Bytes BuildGif(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& colors,
               const std::vector<GifFrameSpec>& frames, bool loopExtension) {
    // Taking at least 2 entries keeps the table valid even when colors is empty.
    const int bits = TableBits(std::max<std::size_t>(colors.size(), 2));
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, static_cast<unsigned>(screenWidth));
    PutWord(out, static_cast<unsigned>(screenHeight));
    // Bit 7 announces the global table; bits 4 to 6 and 0 to 2 both hold bits - 1. Four colours
    // give 0x91. The fields are three bits wide, so colors may have at most 256 entries.
    out.push_back(static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.push_back(0);  // background index
    out.push_back(0);  // aspect
    // The header promises exactly 2^bits entries, so the missing ones are filled with black; a
    // shorter table would make the decoder read the next blocks as colours.
    for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
        const std::uint32_t c = i < colors.size() ? colors[i] : 0;
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c));
    }
    if (loopExtension) {
        // The final 00 00 before the terminator is the repeat count, where zero means to loop
        // forever.
        const Bytes netscape = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
        out.insert(out.end(), netscape.begin(), netscape.end());
    }
    for (const GifFrameSpec& frame : frames) {
        // Without the control extension the frame's delay, disposal and transparentIndex are not
        // written at all.
        if (frame.control) {
            const bool transparent = frame.transparentIndex >= 0;
            out.insert(out.end(), {0x21, 0xF9, 0x04});
            // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: disposal 2 with a
            // transparent index gives 0x09. The flag decides whether the index byte below counts,
            // so a 0 there does no harm when nothing is transparent.
            out.push_back(static_cast<std::uint8_t>(((frame.disposal & 7) << 2) | (transparent ? 1 : 0)));
            PutWord(out, static_cast<unsigned>(frame.delay));
            out.push_back(static_cast<std::uint8_t>(transparent ? frame.transparentIndex : 0));
            out.push_back(0);
        }
        out.push_back(0x2C);
        PutWord(out, static_cast<unsigned>(frame.left));
        PutWord(out, static_cast<unsigned>(frame.top));
        PutWord(out, static_cast<unsigned>(frame.width));
        PutWord(out, static_cast<unsigned>(frame.height));
        out.push_back(0);  // no local table, not interlaced
        // GIF asks for a minimum code size of 2 even with a two-colour table, and GifImageData
        // relies on it too.
        Bytes data = GifImageData(frame.indices, std::max(2, bits));
        // Only the code size byte changes. The sub-blocks after it keep their lengths, so a reader
        // can still step over this image to the next frame.
        if (frame.undecodable) data[0] = 12;
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    return out;
}

namespace {

// The header is the 12-byte form with 16-bit width and height, so pixels begin at 14 + 12 = 26.
// The alpha byte of a pixel is ignored.
Bytes BuildOs2Bmp(int width, int height, const std::vector<std::uint32_t>& pixels) {
    // Rows are padded to a multiple of four bytes: width 3 needs 9 bytes and takes 12.
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(width) * 24 + 31) / 32) * 4;
    Bytes out = {'B', 'M'};
    PutLong(out, 26 + rowBytes * static_cast<std::uint32_t>(height));
    PutLong(out, 0);
    PutLong(out, 26);
    PutLong(out, 12);
    PutWord(out, static_cast<unsigned>(width));
    PutWord(out, static_cast<unsigned>(height));
    PutWord(out, 1);
    PutWord(out, 24);
    // Rows are stored bottom-up, so the last row of pixels goes first.
    for (int y = height - 1; y >= 0; --y) {
        Bytes line;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            line.insert(line.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                     static_cast<std::uint8_t>(p >> 16)});
        }
        line.resize(rowBytes, 0);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Encodes the pixels first and collects the colour table on the way, because the header needs the
// sizes of both. An index is one byte, so the picture may use at most 256 different colours.
Bytes BuildRle8Bmp(int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint32_t> table;
    Bytes data;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is masked off so that pixels differing only in alpha share an entry, and so
            // that the fourth byte of a table entry is 0.
            const std::uint32_t rgb = pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
            auto at = std::find(table.begin(), table.end(), rgb);
            // insert may move the table, so its returned iterator replaces at; the old one could
            // dangle.
            if (at == table.end()) at = table.insert(table.end(), rgb);
            data.push_back(1);
            data.push_back(static_cast<std::uint8_t>(at - table.begin()));
        }
        data.insert(data.end(), {0, 0});  // end of line
    }
    data.insert(data.end(), {0, 1});  // end of bitmap
    const auto tableBytes = static_cast<std::uint32_t>(table.size() * 4);
    // The table lies between header and data: with 3 colours the data begins at 14 + 40 + 12 = 66.
    const std::uint32_t dataOffset = 14 + 40 + tableBytes;
    Bytes out = {'B', 'M'};
    PutLong(out, dataOffset + static_cast<std::uint32_t>(data.size()));
    PutLong(out, 0);
    PutLong(out, dataOffset);
    PutLong(out, 40);
    PutLong(out, static_cast<std::uint32_t>(width));
    PutLong(out, static_cast<std::uint32_t>(height));
    PutWord(out, 1);
    PutWord(out, 8);
    PutLong(out, 1);  // BI_RLE8
    PutLong(out, static_cast<std::uint32_t>(data.size()));
    PutLong(out, 2835);
    PutLong(out, 2835);
    // The number of colours is written out because a 0 here would stand for the full 256 entries.
    PutLong(out, static_cast<std::uint32_t>(table.size()));
    PutLong(out, 0);
    for (const std::uint32_t rgb : table) PutLong(out, rgb);  // blue, green, red, 0
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void PutBigLong(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The CRC-32 that PNG uses, worked bit by bit. The term 0u - (crc & 1) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The checksum covers the type and the data but not the length, so those two are joined first.
// type must have at least four characters.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
    PutBigLong(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigLong(out, Crc32(typed.data(), typed.size()));
}

}  // namespace

// Rows gather in raw, are wrapped as a zlib stream of stored blocks, and go into a single IDAT
// chunk.
Bytes BuildPng(int width, int height, const std::vector<std::uint32_t>& pixels) {
    Bytes raw;
    for (int y = 0; y < height; ++y) {
        // A filter byte precedes every row, so raw holds height * (1 + 4 * width) bytes: 18 for a
        // 2 x 2 picture.
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.insert(raw.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                   static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
        }
    }
    Bytes zlib = {0x78, 0x01};
    // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465. The at
    // == 0 test still writes one final, empty block when there are no pixels, since a stream needs
    // a last block.
    for (std::size_t at = 0; at == 0 || at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        zlib.push_back(at + n >= raw.size() ? 1 : 0);  // stored block, final or not
        PutWord(zlib, static_cast<unsigned>(n));
        // The length is followed by its one's complement, which the decoder compares before it
        // copies the block.
        PutWord(zlib, static_cast<unsigned>(~n & 0xFFFF));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    // Adler-32 over the unpacked bytes, not the block headers: a sums the bytes from 1, b sums the
    // values of a. Reducing at every step keeps both below 65521, so b fits the upper half of the
    // result.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigLong(zlib, (b << 16) | a);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigLong(header, static_cast<std::uint32_t>(width));
    PutBigLong(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", zlib);
    PutChunk(out, "IEND", {});
    return out;
}

// Both chunks are complete with correct checksums, but IDAT holds just the two-byte zlib header
// and no IEND follows. No memory is taken for pixels, so the stated size can be huge.
Bytes BuildPngWithoutPixels(int width, int height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBigLong(header, static_cast<std::uint32_t>(width));
    PutBigLong(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    // The decoder learns the size when the pixel data begins.
    PutChunk(out, "IDAT", {0x78, 0x01});
    return out;
}

// The OS/2 and RLE kinds have layouts of their own and leave early; the other four share the code
// below and differ in header size, masks, row order and pixel packing.
Bytes BuildBmp(int width, int height, const std::vector<std::uint32_t>& pixels, BmpKind kind) {
    if (kind == BmpKind::Os2Rgb24) return BuildOs2Bmp(width, height, pixels);
    if (kind == BmpKind::Rle8) return BuildRle8Bmp(width, height, pixels);
    const int bitsPerPixel = kind == BmpKind::Rgb565 ? 16 : kind == BmpKind::Bitfields32 ? 32 : 24;
    const bool bitfields = kind == BmpKind::Rgb565 || kind == BmpKind::Bitfields32;
    // Rounded up to whole 32-bit units: three 16-bit pixels need 6 bytes and take 8.
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(width) * bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    const std::uint32_t headerBytes = bitfields ? 56 : 40;  // BITMAPV3INFOHEADER carries the masks
    // The masks count as part of the 56-byte header, so pixels begin at 70 with masks and at 54
    // without.
    const std::uint32_t dataOffset = 14 + headerBytes;

    Bytes out = {'B', 'M'};
    PutLong(out, dataOffset + imageBytes);
    PutLong(out, 0);
    PutLong(out, dataOffset);
    PutLong(out, headerBytes);
    PutLong(out, static_cast<std::uint32_t>(width));
    // The negative height, stored as two's complement, tells the reader that the top row comes
    // first; the row loop below must agree with it.
    PutLong(out, static_cast<std::uint32_t>(kind == BmpKind::Rgb24TopDown ? -height : height));
    PutWord(out, 1);
    PutWord(out, static_cast<unsigned>(bitsPerPixel));
    // Compression 3 is BI_BITFIELDS, which makes the reader use the masks; 0 is plain BI_RGB.
    PutLong(out, bitfields ? 3 : 0);
    PutLong(out, imageBytes);
    PutLong(out, 2835);
    PutLong(out, 2835);
    PutLong(out, 0);
    PutLong(out, 0);
    // Masks go in the order red, green, blue, alpha. They must match how the pixel loop packs its
    // values; the 5-6-5 kind has no alpha, hence the zero.
    if (kind == BmpKind::Rgb565) {
        PutLong(out, 0xF800);
        PutLong(out, 0x07E0);
        PutLong(out, 0x001F);
        PutLong(out, 0);
    } else if (kind == BmpKind::Bitfields32) {
        PutLong(out, 0x00FF0000);
        PutLong(out, 0x0000FF00);
        PutLong(out, 0x000000FF);
        PutLong(out, 0xFF000000);
    }
    for (int row = 0; row < height; ++row) {
        const int y = kind == BmpKind::Rgb24TopDown ? row : height - 1 - row;
        Bytes line;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (kind == BmpKind::Rgb565) {
                // Keeps the top 5, 6 and 5 bits of the channels: 0xFF8040 becomes 31, 32 and 8,
                // packed as 0xFC08.
                PutWord(line, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            } else if (kind == BmpKind::Bitfields32) {
                PutLong(line, p);
            } else {
                line.push_back(static_cast<std::uint8_t>(b));
                line.push_back(static_cast<std::uint8_t>(g));
                line.push_back(static_cast<std::uint8_t>(r));
            }
        }
        line.resize(rowBytes, 0);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Creates the file or replaces its contents. A false result may leave a partly written file
// behind.
bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool whole = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && whole;
}

// control and undecodable keep their defaults, so the frame has a control extension and decodes.
// Pass -1 as transparentIndex for a frame without transparency.
GifFrameSpec FrameSpec(int left, int top, int width, int height, std::vector<std::uint8_t> indices,
                       int disposal, int delay, int transparentIndex) {
    GifFrameSpec frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.indices = std::move(indices);
    frame.disposal = disposal;
    frame.delay = delay;
    frame.transparentIndex = transparentIndex;
    return frame;
}

std::string GrayBmp(int width, int height) {
    const std::vector<std::uint32_t> gray(static_cast<std::size_t>(width * height), 0xFF808080);
    const Bytes bmp = BuildBmp(width, height, gray);
    // Built from iterators, since the contents include zero bytes that would cut a C string short.
    return std::string(bmp.begin(), bmp.end());
}

// Frames alternate between the top left and the bottom right pixel, both drawn in colour 0 (black)
// and left in place by disposal 1. The composed picture therefore stops changing after the second
// frame.
std::string AnimatedGif(int frames, int delay) {
    std::vector<GifFrameSpec> frameList;
    for (int i = 0; i < frames; ++i)
        frameList.push_back(GifFrameSpec{i % 2, i % 2, 1, 1, {0}, true, delay, 1, -1, false});
    const Bytes gif = BuildGif(2, 2, {0x000000, 0xFFFFFF}, frameList);
    return std::string(gif.begin(), gif.end());
}

namespace {

// Multiplying by 257 repeats the byte in both halves, so 0xAB becomes 0xABAB and 255 reaches the
// full 65535.
void PutSample(Bytes& out, std::uint32_t value8, int bits) {
    if (bits == 16)
        PutWord(out, value8 * 257);
    else
        out.push_back(static_cast<std::uint8_t>(value8));
}

// The samples of the rectangle (left, top, width x height) of page, rows
// top first; pixels outside the page are black.
Bytes PageSamples(const TiffPage& page, int left, int top, int width, int height) {
    Bytes out;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            // Tiles at the right and bottom edges reach past the page; the test keeps them from
            // reading the next row's pixels or beyond the vector.
            const std::uint32_t rgb = x < page.width && y < page.height
                                          ? page.pixels[static_cast<std::size_t>(y) * page.width + x]
                                          : 0;
            for (int shift : {16, 8, 0}) PutSample(out, (rgb >> shift) & 0xFF, page.bits);
        }
    }
    return out;
}

// Overwrites four bytes that must already exist in out; it does not grow the vector.
void SetLong(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Each page is laid out as pixel data, bit depths, any offset and count arrays, then its
// directory, so the directory can name offsets already known. The directories form a chain through
// nextLink. With no pages the first link stays 0.
Bytes BuildTiff(const std::vector<TiffPage>& pages) {
    Bytes out = {'I', 'I', 42, 0, 0, 0, 0, 0};
    std::size_t nextLink = 4;  // where the offset of the next page's directory goes
    for (const TiffPage& page : pages) {
        // The pixel data: one strip, or the tiles row by row.
        std::vector<std::uint32_t> offsets, counts;
        const int side = page.tileSide;
        if (side == 0) {
            offsets.push_back(static_cast<std::uint32_t>(out.size()));
            const Bytes strip = PageSamples(page, 0, 0, page.width, page.height);
            counts.push_back(static_cast<std::uint32_t>(strip.size()));
            out.insert(out.end(), strip.begin(), strip.end());
        } else {
            // Tiles are stored at full size even at the edges: a 100 x 50 page with side 64 takes
            // two tiles of 64 x 64.
            for (int top = 0; top < page.height; top += side) {
                for (int left = 0; left < page.width; left += side) {
                    offsets.push_back(static_cast<std::uint32_t>(out.size()));
                    const Bytes tile = PageSamples(page, left, top, side, side);
                    counts.push_back(static_cast<std::uint32_t>(tile.size()));
                    out.insert(out.end(), tile.begin(), tile.end());
                }
            }
        }
        // TIFF wants offsets to be even. After this the depths take 6 bytes and array values 4
        // each, so the directory starts on an even offset as well.
        if (out.size() % 2) out.push_back(0);
        const auto bitsAt = static_cast<std::uint32_t>(out.size());
        // Three shorts do not fit an entry's four-byte value field, so they are stored here and
        // the entry holds their offset.
        for (int i = 0; i < 3; ++i) PutWord(out, static_cast<unsigned>(page.bits));
        auto putArray = [&](const std::vector<std::uint32_t>& values) {
            const auto at = static_cast<std::uint32_t>(out.size());
            for (std::uint32_t v : values) PutLong(out, v);
            return at;
        };
        // A single value fits the entry and must stand there itself; only several tiles need an
        // array and its offset.
        const std::uint32_t offsetsAt = offsets.size() > 1 ? putArray(offsets) : offsets[0];
        const std::uint32_t countsAt = counts.size() > 1 ? putArray(counts) : counts[0];
        const auto count = static_cast<std::uint32_t>(offsets.size());

        // The directory, its tags in ascending order: tag, type (3 short,
        // 4 long), count, value or offset.
        struct Entry {
            unsigned tag, type;
            std::uint32_t count, value;
        };
        std::vector<Entry> entries = {
            {256, 4, 1, static_cast<std::uint32_t>(page.width)},
            {257, 4, 1, static_cast<std::uint32_t>(page.height)},
            {258, 3, 3, bitsAt},
            {259, 3, 1, 1},  // no compression
            {262, 3, 1, 2},  // RGB
        };
        // Strip and tile tags are added in separate steps, around the tags they share, to keep the
        // ascending order that readers may rely on.
        if (side == 0) entries.push_back({273, 4, 1, offsetsAt});
        if (page.orientation != 1) entries.push_back({274, 3, 1, static_cast<std::uint32_t>(page.orientation)});
        entries.push_back({277, 3, 1, 3});
        if (side == 0) {
            entries.push_back({278, 4, 1, static_cast<std::uint32_t>(page.height)});
            entries.push_back({279, 4, 1, countsAt});
        }
        entries.push_back({284, 3, 1, 1});  // samples of a pixel together
        if (side != 0) {
            entries.push_back({322, 4, 1, static_cast<std::uint32_t>(side)});
            entries.push_back({323, 4, 1, static_cast<std::uint32_t>(side)});
            entries.push_back({324, 4, count, offsetsAt});
            entries.push_back({325, 4, count, countsAt});
        }
        // Fills the link left by the header or by the previous page, now that this directory's
        // place is known.
        SetLong(out, nextLink, static_cast<std::uint32_t>(out.size()));
        PutWord(out, static_cast<unsigned>(entries.size()));
        for (const Entry& e : entries) {
            PutWord(out, e.tag);
            PutWord(out, e.type);
            PutLong(out, e.count);
            // A lone short occupies the first two bytes of the value field, and the other two are
            // filler.
            if (e.type == 3 && e.count == 1) {
                PutWord(out, e.value);
                PutWord(out, 0);
            } else {
                PutLong(out, e.value);
            }
        }
        // The link stays 0, which ends the chain, unless another page comes and patches it.
        nextLink = out.size();
        PutLong(out, 0);
    }
    return out;
}

// The header is 18 bytes, and the pixels follow as blue, green, red without row padding. The
// vector is written as it is, so its length must match width * height.
Bytes BuildTga(int width, int height, const std::vector<std::uint32_t>& pixels) {
    // No image id, no colour map, type 2 (true colour), 24 bits, origin at
    // the top left (bit 5 of the descriptor).
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutWord(out, static_cast<unsigned>(width));
    PutWord(out, static_cast<unsigned>(height));
    out.push_back(24);
    out.push_back(0x20);
    for (std::uint32_t rgb : pixels) {
        out.push_back(static_cast<std::uint8_t>(rgb));
        out.push_back(static_cast<std::uint8_t>(rgb >> 8));
        out.push_back(static_cast<std::uint8_t>(rgb >> 16));
    }
    return out;
}

// Puts an APP1 segment with a one-entry TIFF directory in front of the rest of jpeg, which must
// begin with its two-byte SOI marker. orientation is written unchecked.
Bytes WithExifOrientation(const Bytes& jpeg, int orientation, bool bigEndian) {
    auto u16 = [bigEndian](int v) {
        return bigEndian ? Bytes{std::uint8_t(v >> 8), std::uint8_t(v)}
                         : Bytes{std::uint8_t(v), std::uint8_t(v >> 8)};
    };
    // The byte order mark, 42 and the offset 8, where the directory begins right after this
    // header.
    Bytes tiff = bigEndian ? Bytes{'M', 'M', 0, 0x2A, 0, 0, 0, 8} : Bytes{'I', 'I', 0x2A, 0, 8, 0, 0, 0};
    // Appended byte by byte: GCC 12 takes a range insert into a short vector
    // for a write out of bounds (-Warray-bounds).
    auto append = [](Bytes& to, const Bytes& from, std::size_t skip = 0) {
        for (std::size_t k = skip; k < from.size(); ++k) to.push_back(from[k]);
    };
    // One entry: tag 0x0112, type short, count 1, then the value in the first half of its field.
    // The six zeros are the other half and the empty link to a next directory.
    for (const Bytes& part : {u16(1), u16(0x0112), u16(3), bigEndian ? Bytes{0, 0, 0, 1} : Bytes{1, 0, 0, 0},
                              u16(orientation), Bytes{0, 0, 0, 0, 0, 0}})
        append(tiff, part);
    // The segment length counts itself, the six bytes of "Exif" with its two zeros, and the TIFF
    // part, but not the marker: 2 + 6 + 26 = 34, so the high byte can stay 0.
    Bytes out = {0xFF, 0xD8, 0xFF, 0xE1, 0, std::uint8_t(2 + 6 + tiff.size()), 'E', 'x', 'i', 'f', 0, 0};
    append(out, tiff);
    // Skips jpeg's own SOI, because out already starts with one.
    append(out, jpeg, 2);
    return out;
}

}  // namespace testing_support
