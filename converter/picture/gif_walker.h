#pragma once
// Walks a GIF file held whole in memory one block at a time, without decoding
// any pixels: counts its frames and cuts each frame out as a small GIF file
// of its own. Plain byte arithmetic; all GIF numbers are 16-bit little-endian.
//
// No byte at or past gifSize is ever read. A position there classifies as
// GifBlockKind::None, and a block whose label, packed byte or sub-block chain
// would have to be read there cannot be skipped.
#include <cstdint>
#include <optional>
#include <vector>

namespace panelcast {

enum class GifBlockKind : std::int32_t {
    None = 0,
    AppExtension = 1,        // 0x21 0xFF
    CommentExtension = 2,    // 0x21 0xFE
    ControlExtension = 3,    // 0x21 0xF9, the graphic control extension
    PlainTextExtension = 4,  // 0x21 0x01
    Image = 5,               // 0x2C, the image descriptor
    Trailer = 6,             // 0x3B
};

struct FrameSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct FrameOffset {
    std::int32_t left = 0;
    std::int32_t top = 0;
};

// The GIF header: signature and version (6 bytes), then the logical screen
// descriptor (7 bytes). The global colour table, if any, follows it.
inline constexpr std::uint32_t kGifHeaderLength = 13;

// The delay of a frame without a graphic control extension.
inline constexpr std::int32_t kNoDelay = -1;

// One frame as the walker finds it: where its blocks are and what its
// control extension and image descriptor say. Nothing of its pixels.
struct FrameInfo {
    std::uint32_t dataAt = 0;   // where the frame's first block starts in the file
    std::uint32_t dataEnd = 0;  // and where its last one ends
    FrameSize frameSize;        // from the image descriptor; 0 x 0 for a plain-text frame
    FrameOffset frameOffset;
    std::int32_t delay = kNoDelay;  // hundredths of a second as stored, or kNoDelay
    std::uint32_t disposal = 0;     // GIF disposal method, 0 to 7
};

// Told of every block the walker looks at, in file order, each once.
class GifBlockObserver {
public:
    virtual ~GifBlockObserver() = default;
    virtual void Seen(GifBlockKind kind, std::uint32_t at) = 0;
};

// The view of the loaded bytes that the walker works on. The caller sets all
// four members; the walker only moves gifPos forward.
struct GifStream {
    const std::uint8_t* gifData = nullptr;  // null whenever no GIF is walked
    std::uint32_t gifSize = 0;
    std::uint32_t gifPos = 0;               // offset of the block looked at
    std::int32_t globalColorTableSize = 0;  // bytes; 0 when there is none

    // Byte offset of the first block after the header and the global table.
    std::uint32_t FirstBlockPos() const;

    // These three never move gifPos.
    GifBlockKind BlockKind() const;
    // Length of the sub-block chain whose first length byte is at position,
    // terminator included; -1 when the chain runs past the end of the data.
    std::int32_t SubBlockChainLength(std::uint32_t position) const;
    // Length of the block at gifPos: positive, or 0 / -1 for no valid length.
    std::int32_t BlockLength() const;

    bool SkipBlock();
    // Moves over the frame at gifPos and describes it in frame (replacing
    // what it held): delay and disposal from its first control extension,
    // size and offset when its content block is an image. False when no
    // whole frame starts there; gifPos is then somewhere inside it. Every
    // block looked at is told to seen, when given.
    bool NextFrame(FrameInfo& frame, GifBlockObserver* seen = nullptr);
    // The frame found by NextFrame in these bytes as a standalone GIF: the
    // file's first 13 bytes and global colour table, the frame's blocks (its
    // image data in sub-blocks of 255 bytes, however the file divides it), a
    // trailer. Nothing when the frame does not lie inside the data.
    std::optional<std::vector<std::uint8_t>> CutFrame(const FrameInfo& frame) const;

private:
    GifBlockKind Look(GifBlockObserver* seen) const;
    // The byte at position, or nothing when it lies at or past the end.
    std::optional<std::uint8_t> ByteAt(std::uint64_t position) const;
    std::optional<std::uint16_t> WordAt(std::uint64_t position) const;
};

}  // namespace panelcast
