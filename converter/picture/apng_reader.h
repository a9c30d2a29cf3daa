#pragma once
// An animated PNG (APNG): a PNG whose acTL chunk, before its first IDAT,
// makes it an animation of the frames its fcTL chunks describe, their data
// in IDAT (the default image, when an fcTL comes before it) or in fdAT
// chunks. This small reader walks the chunks and checks their sequence;
// each frame's data is rebuilt as a PNG of its own (the header's chunks,
// the frame's size) and decoded by the system's PNG decoder (libpng, WIC
// on Windows); the frames are composed on the canvas with their dispose
// (none, background, previous) and blend (source, over) operations.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/picture/animation_source.h"
#include "converter/picture/picture_decoder.h"

namespace panelcast {

// Whether the PNG in data holds an acTL chunk before its first IDAT. A PNG
// without one is a still picture.
bool IsAnimatedPng(const std::uint8_t* data, std::size_t size);

// One frame as its fcTL chunk gives it.
struct ApngFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint64_t milliseconds = 0;
    std::uint8_t dispose = 0;  // 0 none, 1 background, 2 previous (background for the first frame)
    std::uint8_t blend = 0;    // 0 source, 1 over
    // Where its data chunks are: IDAT (the default image) or fdAT.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> data;  // offset, length of each chunk's data
    bool defaultImage = false;
};

// The chunks of an APNG, checked: its canvas, the chunks every frame's PNG
// starts with, and the frames.
struct ApngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string header;  // IHDR's 13 bytes of data
    std::string chunks;  // the chunks before IDAT that every frame's PNG keeps (PLTE, tRNS, ...), whole
    std::vector<ApngFrame> frames;
};

// Walks the APNG in data. False, with the reason, when its chunks are cut
// short or damaged, or its frame control sequence is not sound (numbers out
// of order, a frame outside the canvas, a frame without data, more or fewer
// frames than acTL says, an operation that does not exist).
bool WalkApng(const std::uint8_t* data, std::size_t size, ApngLayout& layout, std::string& reason);

// Reads the APNG in data (copied: the source keeps its own): its canvas and
// frames under the bounds of every animation (CheckAnimationBounds, fitted
// or not by fit). An APNG of one frame gives that frame as still instead.
// False, with the reason.
bool ReadPngAnimation(const std::uint8_t* data, std::uint32_t size, bool fit, AnimationScan& scan,
                      std::unique_ptr<DecodedPicture>& still, std::string& reason);

}  // namespace panelcast
