// A sound frame decoded with giflib: a GIF's LZW data in one pass, without
// the system decoder's loader and its animation machinery around a frame.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "converter/picture/gif_frame_decoder.h"
#include "converter/picture/gif_walker.h"

namespace panelcast {

namespace {

// Whether every LZW code of the image data at `at` (its minimum code size
// byte, then sub-blocks: a length n, n bytes, ..., a length 0) is one the
// code table holds when it is read, up to the end of information. There
// the two decoders part: giflib makes up pixels for an undefined code, the
// system's decoder skips it. Decodes nothing; the rules are the format's:
// the table starts at clear + 2 entries, the first code after a clear is a
// plain index and adds nothing, each later one adds an entry (up to 4096)
// and may name the entry it adds, and the code size grows by a bit when the
// table fills its codes (up to 12 bits).
bool CodesDefined(const std::uint8_t* data, std::size_t size, std::size_t at) {
    if (at >= size) return false;
    const unsigned minimum = data[at];
    if (minimum < 2 || minimum > 8) return false;
    const unsigned clear = 1u << minimum, end = clear + 1;
    unsigned codeSize = minimum + 1, tableSize = end + 1, last = clear;
    unsigned grow = 1u << codeSize;  // the table size at which codes take a bit more
    std::uint64_t bits = 0;
    unsigned held = 0;
    std::size_t next = at + 1;  // the next sub-block's length byte
    const std::uint8_t* byte = nullptr;
    const std::uint8_t* blockEnd = nullptr;
    for (;;) {
        while (held < codeSize) {
            if (byte == blockEnd) {
                if (next >= size || data[next] == 0) return next < size;  // giflib refuses an image left short
                const std::size_t length = data[next];
                if (length > size - next - 1) return false;
                byte = data + next + 1;
                blockEnd = byte + length;
                next += length + 1;
            }
            bits |= std::uint64_t{*byte++} << held;
            held += 8;
        }
        const unsigned code = static_cast<unsigned>(bits) & ((1u << codeSize) - 1);
        bits >>= codeSize;
        held -= codeSize;
        if (last == clear) {
            // A plain index, another clear or the end.
            if (code == end) return true;
            if (code > clear) return false;
        } else if (code == clear) {
            codeSize = minimum + 1;
            grow = 1u << codeSize;
            tableSize = end + 1;
        } else {
            if (code == end) return true;
            if (code > tableSize) return false;
            if (tableSize < 4096 && ++tableSize == grow && codeSize < 12) grow = 1u << ++codeSize;
        }
        last = code;
    }
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int length) {
    auto& reader = *static_cast<Reader*>(gif->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)), reader.size - reader.at);
    std::memcpy(out, reader.data + reader.at, count);
    reader.at += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The transparent index of the graphic control extension just opened, -1
// for none; false when the extension is not of the 4 bytes it has.
//   +0 block size (4), +1 packed (bit 0: transparent), +2 delay, +4 index
bool ReadControl(const GifByteType* block, int& transparent) {
    if (block == nullptr || block[0] != 4) return false;
    transparent = (block[1] & 1) ? block[4] : -1;
    return true;
}

}  // namespace

bool DecodeSoundGifFrame(const std::vector<std::uint8_t>& frameMemory, FramePixels& pixels) {
    // The image descriptor, +9 packed (bit 7: local table, bits 0-2 its
    // size), then the table and the LZW data, found as the walker finds it.
    GifStream stream;
    stream.gifData = frameMemory.data();
    stream.gifSize = static_cast<std::uint32_t>(frameMemory.size());
    if (frameMemory.size() < kGifHeaderLength) return false;
    if (frameMemory[10] & 0x80) stream.globalColorTableSize = 3 * (2 << (frameMemory[10] & 7));
    stream.gifPos = stream.FirstBlockPos();
    while (stream.BlockKind() != GifBlockKind::Image)
        if (!stream.SkipBlock()) return false;
    const std::size_t image = stream.gifPos;
    if (image + 10 > frameMemory.size()) return false;
    const std::uint8_t packed = frameMemory[image + 9];
    const std::size_t localTable = (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
    if (!CodesDefined(frameMemory.data(), frameMemory.size(), image + 10 + localTable)) return false;

    Reader reader{frameMemory.data(), frameMemory.size()};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadBytes, &error));
    if (!gif) return false;
    int transparent = -1;
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != IMAGE_DESC_RECORD_TYPE;) {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return false;
        if (record == TERMINATE_RECORD_TYPE) return false;
        if (record != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && !ReadControl(block, transparent)) return false;
        while (block != nullptr)
            if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return false;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return false;
    const GifImageDesc& descriptor = gif->Image;
    const ColorMapObject* colors = descriptor.ColorMap ? descriptor.ColorMap : gif->SColorMap;
    const int width = descriptor.Width, height = descriptor.Height;
    if (colors == nullptr || width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxPicturePixels)
        return false;

    // Each index as its four bytes; an index past the table marks the frame
    // as one to leave to the system's decoder.
    std::array<std::array<std::uint8_t, 4>, 256> rgbaOf{};
    std::array<std::uint8_t, 256> outside{};
    outside.fill(1);
    for (int k = 0; k < std::min(colors->ColorCount, 256); ++k) {
        const GifColorType& c = colors->Colors[k];
        rgbaOf[static_cast<std::size_t>(k)] = {c.Red, c.Green, c.Blue, 0xFF};
        outside[static_cast<std::size_t>(k)] = 0;
    }
    if (transparent >= 0) rgbaOf[static_cast<std::size_t>(transparent)] = {0, 0, 0, 0};

    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    pixels.raster.reset();
    pixels.rgba.resize(stride * static_cast<std::size_t>(height));
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    // Every index is one the LZW data spells with its plain codes, below
    // 2 ^ the minimum code size: a table that large holds them all.
    const bool mayBeOutside = colors->ColorCount < 1 << frameMemory[image + 10 + localTable];
    std::uint8_t anyOutside = 0;
    const auto readRow = [&](int y) {
        if (DGifGetLine(gif.get(), line.data(), width) == GIF_ERROR) return false;
        std::uint8_t* out = pixels.rgba.data() + static_cast<std::size_t>(y) * stride;
        for (const GifPixelType index : line) {
            std::memcpy(out, rgbaOf[index].data(), 4);
            out += 4;
        }
        if (mayBeOutside)
            for (const GifPixelType index : line) anyOutside |= outside[index];
        return true;
    };
    if (descriptor.Interlace) {
        // Rows 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then the odd ones.
        constexpr int kFirst[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kFirst[pass]; y < height; y += kStep[pass])
                if (!readRow(y)) return false;
    } else {
        for (int y = 0; y < height; ++y)
            if (!readRow(y)) return false;
    }
    if (anyOutside) return false;
    pixels.rows.bytes = pixels.rgba.data();
    pixels.rows.width = width;
    pixels.rows.height = height;
    pixels.rows.stride = static_cast<int>(stride);
    pixels.rows.channels = 4;
    pixels.rows.alpha = transparent >= 0;
    return true;
}

}  // namespace panelcast
