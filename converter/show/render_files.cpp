// render: a DOB image or a text page drawn into a PNG, on every system (the
// PNG itself is written by gray_png.cpp or show_files_wic.cpp).
#include <cstdint>

#include "converter/output/dob.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/output/user_file.h"
#include "converter/show/show_files.h"
#include "converter/show/text_page_drawing.h"

namespace panelcast {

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
    if (in.Open(dobPath, &why) != InputFault::None ||
        in.Read(0, kDobReadLimit, bytes, &why, &more) != InputFault::None)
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
