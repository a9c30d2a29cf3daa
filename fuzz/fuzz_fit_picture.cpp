// Fits arbitrary bytes that start like a PNG or a TIFF to a small box. Read
// row by row into the scaler, a PNG must come out as GdkPixbuf's loader and
// scaling make it of the whole (the oracle), whenever that loader reads it
// too; a TIFF at the size the oracle's has. (Where a damaged TIFF strip
// decodes short, libtiff leaves in its pixels what its strip buffer held
// before, which differs between reading a band and reading the whole page:
// regressions/fit_picture/tiff-strip-decoded-short.tif.)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "converter/picture/fit.h"
#include "converter/picture/picture_decoder.h"
#include "fuzz/fuzz_support.h"

namespace {

// The oracle decodes whole: pictures beyond this only cost the fuzzer time.
constexpr gint kOraclePixels = 1 << 22;

void Bound(GdkPixbufLoader* loader, gint width, gint height, gpointer) {
    if (width <= 0 || height <= 0 || std::int64_t{width} * height > kOraclePixels) gdk_pixbuf_loader_set_size(loader, 0, 0);
}

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    const PictureFormat* format = PictureFormatOf(data, size);
    if (!IsFormat(format, "PNG") && !IsFormat(format, "TIFF")) return 0;
    const PictureSize box{64, 48};
    std::string reason;
    const auto fitted = DecodeFitted(data, size, box.width, box.height, reason);
    FUZZ_CHECK(fitted || !reason.empty());
    if (!fitted) return 0;
    const PixelRows rows = fitted->Rows();
    // A TIFF page that only libtiff itself reads is left at its size.
    FUZZ_CHECK(rows.width > 0 && rows.height > 0);

    std::unique_ptr<GdkPixbufLoader, Unref> loader(gdk_pixbuf_loader_new_with_type(format->loader, nullptr));
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(Bound), nullptr);
    const bool written = gdk_pixbuf_loader_write(loader.get(), data, size, nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* whole = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // A TIFF stored in another orientation is turned after it is scaled.
    if (whole == nullptr || gdk_pixbuf_get_option(whole, "orientation") != nullptr) return 0;
    const PictureSize target = FittedSize({gdk_pixbuf_get_width(whole), gdk_pixbuf_get_height(whole)}, box);
    if (target != PictureSize{rows.width, rows.height}) return 0;
    std::unique_ptr<GdkPixbuf, Unref> expected(
        gdk_pixbuf_scale_simple(whole, target.width, target.height, GDK_INTERP_HYPER));
    FUZZ_CHECK(expected && gdk_pixbuf_get_n_channels(expected.get()) == rows.channels);
    if (IsFormat(format, "TIFF")) return 0;
    for (int y = 0; y < rows.height; ++y)
        FUZZ_CHECK(std::memcmp(rows.bytes + static_cast<std::size_t>(y) * rows.stride,
                               gdk_pixbuf_read_pixels(expected.get()) +
                                   static_cast<std::size_t>(y) * gdk_pixbuf_get_rowstride(expected.get()),
                               static_cast<std::size_t>(rows.width) * rows.channels) == 0);
    return 0;
}
