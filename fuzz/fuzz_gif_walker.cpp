// Walks arbitrary bytes as a GIF: counts the frames, then cuts every frame.
// Counting and cutting must agree, and every cut-out frame must be a
// standalone GIF of the file's header, its colour table and a trailer. The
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
    std::uint32_t frames = 0;
    while (stream.SkipFrame()) {
        ++frames;
        FUZZ_CHECK(stream.gifPos <= stream.gifSize);
    }

    stream.gifPos = start;
    std::uint32_t cuts = 0;
    for (;;) {
        std::uint32_t totalSize = 0, disposal = 0;
        std::int32_t delay = 0;
        FrameSize frameSize;
        FrameOffset frameOffset;
        const auto frame = stream.CutFrame(totalSize, delay, frameSize, frameOffset, disposal);
        if (!frame) break;
        ++cuts;
        const std::size_t head = 13 + static_cast<std::size_t>(stream.globalColorTableSize);
        FUZZ_CHECK(frame->size() == totalSize);
        FUZZ_CHECK(frame->size() > head);
        FUZZ_CHECK(std::memcmp(frame->data(), bytes.data(), head) == 0);
        FUZZ_CHECK(frame->back() == 0x3B);
        FUZZ_CHECK(disposal <= 7);
        FUZZ_CHECK(delay >= -1 && delay <= 65535);
    }
    FUZZ_CHECK(cuts == frames);
    return 0;
}
