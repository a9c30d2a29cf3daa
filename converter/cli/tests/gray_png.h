#pragma once
// Reading back a PNG that render or preview wrote: every pixel of it must be
// a gray, and each is kept as that one value.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace testing_support {

struct GrayPng {
    int width = 0, height = 0;
    std::vector<int> pixels;  // top row first
    bool hasAlpha = false;
    int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline GrayPng ReadGrayPng(const std::string& path) {
    GError* error = nullptr;
    std::unique_ptr<GdkPixbuf, void (*)(void*)> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &error),
                                                       g_object_unref);
    if (!pixbuf) {
        ADD_FAILURE() << path << ": " << (error ? error->message : "?");
        if (error) g_error_free(error);
        return {};
    }
    GrayPng gray{gdk_pixbuf_get_width(pixbuf.get()),
                 gdk_pixbuf_get_height(pixbuf.get()),
                 {},
                 gdk_pixbuf_get_has_alpha(pixbuf.get()) != FALSE};
    const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    for (int y = 0; y < gray.height; ++y)
        for (int x = 0; x < gray.width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << path << " pixel " << x << "," << y;
            gray.pixels.push_back(p[0]);
        }
    return gray;
}

}  // namespace testing_support
