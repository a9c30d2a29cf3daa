#pragma once
// The pixels a RasterPicture keeps on Linux: a GdkPixbuf, whose one
// reference it owns, or a plain BMP's rows read without one.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>
#include <utility>

#include "converter/picture/bmp_reader.h"
#include "converter/picture/picture_decoder.h"

namespace panelcast {

struct RasterPicture::Pixels {
    explicit Pixels(GdkPixbuf* pixbuf) : pixbuf(pixbuf) {}
    explicit Pixels(PlainBmp bmp) : bmp(std::move(bmp)) {}
    ~Pixels() {
        if (pixbuf) g_object_unref(pixbuf);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    GdkPixbuf* const pixbuf = nullptr;
    const PlainBmp bmp;  // without a pixbuf
};

// A picture of pixbuf, taking its reference. A BMP's is opaque: its fourth
// byte is no alpha.
inline std::unique_ptr<RasterPicture> RasterOf(GdkPixbuf* pixbuf, bool opaque) {
    return std::make_unique<RasterPicture>(std::make_unique<RasterPicture::Pixels>(pixbuf), opaque);
}

}  // namespace panelcast
