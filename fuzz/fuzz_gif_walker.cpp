// Walks arbitrary bytes as a GIF frame by frame and cuts every frame found:
// every cut-out frame must be a standalone GIF of the file's header, its
// colour table, the frame's blocks and a trailer, where an image's data may
// be grouped into other sub-blocks but holds the same bytes. The input lies
// in a buffer of exactly its size, so ASan catches any read past the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "converter/picture/gif_walker.h"
#include "fuzz/fuzz_support.h"

namespace {

// The blocks of data from from to to as they stand, but of an image only its
// descriptor, colour table, code size and the bytes of its sub-blocks, so
// that image data grouped into other sub-blocks reads the same.
std::vector<std::uint8_t> Unblocked(const std::vector<std::uint8_t>& data, std::uint32_t colorTableSize,
                                    std::uint32_t from, std::uint32_t to) {
    using namespace panelcast;
    constexpr std::uint32_t kPacked = 9;   // an image descriptor's packed byte
    constexpr std::uint32_t kChainAt = 11;  // descriptor and code size
    GifStream stream;
    stream.gifData = data.data();
    stream.gifSize = static_cast<std::uint32_t>(data.size());
    stream.globalColorTableSize = colorTableSize;
    stream.gifPos = from;
    std::vector<std::uint8_t> blocks;
    while (stream.gifPos < to) {
        const std::uint32_t at = stream.gifPos;
        const GifBlockKind kind = stream.BlockKind();
        FUZZ_CHECK(stream.SkipBlock() && stream.gifPos <= to);
        if (kind != GifBlockKind::Image) {
            blocks.insert(blocks.end(), data.begin() + at, data.begin() + stream.gifPos);
            continue;
        }
        const std::uint8_t packed = data[at + kPacked];
        const std::uint32_t chain = at + kChainAt + ((packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u);
        blocks.insert(blocks.end(), data.begin() + at, data.begin() + chain);
        for (std::uint32_t p = chain; data[p] != 0; p += 1u + data[p])
            blocks.insert(blocks.end(), data.begin() + p + 1, data.begin() + p + 1 + data[p]);
        blocks.push_back(0);
    }
    return blocks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    if (size > 0xFFFFFFFFu) return 0;
    const std::vector<std::uint8_t> bytes(data, data + size);  // exactly sized
    GifStream stream;
    stream.gifData = bytes.data();
    stream.gifSize = static_cast<std::uint32_t>(size);
    if (size > 10 && (bytes[10] & 0x80)) stream.globalColorTableSize = 3 * (2 << (bytes[10] & 7));
    const std::uint32_t start = stream.FirstBlockPos();

    stream.gifPos = start;
    for (FrameInfo frame; stream.NextFrame(frame);) {
        FUZZ_CHECK(stream.gifPos <= stream.gifSize);
        FUZZ_CHECK(frame.dataAt >= start && frame.dataEnd == stream.gifPos);
        const auto cut = stream.CutFrame(frame);
        FUZZ_CHECK(cut.has_value());
        const std::size_t head = 13 + static_cast<std::size_t>(stream.globalColorTableSize);
        FUZZ_CHECK(cut->size() > head && cut->size() <= head + (frame.dataEnd - frame.dataAt) + 1);
        FUZZ_CHECK(std::memcmp(cut->data(), bytes.data(), head) == 0);
        FUZZ_CHECK(cut->back() == 0x3B);
        FUZZ_CHECK(Unblocked(*cut, stream.globalColorTableSize, static_cast<std::uint32_t>(head),
                             static_cast<std::uint32_t>(cut->size() - 1)) ==
                   Unblocked(bytes, stream.globalColorTableSize, frame.dataAt, frame.dataEnd));
        FUZZ_CHECK(frame.disposal <= 7);
        FUZZ_CHECK(frame.delay >= -1 && frame.delay <= 65535);
    }
    return 0;
}
