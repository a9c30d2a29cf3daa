#pragma once
// A JPEG read by libjpeg straight from memory: its header first (size,
// EXIF orientation, what a decode of it holds), then its pixels at 1/1, 1/2,
// 1/4 or 1/8 of its size, into rows the caller owns (as turbojpeg's
// tjDecompress2 writes into a buffer and pitch it is given). A scaled
// decode costs the entropy decoding of the file and little more: the
// inverse DCT makes the small picture directly, so a 48-megapixel photo
// never stands in memory at full size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace panelcast {

struct JpegInfo {
    int width = 0;  // as stored, before the orientation turns it
    int height = 0;
    int orientation = 1;  // EXIF orientation, 1 to 8; 1 when none is recorded
    // Gray, YCbCr, RGB, CMYK or YCCK, which the decoder gives as RGB; any
    // other kind is left to the general decoder.
    bool rgbOutput = false;
    bool cmyk = false;  // CMYK or YCCK: inks, which the decoder turns into RGB
    // The decoder keeps every DCT coefficient of the picture (2 bytes each)
    // when it cannot finish a row before it has read the whole file: a
    // progressive JPEG, or one whose first scan lacks a colour component.
    bool buffersWholeImage = false;
    std::uint64_t coefficientBytes = 0;  // all of them, whether kept or not
};

// The size of the picture at 1/denom: each side rounded up.
struct JpegSize {
    int width = 0;
    int height = 0;
};
JpegSize ScaledJpegSize(const JpegInfo& info, int denom);

// The bytes a decode at 1/denom holds at most: the output picture (3 bytes a
// pixel), the coefficients when they are all kept, and the row buffers.
std::uint64_t ScaledJpegDecodeBytes(const JpegInfo& info, int denom);

// The reduction (1, 2, 4 or 8) for a picture stored width x height that is
// to be scaled down to target width x height: the largest that still leaves
// at least 15/8 of the target in each side, so that the final filter has
// about two decoded pixels to average for each one it makes and the result
// looks as if it were made from the whole picture. A photo of 4000 x 3000
// fitted to 255 x 191 is decoded at 1/8 (500 x 375, 1.96 times), which
// twice the target would have put at 1/4: bench/fit_quality.py finds the
// two alike (mean |dL*| 0.28 and 0.31 after a blur of one pixel, with
// --photo), and the decode takes a third fewer instructions.
int ScaledJpegDenominator(int width, int height, int targetWidth, int targetHeight);

// Where a decode writes: rows top first, each pixel R, G, B bytes (with
// alpha, and a fourth byte 255), stride bytes from one row to the next; room
// for ScaledJpegSize's rows.
struct JpegTarget {
    std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    bool alpha = false;
};

class ScaledJpeg {
public:
    // data must live as long as this object.
    ScaledJpeg(const std::uint8_t* data, std::size_t size);
    ~ScaledJpeg();
    ScaledJpeg(const ScaledJpeg&) = delete;
    ScaledJpeg& operator=(const ScaledJpeg&) = delete;

    // Reads the header; false, with the reason, when it is damaged.
    bool ReadInfo(JpegInfo& info, std::string& reason);
    // After ReadInfo: the pixels at 1/denom of the stored size into target.
    // False, with the reason, when the data is damaged or libjpeg finds it
    // ends early or is corrupt (it would make up the missing part: gray, or
    // blocks decoded from garbage); target's rows are then undefined.
    // memoryLimit bounds what the decoder allocates.
    //
    // A JPEG whose restart markers begin rows of MCUs (as encoders that
    // work in strips write) is decoded in bands side by side, when no
    // band's rows need another's (one scan, and no colour upsampled
    // vertically at this scale): up to processors bands (0: every usable
    // processor), shared with the other decodes running in this process,
    // none of less than 16 rows of MCUs. The result is the same as one
    // decoder's, pixel for pixel; a band that meets anything amiss (a
    // marker out of place, a warning, an error) has the whole picture
    // decoded again by one decoder, which reports it as it always does.
    bool Decode(int denom, const JpegTarget& target, std::uint64_t memoryLimit, std::string& reason,
                unsigned processors = 0);
    // The bands the last Decode's picture came from: 1 for one decoder.
    unsigned BandsDecoded() const;

private:
    bool DecodeInBands(const JpegTarget& target, int denom, std::uint64_t memoryLimit, unsigned bands);

    struct State;
    std::unique_ptr<State> state;
};

}  // namespace panelcast
