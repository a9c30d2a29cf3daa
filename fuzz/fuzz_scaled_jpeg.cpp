// Decodes arbitrary bytes as a JPEG scaled down, once by one decoder and
// once in bands side by side: the two must give the same pixels, or fail
// with the same reason.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "converter/picture/scaled_jpeg.h"
#include "fuzz/fuzz_support.h"

namespace {

// Enough for bands of a few hundred rows; larger pictures only cost time.
constexpr std::uint64_t kMaxBytes = std::uint64_t{16} << 20;

struct Decoded {
    GdkPixbuf* pixbuf = nullptr;
    std::string reason;
    unsigned bands = 0;
    ~Decoded() {
        if (pixbuf) g_object_unref(pixbuf);
    }
};

bool Decode(const std::uint8_t* data, std::size_t size, int denom, unsigned bands, Decoded& out) {
    panelcast::ScaledJpeg jpeg(data, size);
    panelcast::JpegInfo info;
    if (!jpeg.ReadInfo(info, out.reason)) return false;
    if (!info.rgbOutput || panelcast::ScaledJpegDecodeBytes(info, denom) > kMaxBytes) return false;
    out.pixbuf = static_cast<GdkPixbuf*>(jpeg.Decode(denom, kMaxBytes, out.reason, bands));
    out.bands = jpeg.BandsDecoded();
    return true;
}

bool SamePixels(GdkPixbuf* a, GdkPixbuf* b) {
    if (gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
        gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b))
        return false;
    const int width = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
    for (int y = 0; y < gdk_pixbuf_get_height(a); ++y) {
        const guint8* ra =
            gdk_pixbuf_read_pixels(a) + static_cast<std::ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(a);
        const guint8* rb =
            gdk_pixbuf_read_pixels(b) + static_cast<std::ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(b);
        if (std::memcmp(ra, rb, static_cast<std::size_t>(width)) != 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The scale from the last byte, so that the fuzzer tries them all.
    const int denom = size ? 1 << (data[size - 1] & 3) : 1;
    Decoded serial, banded;
    const bool decoded = Decode(data, size, denom, 1, serial);
    FUZZ_CHECK(Decode(data, size, denom, 4, banded) == decoded);
    if (!decoded) return 0;
    FUZZ_CHECK((serial.pixbuf == nullptr) == (banded.pixbuf == nullptr));
    FUZZ_CHECK(serial.reason == banded.reason);
    FUZZ_CHECK(serial.bands == 1);
    if (serial.pixbuf) FUZZ_CHECK(SamePixels(serial.pixbuf, banded.pixbuf));
    return 0;
}
