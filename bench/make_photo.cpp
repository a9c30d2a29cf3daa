// make_photo OUT WIDTH HEIGHT [SEED [RESTART-ROWS]]: writes a photo-like
// picture for the photo bench, a JPEG (OUT ending in .jpg) or a PNG (.png),
// of any size. With RESTART-ROWS a JPEG has a restart marker after every
// that many rows of MCUs, as cameras whose encoders work in strips write.
// The content is what a phone photo gives a decoder to do: a sky that grows
// lighter to the horizon, a soft sun, hills with a hard edge, a field with
// texture, and sensor noise in every channel, so the compressed data is as
// dense as a real photo's. A JPEG is written row by row with libjpeg (a
// 200 MP picture needs a few rows of memory, not 600 MB); a PNG is made in
// memory and saved by GdkPixbuf.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <jpeglib.h>

namespace {

class Photo {
public:
    Photo(int width, int height, std::uint32_t seed) : width(width), height(height), state(seed * 2654435761u + 1) {
        // Slow shapes along each axis, made once: the picture is their sum.
        const double w = width, h = height;
        horizon.resize(width);
        texture.resize(width);
        for (int x = 0; x < width; ++x) {
            const double u = x / w;
            horizon[x] = static_cast<int>(h * (0.55 + 0.08 * std::sin(u * 7.0 + seed) + 0.03 * std::sin(u * 31.0)));
            texture[x] = static_cast<int>(18 * std::sin(x * 0.37) * std::sin(x * 0.011 + seed));
        }
        sunX = static_cast<int>(w * (0.25 + 0.5 * ((seed % 7) / 7.0)));
        sunY = static_cast<int>(h * 0.22);
        sunR = std::max(1, static_cast<int>(std::min(w, h) * 0.06));
    }

    // Row y as RGB bytes.
    void Row(int y, std::uint8_t* rgb) {
        const int sky = 255 * y / std::max(1, height);
        const int rowTexture = static_cast<int>(14 * std::sin(y * 0.29) * std::sin(y * 0.013));
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            if (y < horizon[x]) {
                r = 70 + sky / 2;
                g = 120 + sky / 3;
                b = 230 - sky / 8;
                const long dx = x - sunX, dy = y - sunY;
                const long d2 = dx * dx + dy * dy, r2 = static_cast<long>(sunR) * sunR;
                if (d2 < 4 * r2) {
                    const int glow = static_cast<int>(120 * (4 * r2 - d2) / (4 * r2));
                    r += glow;
                    g += glow;
                    b += glow / 3;
                }
            } else {
                const int t = texture[x] + rowTexture;
                r = 90 + t + (y - horizon[x]) * 60 / std::max(1, height);
                g = 140 + t;
                b = 50 + t / 2;
            }
            rgb[3 * x + 0] = Clamp(r + Noise());
            rgb[3 * x + 1] = Clamp(g + Noise());
            rgb[3 * x + 2] = Clamp(b + Noise());
        }
    }

    const int width, height;

private:
    // About -8 to +8, as sensor noise in a photo of ordinary light.
    int Noise() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>((state & 15) + ((state >> 4) & 7)) - 11;
    }
    static std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

    std::uint32_t state;
    std::vector<int> horizon, texture;
    int sunX = 0, sunY = 0, sunR = 1;
};

bool WriteJpeg(Photo& photo, const char* path, int restartRows) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, out);
    jpeg.image_width = static_cast<JDIMENSION>(photo.width);
    jpeg.image_height = static_cast<JDIMENSION>(photo.height);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 90, TRUE);  // what phones write
    jpeg.restart_in_rows = restartRows;
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(photo.width) * 3);
    for (int y = 0; y < photo.height; ++y) {
        photo.Row(y, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return std::fclose(out) == 0;
}

bool WritePng(Photo& photo, const char* path) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, photo.width, photo.height);
    if (!pixbuf) return false;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < photo.height; ++y) photo.Row(y, pixels + static_cast<std::size_t>(y) * stride);
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixbuf, path, "png", &error, "compression", "6", nullptr);
    if (error) {
        std::fprintf(stderr, "make_photo: %s: %s\n", path, error->message);
        g_error_free(error);
    }
    g_object_unref(pixbuf);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: make_photo OUT.jpg|OUT.png WIDTH HEIGHT [SEED [RESTART-ROWS]]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const auto seed = static_cast<std::uint32_t>(argc >= 5 ? std::strtoul(argv[4], nullptr, 10) : 1);
    const int restartRows = argc == 6 ? std::atoi(argv[5]) : 0;
    if (width < 1 || height < 1 || width > 65500 || height > 65500) {
        std::fprintf(stderr, "make_photo: a side of 1 to 65500 pixels\n");
        return 2;
    }
    if (restartRows < 0 || restartRows > 65535) {
        std::fprintf(stderr, "make_photo: restart rows from 0 (none) to 65535\n");
        return 2;
    }
    Photo photo(width, height, seed);
    bool written = false;
    if (path.ends_with(".jpg"))
        written = WriteJpeg(photo, path.c_str(), restartRows);
    else if (path.ends_with(".png"))
        written = WritePng(photo, path.c_str());
    else {
        std::fprintf(stderr, "make_photo: %s: the name ends in .jpg or .png\n", path.c_str());
        return 2;
    }
    if (!written) {
        std::fprintf(stderr, "make_photo: %s: cannot write\n", path.c_str());
        return 1;
    }
    return 0;
}
