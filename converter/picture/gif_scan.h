#pragma once
// One pass over a GIF held in memory, without decoding a pixel: its logical
// screen, its frames and whether they can be decoded one by one as they
// play. Whatever refuses the GIF before any decoding is found here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/output/dob.h"
#include "converter/picture/gif_walker.h"

namespace panelcast {

// What a GIF is made of.
struct GifScan {
    int screenWidth = 0;
    int screenHeight = 0;
    std::int32_t globalColorTableSize = 0;  // bytes; 0 when there is none
    std::vector<FrameInfo> frames;          // every whole frame, in file order
    // Whether a frame cut out of the file decodes to the pixels the decoder
    // gives it in the whole file, for every frame: then none is decoded
    // before it plays. Otherwise each is decoded once at load, to leave out
    // those that do not decode.
    bool readAsPlayed = false;

    // Bytes of the header and the global colour table, which every cut-out
    // frame starts with.
    std::uint32_t HeadLength() const {
        return kGifHeaderLength + static_cast<std::uint32_t>(globalColorTableSize);
    }
};

// An animation of more frames than this is refused whole before any frame
// is decoded, as a text of more pages is.
inline constexpr std::size_t kMaxAnimationFrames = 10000;
// Nor may its frames together hold more screen pixels than the largest
// animation a DOB image takes as it is (10,000 frames of 255 x 255): under
// fitting a screen may be larger, and every frame is composed at its size.
inline constexpr std::int64_t kMaxAnimationPixels =
    std::int64_t{kMaxAnimationFrames} * kMaxDobSide * kMaxDobSide;

// Whether data starts with a GIF signature ("GIF87a" or "GIF89a").
bool IsGifData(const std::uint8_t* data, std::uint32_t size);

// Scans the GIF data into scan. False, with the reason in words, for a GIF
// that is refused before any frame is decoded: cut short in its header, a
// screen of 0 in a side, no whole frame, more than kMaxAnimationFrames
// frames, and, unless fit (which scales the captured screen down), a screen
// or a frame over what a DOB image holds; fitted, two frames or more of
// more than kMaxAnimationPixels screen pixels in all.
bool ScanGif(const std::uint8_t* data, std::uint32_t size, bool fit, GifScan& scan, std::string& reason);

// "a DOB image holds at most 255 x 255": the end of every refusal of a
// picture too large, which fitting would let through.
std::string DobLimitText();

// How long a frame but the last of an animation whose last frame has delay
// stays on screen, in milliseconds.
std::uint32_t FrameShowTimeOf(std::int32_t delay);

}  // namespace panelcast
