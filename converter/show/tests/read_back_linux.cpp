// Reading back on Linux: GdkPixbuf for the PNG, giflib for the GIF.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "converter/show/tests/read_back.h"

namespace testing_support {

// Each pixel becomes one int in row order: its level when red, green and blue agree, otherwise -1,
// so a test can tell a coloured pixel from a gray one. picture is written only after the file has
// loaded; on failure it keeps what it held.
bool ReadPng(const std::string& path, ReadPicture& picture, std::string* error) {
    GError* gerror = nullptr;
    // unique_ptr skips its deleter for a null pointer, so a failed load never reaches
    // g_object_unref.
    std::unique_ptr<GdkPixbuf, void (*)(void*)> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), &gerror),
                                                       g_object_unref);
    if (!pixbuf) {
        if (error) *error = gerror ? gerror->message : "?";
        if (gerror) g_error_free(gerror);
        return false;
    }
    picture.width = gdk_pixbuf_get_width(pixbuf.get());
    picture.height = gdk_pixbuf_get_height(pixbuf.get());
    picture.hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf.get()) != FALSE;
    const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    picture.grays.clear();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Rows start stride bytes apart, which can be more than width * channels because of
            // padding, so the address is worked out from y instead of running on from the last
            // pixel.
            const guchar* p = pixels + y * stride + x * channels;
            picture.grays.push_back(p[0] == p[1] && p[1] == p[2] ? p[0] : -1);
        }
    return true;
}

// Frames and delays are appended, so the caller passes an empty gif. Each frame keeps the size of
// its own image rectangle and is not composed over the earlier ones.
bool ReadGifFile(const std::string& path, ReadGif& gif, std::string* error) {
    int code = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &code);
    // A failed open reports through code, a failed slurp through file->Error, hence the choice
    // below.
    if (!file || DGifSlurp(file) != GIF_OK) {
        if (error) *error = GifErrorString(file ? file->Error : code);
        if (file) DGifCloseFile(file, &code);
        return false;
    }
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    const ColorMapObject* global = file->SColorMap;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        // A frame's own colour map takes precedence over the global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : global;
        ReadPicture frame{image.ImageDesc.Width, image.ImageDesc.Height, {}};
        for (int p = 0; p < frame.width * frame.height; ++p) {
            const GifColorType& c = map->Colors[image.RasterBits[p]];
            frame.grays.push_back(c.Red == c.Green && c.Green == c.Blue ? c.Red : -1);
        }
        gif.frames.push_back(frame);
        GraphicsControlBlock control{};
        // DelayTime is in hundredths of a second. A frame without a graphics control block adds
        // nothing, so delays can be shorter than frames.
        if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) gif.delays.push_back(control.DelayTime);
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The loop is stored as two blocks: the 11-byte identifier, then 3 bytes whose last
            // two are the repeat count, 0 meaning forever. Bytes 1, 0, 0 set loops; 1, 5, 0 do
            // not. The index test must come before the reads of block e + 1.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount &&
                image.ExtensionBlocks[e + 1].ByteCount == 3 && image.ExtensionBlocks[e + 1].Bytes[1] == 0 &&
                image.ExtensionBlocks[e + 1].Bytes[2] == 0)
                gif.loops = true;
        }
    }
    DGifCloseFile(file, &code);
    return true;
}

}  // namespace testing_support
