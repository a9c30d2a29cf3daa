#pragma once
// An animated WebP read with libwebp's animation decoder (WebPAnimDecoder),
// which composes each frame on the canvas with its blending and disposal.
// The frames' times come from the demuxer, without decoding a frame.
#include <cstdint>
#include <memory>
#include <string>

#include "converter/picture/animation_source.h"
#include "converter/picture/picture_decoder.h"

namespace panelcast {

// Reads the animated WebP in data (size bytes; copied, the source keeps its
// own): its canvas, its frames and their source, under the bounds of every
// animation (CheckAnimationBounds, fitted or not by fit). An animation of
// one frame gives that frame as still instead (scan.frames then empty).
// False, with the reason, when it is cut short, damaged or over a bound.
bool ReadWebPAnimation(const std::uint8_t* data, std::uint32_t size, bool fit, AnimationScan& scan,
                       std::unique_ptr<DecodedPicture>& still, std::string& reason);

}  // namespace panelcast
