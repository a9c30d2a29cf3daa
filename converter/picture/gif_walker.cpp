#include "converter/picture/gif_walker.h"

#include <cstring>
#include <limits>

#include "converter/output/little_endian.h"

namespace panelcast {

namespace {

constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

constexpr std::uint8_t kAppLabel = 0xFF;
constexpr std::uint8_t kCommentLabel = 0xFE;
constexpr std::uint8_t kControlLabel = 0xF9;
constexpr std::uint8_t kPlainTextLabel = 0x01;

// Fixed parts of the blocks, from the block's first byte to its chain:
//   application: +0 introducer, +1 label, +2 block size, +3..+13 identifier
//                and authentication code, +14 chain
//   comment:     +0 introducer, +1 label, +2 chain
//   control:     +0 introducer, +1 label, +2 block size, +3 packed byte,
//                +4 delay (16 bits), +6 transparent index, +7 terminator
//   plain text:  +0 introducer, +1 label, +2 block size, +3..+14 text grid,
//                +15 chain
//   image:       +0 separator, +1 left, +3 top, +5 width, +7 height,
//                +9 packed byte, +10 local colour table (L bytes),
//                +10+L LZW minimum code size, +11+L chain
constexpr std::int64_t kAppFixed = 14;
constexpr std::int64_t kCommentFixed = 2;
constexpr std::int64_t kControlLength = 8;
constexpr std::int64_t kPlainTextFixed = 15;
constexpr std::int64_t kImageFixed = 11;
constexpr std::uint32_t kImagePacked = 9;
constexpr std::uint32_t kControlPacked = 3;
constexpr std::uint32_t kControlDelay = 4;

// A length that does not fit the 32-bit result has no valid length.
std::int32_t NarrowLength(std::int64_t length) {
    if (length <= 0 || length > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(length);
}

}  // namespace

std::optional<std::uint8_t> GifStream::ByteAt(std::uint64_t position) const {
    if (gifData == nullptr || position >= gifSize) return std::nullopt;
    return gifData[position];
}

std::optional<std::uint16_t> GifStream::WordAt(std::uint64_t position) const {
    if (gifData == nullptr || position >= gifSize || position + 1 >= gifSize) return std::nullopt;
    return Le16At(gifData + position);
}

std::uint32_t GifStream::FirstBlockPos() const {
    return kGifHeaderLength + static_cast<std::uint32_t>(globalColorTableSize);
}

GifBlockKind GifStream::BlockKind() const {
    const auto first = ByteAt(gifPos);
    if (!first) return GifBlockKind::None;
    if (*first == kImageSeparator) return GifBlockKind::Image;
    if (*first == kTrailer) return GifBlockKind::Trailer;
    if (*first != kExtensionIntroducer) return GifBlockKind::None;
    const auto label = ByteAt(std::uint64_t{gifPos} + 1);
    if (!label) return GifBlockKind::None;
    switch (*label) {
        case kAppLabel: return GifBlockKind::AppExtension;
        case kCommentLabel: return GifBlockKind::CommentExtension;
        case kControlLabel: return GifBlockKind::ControlExtension;
        case kPlainTextLabel: return GifBlockKind::PlainTextExtension;
        default: return GifBlockKind::None;
    }
}

std::int32_t GifStream::SubBlockChainLength(std::uint32_t position) const {
    std::uint64_t at = position;
    std::int64_t total = 0;
    for (;;) {
        const auto count = ByteAt(at);
        if (!count) return -1;  // the chain runs past the end
        if (*count == 0) break;
        total += *count + 1;
        at += *count + 1;
        if (total >= std::numeric_limits<std::int32_t>::max()) return -1;
    }
    return static_cast<std::int32_t>(total + 1);
}

std::int32_t GifStream::BlockLength() const {
    const std::uint64_t pos = gifPos;
    // The chain of a block starts fixed bytes after it; the position of a
    // chain beyond 32 bits lies past any data this view can hold.
    auto withChain = [&](std::int64_t fixed) -> std::int32_t {
        const std::uint64_t chainPos = pos + static_cast<std::uint64_t>(fixed);
        if (chainPos >= gifSize) return 0;
        const std::int32_t chain = SubBlockChainLength(static_cast<std::uint32_t>(chainPos));
        if (chain <= 0) return 0;
        return NarrowLength(fixed + chain);
    };
    switch (BlockKind()) {
        case GifBlockKind::None: return -1;
        case GifBlockKind::AppExtension: return withChain(kAppFixed);
        case GifBlockKind::CommentExtension: return withChain(kCommentFixed);
        case GifBlockKind::ControlExtension: return static_cast<std::int32_t>(kControlLength);
        case GifBlockKind::PlainTextExtension: return withChain(kPlainTextFixed);
        case GifBlockKind::Image: {
            const auto packed = ByteAt(pos + kImagePacked);
            if (!packed) return 0;
            const std::int64_t localTable = (*packed & 0x80) ? 3 * (2 << (*packed & 7)) : 0;
            return withChain(kImageFixed + localTable);
        }
        case GifBlockKind::Trailer: return 1;
    }
    return -1;
}

bool GifStream::SkipBlock() {
    if (gifData == nullptr) return false;
    const std::int32_t length = BlockLength();
    if (length <= 0) return false;
    if (std::uint64_t{gifPos} + static_cast<std::uint64_t>(length) > gifSize) return false;
    gifPos += static_cast<std::uint32_t>(length);
    return true;
}

GifBlockKind GifStream::Look(GifBlockObserver* seen) const {
    const GifBlockKind kind = BlockKind();
    if (seen) seen->Seen(kind, gifPos);
    return kind;
}

bool GifStream::NextFrame(FrameInfo& frame, GifBlockObserver* seen) {
    frame = FrameInfo{};
    if (gifData == nullptr) return false;
    GifBlockKind kind = Look(seen);
    // Application and comment extensions before a frame belong to no frame.
    while (kind == GifBlockKind::AppExtension || kind == GifBlockKind::CommentExtension) {
        if (!SkipBlock()) return false;
        kind = Look(seen);
    }
    if (kind == GifBlockKind::None || kind == GifBlockKind::Trailer) return false;
    frame.dataAt = gifPos;
    if (BlockLength() <= 0) return false;
    if (kind == GifBlockKind::ControlExtension) {
        if (!SkipBlock()) return false;
        // Skipped, so all eight bytes of it lie inside the data.
        frame.delay = *WordAt(std::uint64_t{frame.dataAt} + kControlDelay);
        frame.disposal = (*ByteAt(std::uint64_t{frame.dataAt} + kControlPacked) >> 2) & 7;
        for (;;) {
            kind = Look(seen);
            if (kind == GifBlockKind::Image || kind == GifBlockKind::PlainTextExtension) break;
            if (kind == GifBlockKind::None || kind == GifBlockKind::Trailer) return false;
            if (!SkipBlock()) return false;
        }
    }
    const std::uint32_t contentAt = gifPos;
    if (!SkipBlock()) return false;
    if (kind == GifBlockKind::Image) {
        // Skipped, so the descriptor lies inside the data.
        const std::uint64_t at = contentAt;
        frame.frameOffset = FrameOffset{*WordAt(at + 1), *WordAt(at + 3)};
        frame.frameSize = FrameSize{*WordAt(at + 5), *WordAt(at + 7)};
    }
    frame.dataEnd = gifPos;
    return true;
}

std::optional<std::vector<std::uint8_t>> GifStream::CutFrame(const FrameInfo& frame) const {
    const std::uint32_t head = FirstBlockPos();
    if (gifData == nullptr || head > gifSize || frame.dataAt < head || frame.dataEnd <= frame.dataAt ||
        frame.dataEnd > gifSize)
        return std::nullopt;
    std::vector<std::uint8_t> memory;
    memory.reserve(std::size_t{head} + (frame.dataEnd - frame.dataAt) + 1);
    memory.insert(memory.end(), gifData, gifData + head);
    GifStream blocks = *this;
    blocks.gifPos = frame.dataAt;
    // Whether the decoder reads the blocks before the image as the walker
    // does: nothing, or one whole control extension (block size 4, then its
    // terminator).
    bool readAsWalked = true;
    while (blocks.gifPos < frame.dataEnd) {
        const std::uint32_t at = blocks.gifPos;
        const GifBlockKind kind = blocks.BlockKind();
        // Skipped, so the block and its chain lie inside the data.
        if (!blocks.SkipBlock() || blocks.gifPos > frame.dataEnd) return std::nullopt;
        if (kind != GifBlockKind::Image || !readAsWalked) {
            readAsWalked = readAsWalked && at == frame.dataAt && kind == GifBlockKind::ControlExtension &&
                           gifData[at + 2] == 4 && gifData[at + kControlLength - 1] == 0;
            memory.insert(memory.end(), gifData + at, gifData + blocks.gifPos);
            continue;
        }
        // The decoder spends time on every sub-block in proportion to the
        // frame (a frame of one-byte sub-blocks takes minutes), so the image
        // data is passed on in sub-blocks of the greatest length: the LZW
        // stream, and so every pixel, stays what it was. Only where the
        // decoder reads the blocks as the walker does is the image data
        // where the walker takes it to be.
        const std::uint8_t packed = gifData[at + kImagePacked];
        const std::uint32_t localTable = (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
        const std::uint32_t chain = at + static_cast<std::uint32_t>(kImageFixed) + localTable;
        memory.insert(memory.end(), gifData + at, gifData + chain);
        std::size_t countAt = 0;  // the length byte of the sub-block being filled
        std::size_t room = 0;     // what it still takes
        for (std::uint32_t p = chain; gifData[p] != 0; p += 1u + gifData[p]) {
            const std::uint8_t* from = gifData + p + 1;
            std::size_t left = gifData[p];
            while (left > 0) {
                if (room == 0) {
                    countAt = memory.size();
                    memory.push_back(0);
                    room = 255;
                }
                const std::size_t take = left < room ? left : room;
                memory.insert(memory.end(), from, from + take);
                memory[countAt] = static_cast<std::uint8_t>(memory[countAt] + take);
                room -= take;
                from += take;
                left -= take;
            }
        }
        memory.push_back(0);  // the terminator
    }
    memory.push_back(kTrailer);
    return memory;
}

}  // namespace panelcast
