// A gray picture written as a PNG, with GdkPixbuf (Windows: show_files_wic.cpp).
#include "converter/show/show_files.h"

#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "converter/output/user_file.h"

namespace panelcast {

// Works in three steps: the levels become RGB pixels, these are encoded in memory, and the
// finished bytes go to WriteUserFile. A failure to encode therefore never touches the output path.
bool WriteGrayPng(const GrayPicture& picture, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::unique_ptr<GdkPixbuf, void (*)(gpointer)> pixbuf(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture.width, picture.height), g_object_unref);
    if (!pixbuf) return fail("not enough memory for the picture");
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    // Rows may be padded, so each is found by the stride, not by 3 * width.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    for (int y = 0; y < picture.height; ++y) {
        guchar* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        const auto* levels = picture.levels.data() + static_cast<std::size_t>(y) * picture.width;
        // Equal red, green and blue make a gray: level 3 gives 204 in all three.
        for (int x = 0; x < picture.width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = GrayOfLevel(levels[x]);
    }
    gchar* png = nullptr;
    gsize pngSize = 0;
    GError* gerror = nullptr;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &png, &pngSize, "png", &gerror, nullptr)) {
        // The message is copied before the GError that owns it is freed.
        const std::string why = gerror ? gerror->message : "unknown error";
        if (gerror) g_error_free(gerror);
        return fail("cannot encode the PNG: " + why);
    }
    std::string writeError;
    const bool written = WriteUserFile(path, png, pngSize, &writeError);
    // The buffer belongs to this function once encoding succeeds, so it is freed whether or not
    // the write worked.
    g_free(png);
    return written || fail(writeError);
}

}  // namespace panelcast
