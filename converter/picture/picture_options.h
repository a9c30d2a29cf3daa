#pragma once
// What a convert run may ask beyond the plain conversion, for every picture
// of the run: fitting to the panel (a picture is turned upright by its EXIF
// orientation in every run), the tone settings, an animation's display times and
// the hint for merged colours. The defaults are the plain conversion, byte
// for byte.
#include "converter/output/dob.h"
#include "converter/output/frame_times.h"
#include "converter/output/tone.h"
#include "converter/picture/decode_memory.h"

namespace panelcast {

struct PictureOptions {
    // Scale a picture larger than fitWidth x fitHeight down to fit, keeping
    // its aspect ratio, as it stands upright. Smaller pictures stay as
    // they are.
    bool fit = false;
    int fitWidth = kMaxDobSide;   // 1 to kMaxDobSide
    int fitHeight = kMaxDobSide;  // 1 to kMaxDobSide
    ToneOptions tone;
    FrameTimes frameTimes = FrameTimes::Last;
    // Warn, once per picture, when the plain gray formula gives two large
    // areas far apart in luminance the same level (merged_colors.h). Only
    // what is said changes, never the package.
    bool hintMergedColors = false;
    // The processors the decoding of one picture may keep busy (a JPEG
    // with restart markers is decoded in bands side by side), shared with
    // the pictures decoded at the same time; 0 for every one the process
    // may use. A run given -j N keeps to N. Never changes the package.
    unsigned processors = 0;
    // A video clip gives a frame every frameStep milliseconds of its time,
    // each shown for that long (--frame-step, at least kShortestFrameTime).
    std::uint32_t frameStep = kShortestFrameTime;
    // The room that big decodes share with the pictures decoded at the
    // same time (the workers of a run share one); null for no bound beyond
    // each picture's own. Never changes the package.
    DecodeMemory* memory = nullptr;

    // Whether the pixels are written as the plain conversion writes them.
    bool IsPlain() const { return !fit && tone.IsPlain(); }
    bool operator==(const PictureOptions&) const = default;
};

// What most photos want, in one choice (convert --photo, the window's
// "Photo" item): fitted to the panel, gray from luminance, error diffusion.
inline void SetPhotoOptions(PictureOptions& options) {
    options.fit = true;
    options.fitWidth = options.fitHeight = kMaxDobSide;
    options.tone.gray = GrayMode::Luma;
    options.tone.dither = DitherMode::Diffusion;
    options.hintMergedColors = false;
}

}  // namespace panelcast
