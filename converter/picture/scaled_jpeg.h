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
    //
    // A JPEG is decoded in up to bands bands side by side (0: as many as
    // there are processors not taken by other decodes, and none of less
    // than 16 KiB of data), when no band's rows need another's (one scan,
    // and no colour upsampled vertically at this scale). Bands start at
    // restart markers that begin rows of MCUs, or in a JPEG without
    // restart markers where decoding finds the rows begin (jpeg_rows.h).
    // The result is the same as one decoder's, pixel for pixel; a band that
    // meets anything amiss (a marker out of place, a warning, an error)
    // has the whole picture decoded again by one decoder, which reports it
    // as it always does.
    void* Decode(int denom, std::uint64_t memoryLimit, std::string& reason, unsigned bands = 0);
    // The bands the last Decode's picture came from: 1 for one decoder.
    unsigned BandsDecoded() const;

private:
    bool DecodeInBands(void* pixbuf, int denom, std::uint64_t memoryLimit, unsigned bands, bool countGiven);

    struct State;
    std::unique_ptr<State> state;
};

}  // namespace panelcast
