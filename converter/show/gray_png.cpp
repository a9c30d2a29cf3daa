// DOB images and text pages written as gray PNGs, with GdkPixbuf.
#include "converter/show/show_files.h"

#include <cstdint>
#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "converter/output/dob.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/output/user_file.h"
#include "converter/show/text_page_drawing.h"

namespace panelcast {

bool WriteGrayPng(const GrayPicture& picture, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::unique_ptr<GdkPixbuf, void (*)(gpointer)> pixbuf(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, picture.width, picture.height), g_object_unref);
    if (!pixbuf) return fail("not enough memory for the picture");
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    for (int y = 0; y < picture.height; ++y) {
        guchar* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        const auto* levels = picture.levels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = GrayOfLevel(levels[x]);
    }
    gchar* png = nullptr;
    gsize pngSize = 0;
    GError* gerror = nullptr;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &png, &pngSize, "png", &gerror, nullptr)) {
        const std::string why = gerror ? gerror->message : "unknown error";
        if (gerror) g_error_free(gerror);
        return fail("cannot encode the PNG: " + why);
    }
    std::string writeError;
    const bool written = WriteUserFile(path, png, pngSize, writeError);
    g_free(png);
    return written || fail(writeError);
}

bool RenderDobToPng(const std::string& dobPath, const std::string& pngPath, int scale, std::string* error) {
    // The largest DOB image (255 x 255) has 32515 bytes; a file far longer is
    // refused by its size alone.
    constexpr std::uintmax_t kDobReadLimit = 1 << 20;
    auto fail = [&](const std::string& file, const std::string& why) {
        if (error) *error = file + ": " + why;
        return false;
    };
    if (scale < 1 || scale > kMaxRenderScale)
        return fail(pngPath, "the scale must be a whole number from 1 to " + std::to_string(kMaxRenderScale));

    if (!HasFileExtension(pngPath, ".png"))
        return fail(pngPath, "the output must be a .png file: render writes PNG only");

    // Opened without waiting and read only as a regular file, so a FIFO or
    // a device named as the image neither blocks nor is read without end.
    InputFile in;
    std::string bytes, why;
    bool more = false;
    if (in.Open(dobPath, why) != InputFault::None ||
        in.Read(0, kDobReadLimit, bytes, why, &more) != InputFault::None)
        return fail(dobPath, why);

    DobImage image;
    const DobFault fault = more ? DobFault::LengthMismatch : DecodeDob(bytes, image);
    if (fault != DobFault::None) {
        const auto width = bytes.size() > 0 ? static_cast<std::uint8_t>(bytes[0]) : 0;
        const auto height = bytes.size() > 1 ? static_cast<std::uint8_t>(bytes[1]) : 0;
        const std::uint64_t length = more ? in.Size() : bytes.size();
        if (fault == DobFault::ZeroSize)
            return fail(dobPath, "not a DOB image the device can show: " +
                                     DescribeDobFault(fault, length, width, height));
        if (fault == DobFault::TooShort)
            return fail(dobPath, "not a DOB image: " + DescribeDobFault(fault, length, width, height));
        // Any two bytes read as a header, so a length that does not fit them
        // says the file is something else, not a damaged image.
        return fail(dobPath, "not a DOB image: it is " + std::to_string(length) +
                                 " bytes, and a DOB image whose first two bytes give " +
                                 std::to_string(width) + " x " + std::to_string(height) + " has " +
                                 std::to_string(DobFileLength(width, height)));
    }

    return WriteGrayPng(ScaleDob(image, scale), pngPath, error);
}

bool RenderTextPageToPng(const std::string& txtPath, const std::string& pngPath, int cell,
                         std::string* error) {
    if (cell < kMinCell || cell > kMaxCell) {
        if (error)
            *error = pngPath + ": the cell size must be a whole number from " + std::to_string(kMinCell) +
                     " to " + std::to_string(kMaxCell);
        return false;
    }
    if (!HasFileExtension(pngPath, ".png")) {
        if (error) *error = pngPath + ": the output must be a .png file: render writes PNG only";
        return false;
    }
    std::u16string units;
    if (!ReadTextPage(txtPath, units, error)) return false;
    return WriteGrayPng(DrawTextPage(units, cell), pngPath, error);
}

}  // namespace panelcast
