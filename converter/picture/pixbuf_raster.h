#pragma once
// The pixels a RasterPicture keeps on Linux: a GdkPixbuf, whose one
// reference it owns.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>

#include "converter/picture/picture_decoder.h"

namespace panelcast {

struct RasterPicture::Pixels {
    explicit Pixels(GdkPixbuf* pixbuf) : pixbuf(pixbuf) {}
    ~Pixels() { g_object_unref(pixbuf); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    GdkPixbuf* const pixbuf;
};

// A picture of pixbuf, taking its reference. A BMP's is opaque: its fourth
// byte is no alpha.
inline std::unique_ptr<RasterPicture> RasterOf(GdkPixbuf* pixbuf, bool opaque) {
    return std::make_unique<RasterPicture>(std::make_unique<RasterPicture::Pixels>(pixbuf), opaque);
}

}  // namespace panelcast
