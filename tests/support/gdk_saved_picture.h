#pragma once
// Pictures saved by GdkPixbuf (PNG, JPEG, ...) from a colour for each
// pixel, for tests that need a file the project does not write itself.
// Not on Windows, which has no GdkPixbuf.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>

#include "tests/support/picture_bytes.h"

namespace testing_support {

// colour(x, y) gives 0xRRGGBB; the bytes are empty when GdkPixbuf cannot
// save as type ("png", "jpeg").
template <typename Colour>
Bytes SavedByGdkPixbuf(int width, int height, const char* type, Colour colour) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = colour(x, y);
            guint8* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + 3 * x;
            p[0] = static_cast<guint8>(rgb >> 16);
            p[1] = static_cast<guint8>(rgb >> 8);
            p[2] = static_cast<guint8>(rgb);
        }
    gchar* buffer = nullptr;
    gsize size = 0;
    const gboolean saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr);
    g_object_unref(pixbuf);
    Bytes bytes = saved ? Bytes(buffer, buffer + size) : Bytes();
    g_free(buffer);
    return bytes;
}

}  // namespace testing_support
