#pragma once
// Animations that are no GIF: an animated WebP, an animated PNG. Each is a
// FrameSource whose frames are already the whole screen, composed by its
// reader, so the compositor only draws them over the background (disposal
// 2) and everything after it is the GIF's path: the frame list, the bounds,
// the times, the options and the window's playback.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/picture/frame_source.h"
#include "converter/picture/gif_walker.h"
#include "converter/picture/picture_decoder.h"

namespace panelcast {

// A frame source decodes frames in any order, but the cheapest is the order
// they play in; it keeps what it decoded last.
struct AnimationScan {
    int width = 0;   // of the canvas every frame is composed on
    int height = 0;
    std::vector<FrameInfo> frames;  // every frame, in order; dataAt is its number
    std::unique_ptr<FrameSource> source;
};

// Frame number of a whole-screen animation of width x height, shown for
// milliseconds (kept as a GIF's hundredths, rounded up so that a short frame
// stays one).
FrameInfo WholeScreenFrame(std::uint32_t number, int width, int height, std::uint64_t milliseconds);

// A composed frame (R, G, B and, with alpha, alpha bytes) as a still
// picture, for an animation of one frame.
std::unique_ptr<DecodedPicture> StillOf(const PixelRows& rows);

// Hands a reader's frames on: into scan, or, when there is only one, its
// picture into still (decoded now; false with the reason when that fails).
bool HandOverFrames(std::vector<FrameInfo> frames, std::unique_ptr<FrameSource> source, AnimationScan& scan,
                    std::unique_ptr<DecodedPicture>& still, std::string& reason);

// The bounds every animation keeps before a frame is decoded, as a GIF's
// (ScanGif): a canvas of 0 in a side, over a DOB image unless fit, more than
// kMaxPicturePixels to be drawn, more than kMaxAnimationFrames frames, or
// (fitted) more than kMaxAnimationPixels screen pixels in all. what names the
// canvas ("its canvas"). False with the reason.
bool CheckAnimationBounds(const std::string& what, int width, int height, std::uint64_t frames, bool fit,
                          std::string& reason);

}  // namespace panelcast
