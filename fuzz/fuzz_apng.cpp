// Reads arbitrary bytes as an animated PNG. Besides running clean under the
// sanitizers: what the walk accepts keeps every frame inside the canvas, and
// a frame composed again from the start (after a later one) is the frame
// composed in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/picture/apng_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    if (size > 0xFFFFFFFFu) return 0;
    ApngLayout layout;
    std::string reason;
    if (!WalkApng(data, size, layout, reason)) return 0;
    for (const ApngFrame& frame : layout.frames) {
        FUZZ_CHECK(frame.width > 0 && frame.height > 0);
        FUZZ_CHECK(std::uint64_t{frame.left} + frame.width <= layout.width);
        FUZZ_CHECK(std::uint64_t{frame.top} + frame.height <= layout.height);
        FUZZ_CHECK(!frame.data.empty());
    }
    AnimationScan scan;
    std::unique_ptr<DecodedPicture> still;
    // Fitted: the canvas may be larger than a DOB image, within the bounds.
    if (!ReadPngAnimation(data, static_cast<std::uint32_t>(size), true, scan, still, reason) || !scan.source) return 0;
    FUZZ_CHECK(scan.frames.size() == layout.frames.size());
    std::vector<std::string> composed;
    for (const FrameInfo& frame : scan.frames) {
        PixelRows rows;
        if (!scan.source->Decode(frame, rows, reason)) break;
        FUZZ_CHECK(rows.width == scan.width && rows.height == scan.height && rows.channels == 4);
        composed.emplace_back(reinterpret_cast<const char*>(rows.bytes),
                              static_cast<std::size_t>(rows.stride) * static_cast<std::size_t>(rows.height));
    }
    for (std::size_t k = composed.size(); k-- > 0;) {
        PixelRows rows;
        FUZZ_CHECK(scan.source->Decode(scan.frames[k], rows, reason));
        FUZZ_CHECK(std::string(reinterpret_cast<const char*>(rows.bytes),
                               static_cast<std::size_t>(rows.stride) * static_cast<std::size_t>(rows.height)) ==
                   composed[k]);
    }
    return 0;
}
