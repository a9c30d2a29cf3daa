#include "converter/picture/picture_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <mutex>
#include <new>

namespace panelcast {

namespace {

void DropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The loaders report damaged files through the log as well as through their
// error; a failed decode is no news for anybody here.
void SilenceDecoderLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_handler("GdkPixbuf",
                          static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL |
                                                      G_LOG_FLAG_RECURSION),
                          DropLogMessage, nullptr);
    });
}

struct LoaderDeleter {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};

std::unique_ptr<DecodedPicture> PixelsOf(const GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
        return nullptr;
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    if (width <= 0 || height <= 0 || channels < (alpha ? 4 : 3)) return nullptr;
    const guint8* bytes = gdk_pixbuf_read_pixels(pixbuf);

    auto picture = std::make_unique<DecodedPicture>();
    picture->width = width;
    picture->height = height;
    try {
        picture->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::uint32_t* out = picture->pixels.data();
    for (int y = 0; y < height; ++y) {
        const guint8* row = bytes + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, row += channels) {
            const std::uint32_t a = alpha ? row[3] : 0xFF;
            *out++ = (a << 24) | (std::uint32_t{row[0]} << 16) | (std::uint32_t{row[1]} << 8) | row[2];
        }
    }
    return picture;
}

}  // namespace

std::unique_ptr<DecodedPicture> DecodePicture(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0) return nullptr;
    SilenceDecoderLog();
    std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new());
    if (!loader) return nullptr;
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), data, size, &error);
    g_clear_error(&error);
    // Closing is needed even after a failed write, or the loader complains
    // when it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
    g_clear_error(&error);
    if (!written || !closed) return nullptr;
    const GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (pixbuf == nullptr) return nullptr;
    return PixelsOf(pixbuf);
}

std::unique_ptr<DecodedPicture> DecodeGifFrame(const std::uint8_t* data, std::size_t size,
                                               FrameSize frameSize, FrameOffset frameOffset) {
    if (frameSize.width <= 0 || frameSize.height <= 0 ||
        std::int64_t{frameSize.width} * frameSize.height > kMaxPicturePixels)
        return nullptr;
    const auto screen = DecodePicture(data, size);
    if (!screen) return nullptr;
    auto frame = std::make_unique<DecodedPicture>();
    frame->width = frameSize.width;
    frame->height = frameSize.height;
    try {
        frame->pixels.assign(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (int y = 0; y < frame->height; ++y) {
        const long sy = long{frameOffset.top} + y;
        if (sy < 0 || sy >= screen->height) continue;
        for (int x = 0; x < frame->width; ++x) {
            const long sx = long{frameOffset.left} + x;
            if (sx < 0 || sx >= screen->width) continue;
            frame->pixels[static_cast<std::size_t>(y) * frame->width + x] =
                screen->pixels[static_cast<std::size_t>(sy) * screen->width + sx];
        }
    }
    return frame;
}

}  // namespace panelcast
