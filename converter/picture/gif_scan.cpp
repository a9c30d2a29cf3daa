#include "converter/picture/gif_scan.h"

#include <cstring>

#include "converter/output/dob.h"
#include "converter/output/little_endian.h"

namespace panelcast {

namespace {

// Offsets in the GIF header.
constexpr std::uint32_t kScreenWidthAt = 6;
constexpr std::uint32_t kScreenHeightAt = 8;
constexpr std::uint32_t kScreenPackedAt = 10;

// A frame of an animation stays on screen at least this long.
constexpr std::uint32_t kMinFrameShowTime = 500;

// Watches the blocks as the walker passes them, to tell whether the decoder
// reads the GIF as the walker does, so that a frame cut out decodes as it
// does in the whole file: every block of the size the walker takes it to
// have (an application extension's 11 bytes, a control extension's 4 and its
// terminator), at most one control extension before each image and, once
// one frame has one, one before every frame (the decoder carries the last
// one's settings over to a frame without), a colour table for every image
// with its transparent index inside it, an LZW code size a GIF may have,
// and the trailer after the last image.
//   application: +2 block size (11)
//   control:     +2 block size (4), +3 packed (bit 0: transparent),
//                +6 transparent index, +7 terminator (0)
//   image:       +9 packed (bit 7: local table, bits 0-2: its size),
//                +10 local table, then the LZW minimum code size
class DecoderCheck final : public GifBlockObserver {
public:
    DecoderCheck(const std::uint8_t* data, std::uint32_t size, std::int32_t globalTableBytes)
        : data(data), size(size), globalTableBytes(globalTableBytes) {}

    void Seen(GifBlockKind kind, std::uint32_t block) override {
        if (!sound || trailer) return;
        const std::uint64_t at = block;
        switch (kind) {
            case GifBlockKind::Trailer: trailer = true; return;
            case GifBlockKind::AppExtension: sound = at + 3 <= size && data[at + 2] == 11; return;
            case GifBlockKind::CommentExtension: return;
            case GifBlockKind::ControlExtension:
                sound = ++controls <= 1 && at + 8 <= size && data[at + 2] == 4 && data[at + 7] == 0;
                if (sound) transparent = (data[at + 3] & 1) ? data[at + 6] : -1;
                anyControl = true;
                return;
            case GifBlockKind::Image: {
                if (at + 10 > size || (anyControl && controls == 0)) {
                    sound = false;
                    return;
                }
                const std::uint8_t packed = data[at + 9];
                const std::uint32_t local = (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
                const std::uint32_t entries =
                    (local ? local : static_cast<std::uint32_t>(globalTableBytes)) / 3;
                if (entries == 0 || transparent >= static_cast<int>(entries) || at + 10 + local >= size) {
                    sound = false;
                    return;
                }
                const std::uint8_t codeSize = data[at + 10 + local];
                sound = codeSize >= 2 && codeSize <= 8;
                controls = 0;
                transparent = -1;
                return;
            }
            default: sound = false; return;
        }
    }
    // Every block seen was as it should be, up to the trailer.
    bool ReadsAsWalked() const { return sound && trailer; }

private:
    const std::uint8_t* data;
    std::uint32_t size;
    std::int32_t globalTableBytes;
    bool sound = true;
    bool trailer = false;
    int controls = 0;  // before the next image
    bool anyControl = false;
    int transparent = -1;
};

}  // namespace

std::string DobLimitText() {
    return "a DOB image holds at most " + std::to_string(kMaxDobSide) + " x " + std::to_string(kMaxDobSide);
}

bool IsGifData(const std::uint8_t* data, std::uint32_t size) {
    return size >= 6 && std::memcmp(data, "GIF", 3) == 0 &&
           (std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0);
}

std::uint32_t FrameShowTimeOf(std::int32_t delay) {
    const std::uint32_t showTime = static_cast<std::uint32_t>(delay) * 10u;
    return (delay == kNoDelay || showTime < kMinFrameShowTime) ? kMinFrameShowTime : showTime;
}

bool ScanGif(const std::uint8_t* data, std::uint32_t size, bool fit, GifScan& scan, std::string& reason) {
    scan = GifScan{};
    if (size < kGifHeaderLength) {
        reason = "the GIF ends inside its header";
        return false;
    }
    const std::uint8_t packed = data[kScreenPackedAt];
    if (packed & 0x80) scan.globalColorTableSize = 3 * (2 << (packed & 7));
    scan.screenWidth = Le16At(data + kScreenWidthAt);
    scan.screenHeight = Le16At(data + kScreenHeightAt);
    // Every frame is captured as the whole logical screen, so the screen is
    // the size of every DOB image. A screen of 0 in a side shows nothing and
    // one over 255 gives no DOB image at all: both are refused before a frame
    // is decoded.
    const std::string screen = "its logical screen is " + std::to_string(scan.screenWidth) + " x " +
                               std::to_string(scan.screenHeight) + " pixels";
    if (scan.screenWidth == 0 || scan.screenHeight == 0) {
        reason = screen + ", so nothing on it can be shown";
        return false;
    }
    // Fitted, the captured screen is scaled down before it is written.
    if (!fit && (scan.screenWidth > kMaxDobSide || scan.screenHeight > kMaxDobSide)) {
        reason = screen + ", and " + DobLimitText();
        return false;
    }

    GifStream gif;
    gif.gifData = data;
    gif.gifSize = size;
    gif.globalColorTableSize = scan.globalColorTableSize;
    gif.gifPos = gif.FirstBlockPos();
    DecoderCheck check(data, size, scan.globalColorTableSize);
    // Every frame inside the screen, none empty, the first kept after it shows.
    bool plain = true;
    // One frame past the bound is enough to refuse the GIF.
    for (FrameInfo frame; scan.frames.size() <= kMaxAnimationFrames && gif.NextFrame(frame, &check);) {
        plain = plain && frame.frameSize.width > 0 && frame.frameSize.height > 0 &&
                frame.frameOffset.left + frame.frameSize.width <= scan.screenWidth &&
                frame.frameOffset.top + frame.frameSize.height <= scan.screenHeight &&
                !(scan.frames.empty() && frame.disposal == 3);
        scan.frames.push_back(frame);
    }
    if (scan.frames.empty()) {
        reason = "the GIF holds no frame that can be read";
        return false;
    }
    if (scan.frames.size() > kMaxAnimationFrames) {
        reason = "it has more than " + std::to_string(kMaxAnimationFrames) +
                 " frames, more than an animation may have; none of it is written";
        return false;
    }
    const std::int64_t screenPixels = std::int64_t{scan.screenWidth} * scan.screenHeight;
    if (scan.frames.size() >= 2 &&
        screenPixels * static_cast<std::int64_t>(scan.frames.size()) > kMaxAnimationPixels) {
        reason = screen + " in each of its " + std::to_string(scan.frames.size()) +
                 " frames, more than the " + std::to_string(kMaxAnimationPixels) +
                 " screen pixels an animation may have in all";
        return false;
    }
    // A frame larger than a DOB image can hold is refused with its file
    // before any frame is decoded.
    if (!fit) {
        for (std::size_t k = 0; k < scan.frames.size(); ++k) {
            const FrameSize& frameSize = scan.frames[k].frameSize;
            if (frameSize.width > kMaxDobSide || frameSize.height > kMaxDobSide) {
                reason = "its frame " + std::to_string(k + 1) + " is " + std::to_string(frameSize.width) +
                         " x " + std::to_string(frameSize.height) + " pixels, and " + DobLimitText();
                return false;
            }
        }
    }
    scan.readAsPlayed = plain && scan.frames.size() >= 2 && check.ReadsAsWalked();
    return true;
}

}  // namespace panelcast
