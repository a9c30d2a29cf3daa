// Where giflib is not built (Windows), the system's decoder reads every
// frame.
#include "converter/picture/gif_frame_decoder.h"

namespace panelcast {

bool DecodeSoundGifFrame(const std::vector<std::uint8_t>&, FramePixels&) { return false; }

}  // namespace panelcast
