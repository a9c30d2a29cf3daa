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

namespace panelcast {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // frame (as the scan found it) cut out as a standalone GIF. Nothing when
    // it cannot be: why then says what went wrong when it is to be reported
    // (the file has changed, or cannot be read), and is empty when the bytes
    // just no longer make a frame.
    virtual std::optional<std::vector<std::uint8_t>> Cut(const FrameInfo& frame, std::string& why) const = 0;
};

// Frames read again from file, whose first head.size() bytes (the GIF's
// header and global colour table) are head. Each read first checks that the
// file is still the one that was scanned.
std::unique_ptr<FrameSource> FramesFromFile(std::unique_ptr<InputFile> file, std::string head,
                                            std::int32_t globalColorTableSize);
// Frames cut out of bytes, the whole GIF.
std::unique_ptr<FrameSource> FramesFromMemory(std::string bytes, std::int32_t globalColorTableSize);

}  // namespace panelcast
