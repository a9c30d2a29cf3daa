#pragma once
// A JPEG read by libjpeg straight from memory: its header first (size,
// EXIF orientation, what a decode of it holds), then its pixels at 1/1, 1/2,
// 1/4 or 1/8 of its size. A scaled decode costs the entropy decoding of the
// file and little more: the inverse DCT makes the small picture directly,
// so a 48-megapixel photo never stands in memory at full size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace panelcast {

struct JpegInfo {
    int width = 0;  // as stored, before the orientation turns it
    int height = 0;
    int orientation = 1;  // EXIF orientation, 1 to 8; 1 when none is recorded
    // Gray, YCbCr or RGB, which the decoder gives as RGB; CMYK and YCCK are
    // left to the general decoder.
    bool rgbOutput = false;
    // The decoder keeps every DCT coefficient of the picture (2 bytes each)
    // when it cannot finish a row before it has read the whole file: a
    // progressive JPEG, or one whose first scan lacks a colour component.
    bool buffersWholeImage = false;
    std::uint64_t coefficientBytes = 0;  // all of them, whether kept or not
};

// The bytes a decode at 1/denom holds at most: the output picture (3 bytes a
// pixel), the coefficients when they are all kept, and the row buffers.
std::uint64_t ScaledJpegDecodeBytes(const JpegInfo& info, int denom);

class ScaledJpeg {
public:
    // data must live as long as this object.
    ScaledJpeg(const std::uint8_t* data, std::size_t size);
    ~ScaledJpeg();
    ScaledJpeg(const ScaledJpeg&) = delete;
    ScaledJpeg& operator=(const ScaledJpeg&) = delete;

    // Reads the header; false, with the reason, when it is damaged.
    bool ReadInfo(JpegInfo& info, std::string& reason);
    // After ReadInfo: the pixels at 1/denom of the stored size (each side
    // rounded up), as a new GdkPixbuf (RGB, 8 bits) the caller owns, or
    // null with the reason. memoryLimit bounds what the decoder allocates.
    void* Decode(int denom, std::uint64_t memoryLimit, std::string& reason);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace panelcast
