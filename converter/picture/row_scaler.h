#pragma once
// Scales a picture down as its rows arrive from a decoder, keeping only the
// rows its filter still needs, so that a large PNG or TIFF is fitted to the
// panel without ever standing in memory whole (as a JPEG is, by decoding it
// scaled). The filter and its arithmetic are GdkPixbuf's best one
// (GDK_INTERP_HYPER, bilinear reconstruction sampled with a box, weights in
// 16 phases of fixed point, a reduction beyond 1000 taps done in two steps),
// so that the pixels are those gdk_pixbuf_scale_simple gives for the whole
// picture, byte for byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace panelcast {

// What a decoder that reads a picture row by row hands its rows to.
class RowSink {
public:
    virtual ~RowSink() = default;
    // The picture's size and the bytes of a pixel: 3 for R, G, B, 4 with
    // alpha after them (not premultiplied). False stops the decoder there.
    virtual bool Begin(int width, int height, int channels) = 0;
    // The next row, top first.
    virtual void Row(const std::uint8_t* row) = 0;
};

class RowScaler {
public:
    // From sourceWidth x sourceHeight to width x height (neither side
    // larger), pixels of channels bytes: 3 for R, G, B, or 4 with alpha
    // after them (not premultiplied). The scaled rows go to output, stride
    // bytes apart, which the caller owns and keeps until the last row.
    RowScaler(int sourceWidth, int sourceHeight, int width, int height, int channels, std::uint8_t* output,
              std::size_t stride);
    ~RowScaler();
    RowScaler(const RowScaler&) = delete;
    RowScaler& operator=(const RowScaler&) = delete;

    // The next source row, sourceWidth pixels. Every output row is written
    // once the last source row has come.
    void AddRow(const std::uint8_t* row);
    class Pass;

private:
    std::vector<std::unique_ptr<Pass>> passes;
};

}  // namespace panelcast
