// The floor of the benchmark: reads every file named on the command line and
// decodes it with the decoder the converter uses (GdkPixbuf), and nothing
// more. No converter that decodes its pictures can be faster than this.
// A GIF is decoded as an animation, every frame composed; a text is read.
//
//   decode_floor FILE...   prints files, frames and a checksum of the pixels
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace {

// One byte of every row, so that no decode can be left out.
unsigned long Touch(const GdkPixbuf* pixbuf) {
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    unsigned long sum = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) sum += pixels[y * stride];
    return sum;
}

const char* TypeOf(const std::string& bytes) {
    if (bytes.compare(0, 4, "GIF8") == 0) return "gif";
    if (bytes.compare(0, 2, "BM") == 0) return "bmp";
    if (bytes.compare(0, 4, "\x89PNG") == 0) return "png";
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long files = 0, frames = 0, sum = 0;
    for (int a = 1; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        ++files;
        const char* type = TypeOf(bytes);
        if (!type) {
            sum += bytes.size();  // a text: read, nothing to decode
            continue;
        }
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
        const bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                                bytes.size(), nullptr) &&
                        gdk_pixbuf_loader_close(loader, nullptr);
        if (!ok) {
            std::fprintf(stderr, "decode_floor: %s does not decode\n", argv[a]);
            g_object_unref(loader);
            return 1;
        }
        if (std::strcmp(type, "gif") == 0) {
            GdkPixbufAnimation* animation = gdk_pixbuf_loader_get_animation(loader);
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            GTimeVal time = {0, 0};
            GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &time);
            // Played once through: after its last frame an animation that
            // does not loop stays on that frame and has no delay.
            for (int frame = 0; frame < 100000; ++frame) {
                const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
                if (delay < 0 && frame > 0) break;
                sum += Touch(gdk_pixbuf_animation_iter_get_pixbuf(iter));
                ++frames;
                if (delay < 0) break;
                g_time_val_add(&time, delay * 1000L);
                gdk_pixbuf_animation_iter_advance(iter, &time);
            }
            G_GNUC_END_IGNORE_DEPRECATIONS
            g_object_unref(iter);
        } else {
            sum += Touch(gdk_pixbuf_loader_get_pixbuf(loader));
            ++frames;
        }
        g_object_unref(loader);
    }
    std::printf("%lu files, %lu frames, checksum %lu\n", files, frames, sum);
    return 0;
}
