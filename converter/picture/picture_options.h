#pragma once
// What a convert run may ask beyond the plain conversion, for every picture
// of the run: fitting to the panel (after the picture is turned upright by
// its EXIF orientation) and the tone settings. The defaults are the plain
// conversion, byte for byte.
#include "converter/output/dob.h"
#include "converter/output/tone.h"

namespace panelcast {

struct PictureOptions {
    // Scale a picture larger than fitWidth x fitHeight down to fit, keeping
    // its aspect ratio; turn it upright first. Smaller pictures stay as
    // they are.
    bool fit = false;
    int fitWidth = kMaxDobSide;   // 1 to kMaxDobSide
    int fitHeight = kMaxDobSide;  // 1 to kMaxDobSide
    ToneOptions tone;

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
}

}  // namespace panelcast
