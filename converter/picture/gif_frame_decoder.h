#pragma once
// The frames of an animation as they play: decoded by giflib where it is
// built (not on Windows) when the frame's data is sound, else by the
// system's picture decoder, whose reading of damaged data is the one the
// conversion keeps. Both give the same pixels for sound data.
#include <cstdint>
#include <memory>
#include <vector>

#include "converter/picture/picture_decoder.h"

namespace panelcast {

// One decoded frame: its rows, over one of the two holders below. Kept from
// frame to frame, so that giflib's pixels reuse their memory.
struct FramePixels {
    PixelRows rows;
    std::vector<std::uint8_t> rgba;          // giflib's: R, G, B, alpha
    std::unique_ptr<RasterPicture> raster;  // the system decoder's
};

// Decodes frameMemory, a standalone GIF of one frame as the walker cuts it
// out, into pixels: the size of its image descriptor, opaque or, where the
// frame's transparent index is, alpha 0, as the system's decoder gives
// them. False (pixels then hold nothing to draw) unless the data is sound: one
// image with a colour table, a graphic control extension of its size, an LZW
// code size of 2 to 8, every code defined when it is read, every index
// inside the colour table and the image whole. Always false where giflib is
// not built.
bool DecodeSoundGifFrame(const std::vector<std::uint8_t>& frameMemory, FramePixels& pixels);

}  // namespace panelcast
