// Walks arbitrary bytes as a GIF frame by frame and cuts every frame found:
// every cut-out frame must be a standalone GIF of the file's header, its
// colour table, the frame's blocks and a trailer. The
// input lies in a buffer of exactly its size, so ASan catches any read past
// the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "converter/picture/gif_walker.h"
#include "fuzz/fuzz_support.h"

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
        FUZZ_CHECK(cut->size() == head + (frame.dataEnd - frame.dataAt) + 1);
        FUZZ_CHECK(std::memcmp(cut->data(), bytes.data(), head) == 0);
        FUZZ_CHECK(cut->back() == 0x3B);
        FUZZ_CHECK(frame.disposal <= 7);
        FUZZ_CHECK(frame.delay >= -1 && frame.delay <= 65535);
    }
    return 0;
}
