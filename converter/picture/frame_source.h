#pragma once
// Where the frames of an animation are read from as they play: the open
// file, read again at each frame's offset, or a copy of the bytes. Either
// way memory holds the file's header and one frame, not the whole file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/output/input_file.h"
#include "converter/picture/gif_walker.h"
#include "converter/picture/picture_decoder.h"

namespace panelcast {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // frame (as the scan found it) cut out as a standalone GIF. Nothing when
    // it cannot be: reason then says what went wrong when it is to be reported
    // (the file has changed, or cannot be read), and is empty when the bytes
    // just no longer make a frame.
    virtual std::optional<std::vector<std::uint8_t>> Cut(const FrameInfo& frame,
                                                         std::string& reason) const = 0;

    // Whether the frames are a GIF's, cut out with Cut and decoded as GIFs.
    // The sources of other animations (animation_source.h) decode their
    // frames themselves, each the whole screen, with Decode.
    virtual bool CutsGifFrames() const { return true; }
    // frame decoded; rows point at the source's pixels until the next call.
    // False, with reason, when it cannot be read or decoded.
    virtual bool Decode(const FrameInfo&, PixelRows&, std::string& reason) {
        reason = "its frames are read as GIF frames";
        return false;
    }
};

// Frames read again from file, whose first head.size() bytes (the GIF's
// header and global colour table) are head. Each read first checks that the
// file is still the one that was scanned.
std::unique_ptr<FrameSource> FramesFromFile(std::unique_ptr<InputFile> file, std::string head,
                                            std::int32_t globalColorTableSize);
// Frames cut out of bytes, the whole GIF.
std::unique_ptr<FrameSource> FramesFromMemory(std::string bytes, std::int32_t globalColorTableSize);

}  // namespace panelcast
