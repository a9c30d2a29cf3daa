/*
 * Scales a bitmap by copying it into a GdkPixbuf, letting the library resample it and packing the
 * result back into 32-bit pixels. FittedSize chooses the target, and when that equals the source
 * size the bitmap is copied without GdkPixbuf. Both false returns come before fitted is touched,
 * so the caller's bitmap keeps its contents then.
 */
#include "converter/picture/fit.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

namespace panelcast {

namespace {

struct PixbufDeleter {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

}  // namespace

bool FitBitmap(const Bitmap& bitmap, PictureSize box, Bitmap& fitted) {
    const PictureSize size = FittedSize({bitmap.width, bitmap.height}, box);
    if (size == PictureSize{bitmap.width, bitmap.height}) {
        fitted = bitmap;
        return true;
    }
    // Three bytes a pixel, no alpha: the top byte of each source pixel is dropped. Null means the
    // buffer could not be allocated.
    PixbufPtr source(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, bitmap.width, bitmap.height));
    if (!source) return false;
    const int stride = gdk_pixbuf_get_rowstride(source.get());
    guint8* bytes = gdk_pixbuf_get_pixels(source.get());
    for (int y = 0; y < bitmap.height; ++y) {
        // Rows may be padded, so each one starts at a multiple of the stride, not of width * 3.
        guint8* row = bytes + static_cast<std::ptrdiff_t>(y) * stride;
        const std::uint32_t* from = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
        for (int x = 0; x < bitmap.width; ++x) {
            *row++ = static_cast<guint8>(from[x] >> 16);
            *row++ = static_cast<guint8>(from[x] >> 8);
            *row++ = static_cast<guint8>(from[x]);
        }
    }
    // A reduction to a few percent: every output pixel must average its
    // whole footprint, or fine detail turns into moiré.
    PixbufPtr scaled(gdk_pixbuf_scale_simple(source.get(), size.width, size.height, GDK_INTERP_HYPER));
    if (!scaled) return false;
    // The full-size copy is released before the output is allocated, to keep peak memory down.
    source.reset();
    // The step between pixels is asked of the scaled image, as is its stride, which differs from
    // the source's.
    const int channels = gdk_pixbuf_get_n_channels(scaled.get());
    const int scaledStride = gdk_pixbuf_get_rowstride(scaled.get());
    const guint8* out = gdk_pixbuf_read_pixels(scaled.get());
    fitted.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    fitted.width = size.width;
    fitted.height = size.height;
    for (int y = 0; y < size.height; ++y) {
        const guint8* row = out + static_cast<std::ptrdiff_t>(y) * scaledStride;
        for (int x = 0; x < size.width; ++x, row += channels)
            fitted.pixels[static_cast<std::size_t>(y) * size.width + x] =
                (std::uint32_t{row[0]} << 16) | (std::uint32_t{row[1]} << 8) | row[2];
    }
    return true;
}

}  // namespace panelcast
