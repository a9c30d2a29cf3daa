#include "converter/picture/picture_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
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

std::uint32_t Little(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::uint32_t Big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool WithinLimit(std::int64_t width, std::int64_t height) {
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    return width * height <= kMaxPicturePixels;
}

// Looks at the header of the formats whose loaders allocate what the header
// asks for before they read any pixel: a few bytes must not make the decoder
// reserve gigabytes. A header that cannot be right is a failed decode.
bool HeaderIsPlausible(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        // The pixels start inside the file, after both headers.
        if (size < 26 || Little(data + 10, 4) > size) return false;
        const std::uint32_t header = Little(data + 14, 4);
        if (header == 12) return WithinLimit(Little(data + 18, 2), Little(data + 20, 2));
        if (header != 16 && header != 40 && header != 52 && header != 56 && header != 64 &&
            header != 108 && header != 124)
            return false;
        // A palette of more colours than the file has bytes for.
        if (header >= 40 && (size < 50 || std::uint64_t{Little(data + 46, 4)} * 4 > size))
            return false;
        return WithinLimit(static_cast<std::int32_t>(Little(data + 18, 4)),
                           static_cast<std::int32_t>(Little(data + 22, 4)));
    }
    if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        return WithinLimit(Big32(data + 16), Big32(data + 20));
    if (size >= 10 && std::memcmp(data, "GIF", 3) == 0)
        return WithinLimit(Little(data + 6, 2), Little(data + 8, 2));
    return true;
}

// The loader for the formats known by their first bytes. Without a type the
// loader guesses one through the MIME database, which takes a lock of the
// whole process: pictures decoded on several threads would queue there.
GdkPixbufLoader* LoaderFor(const std::uint8_t* data, std::size_t size) {
    auto startsWith = [&](const char* magic, std::size_t length) {
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    const char* type = nullptr;
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        type = "gif";
    else if (startsWith("BM", 2))
        type = "bmp";
    else if (startsWith("\x89PNG\r\n\x1a\n", 8))
        type = "png";
    else if (startsWith("\xFF\xD8\xFF", 3))
        type = "jpeg";
    if (type) {
        if (GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr)) return loader;
    }
    return gdk_pixbuf_loader_new();
}

}  // namespace

std::unique_ptr<DecodedPicture> DecodePicture(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0 || !HeaderIsPlausible(data, size)) return nullptr;
    SilenceDecoderLog();
    std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(LoaderFor(data, size));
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
