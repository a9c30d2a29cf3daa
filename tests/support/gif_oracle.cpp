#include "tests/support/gif_oracle.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <memory>

#include "converter/picture/gif_scan.h"
#include "converter/picture/memory_picture.h"

namespace testing_support {

namespace {

void DropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

struct LoaderDeleter {
    void operator()(GdkPixbufLoader* loader) const {
        // Closed, or the loader complains when it goes.
        gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
    }
};

bool IsPlainRgba(const GdkPixbuf* pixbuf) {
    return gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
           gdk_pixbuf_get_has_alpha(pixbuf) && gdk_pixbuf_get_n_channels(pixbuf) >= 4 &&
           gdk_pixbuf_get_width(pixbuf) > 0 && gdk_pixbuf_get_height(pixbuf) > 0;
}

}  // namespace

G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // the iterator's times are GTimeVal

std::unique_ptr<GifAnimation> GifAnimation::Decode(const std::uint8_t* data, std::size_t size,
                                                   std::uint32_t frameCount) {
    if (data == nullptr || frameCount == 0) return nullptr;
    g_log_set_handler("GdkPixbuf",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                      DropLogMessage, nullptr);
    std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new_with_type("gif", nullptr));
    if (!loader) return nullptr;
    // The GIF loader drops what it has used from the front of its buffer
    // after every write, so one large write costs time in the square of its
    // size; pieces of 8 KB keep it linear.
    constexpr std::size_t kPiece = 8 * 1024;
    bool written = true;
    for (std::size_t at = 0; written && at < size; at += kPiece)
        written = gdk_pixbuf_loader_write(loader.get(), data + at, std::min(kPiece, size - at), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbufAnimation* decoded = written && closed ? gdk_pixbuf_loader_get_animation(loader.get()) : nullptr;
    if (decoded == nullptr || gdk_pixbuf_animation_is_static_image(decoded)) return nullptr;
    std::unique_ptr<GifAnimation> result(new GifAnimation());
    result->animation = g_object_ref(decoded);
    // The decoder must hold the frames the walker counted: on the last one
    // it says it is on the frame still loading, on no other.
    for (std::uint32_t k = 0; k < frameCount; ++k) {
        if (!result->Step(k)) return nullptr;
        const bool last = gdk_pixbuf_animation_iter_on_currently_loading_frame(
            static_cast<GdkPixbufAnimationIter*>(result->iterator));
        if (last != (k + 1 == frameCount)) return nullptr;
    }
    return result->Restart() ? std::move(result) : nullptr;
}

GifAnimation::~GifAnimation() {
    if (iterator) g_object_unref(iterator);
    if (animation) g_object_unref(animation);
}

bool GifAnimation::Restart() {
    if (iterator) g_object_unref(iterator);
    const GTimeVal start = {0, 0};
    iterator = gdk_pixbuf_animation_get_iter(static_cast<GdkPixbufAnimation*>(animation), &start);
    elapsedMs = 0;
    position = 0;
    return iterator != nullptr;
}

bool GifAnimation::Step(std::uint32_t index) {
    if ((iterator == nullptr || index < position) && !Restart()) return false;
    auto* iter = static_cast<GdkPixbufAnimationIter*>(iterator);
    // Each step waits out what is left of the frame shown, so it lands on
    // the start of the next one, whatever the frame's delay. The iterator
    // counts milliseconds in an int; well before that runs out, it is left.
    constexpr std::int64_t kLongestPass = std::int64_t{1} << 30;
    while (position < index) {
        const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
        if (delay < 0 || elapsedMs + delay > kLongestPass) return false;
        elapsedMs += delay;
        const GTimeVal now = {static_cast<glong>(elapsedMs / 1000), static_cast<glong>(elapsedMs % 1000 * 1000)};
        gdk_pixbuf_animation_iter_advance(iter, &now);
        ++position;
    }
    return true;
}

panelcast::PixelRows GifAnimation::Frame(std::uint32_t index) {
    if (!Step(index)) return {};
    const GdkPixbuf* screen = gdk_pixbuf_animation_iter_get_pixbuf(static_cast<GdkPixbufAnimationIter*>(iterator));
    if (screen == nullptr || !IsPlainRgba(screen)) return {};
    panelcast::PixelRows rows;
    rows.bytes = gdk_pixbuf_read_pixels(screen);
    rows.width = gdk_pixbuf_get_width(screen);
    rows.height = gdk_pixbuf_get_height(screen);
    rows.stride = gdk_pixbuf_get_rowstride(screen);
    rows.channels = gdk_pixbuf_get_n_channels(screen);
    rows.alpha = true;
    return rows;
}

G_GNUC_END_IGNORE_DEPRECATIONS

std::optional<std::vector<std::vector<std::uint8_t>>> OracleDobFrames(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    if (size > 0xFFFFFFFFu || !IsGifData(data, static_cast<std::uint32_t>(size))) return std::nullopt;
    GifScan scan;
    std::string reason;
    if (!ScanGif(data, static_cast<std::uint32_t>(size), false, scan, reason) || !scan.readAsPlayed)
        return std::nullopt;
    const auto count = static_cast<std::uint32_t>(scan.frames.size());
    auto animation = GifAnimation::Decode(data, size, count);
    if (!animation) return std::nullopt;
    // The decoder's screen is transparent wherever the background shows,
    // and the background is the colour the memory picture is prepared
    // with, so the screen over it is the memory picture in full.
    static_assert(kMenuColor == kButtonFaceColor);
    const std::uint32_t background = kButtonFaceColor;
    MemoryPicture screen(scan.screenWidth, scan.screenHeight, kMenuColor);
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::vector<std::uint8_t> dob;
        if (!screen.RenderRows(animation->Frame(k), 0, 0, &background, &dob)) return std::nullopt;
        frames.push_back(std::move(dob));
    }
    return frames;
}

}  // namespace testing_support
