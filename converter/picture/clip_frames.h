#pragma once
// What both systems' readers of video clips share (FFmpeg's on Linux, Media
// Foundation's on Windows): the frames a clip gives at the step, and the
// frame source that hands them out in order, each the picture on screen at
// its time, scaled and turned upright by the reader.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/picture/animation_source.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// The frames of a clip width x height as shown (turned upright) and
// milliseconds long at options.frameStep, into scan (all but its source):
// one every step, each whole and shown for the step, under the bounds of
// every animation. False with the reason (a length not known, more than
// kMaxAnimationFrames frames, too large unless fitted).
bool PlanClipFrames(int width, int height, std::int64_t milliseconds, const PictureOptions& options,
                    AnimationScan& scan, std::string& reason);

// The frames PlanClipFrames planned, frame k the picture on screen at k x
// step, as R, G, B rows of width x height (as shown, fitted). They come
// cheapest in order: an earlier frame, or the last one asked again after a
// failure, rewinds the clip.
class ClipFrames : public FrameSource {
public:
    ClipFrames(int width, int height, std::uint32_t step);

    std::optional<std::vector<std::uint8_t>> Cut(const FrameInfo&, std::string&) const override {
        return std::nullopt;
    }
    bool CutsGifFrames() const override { return false; }
    bool Decode(const FrameInfo& frame, PixelRows& rows, std::string& reason) override;

protected:
    // Back to the clip's beginning.
    virtual bool Rewind(std::string& reason) = 0;
    // Puts the picture on screen at ms into the clip into the rows
    // (TurnInto); after a Rewind, times only go forward.
    virtual bool DrawAt(std::int64_t ms, std::string& reason) = 0;

    // The rows from a picture of the size shown before it is turned by turns
    // quarter turns clockwise (height x width for an odd number), its pixels
    // channels bytes each, red, green, blue first (or blue, green, red).
    void TurnInto(const std::uint8_t* picture, int channels, bool bgr, int turns);
    std::uint8_t* Rgb() { return rgb.data(); }

    const int width, height;  // as shown, fitted

private:
    std::uint32_t step;
    std::vector<std::uint8_t> rgb;
    std::int64_t current = -1;
    bool ready = false;
};

}  // namespace panelcast
