/*
 * Validates a DOB file and unpacks its nibbles into one level per byte. DecodeDob hands the length
 * and header bytes to CheckDobHeader and reads the body only when no fault comes back, so the
 * exact length match is what keeps the unpacking loop inside the input. DescribeDobFault words the
 * same faults for a message.
 */
#include "converter/output/dob_file.h"

#include "converter/output/dob.h"

namespace panelcast {

DobFault CheckDobHeader(std::size_t fileLength, std::uint8_t width, std::uint8_t height) {
    if (fileLength < 2) return DobFault::TooShort;
    // Tested before the length, because an empty image could pass that test: 0 x 0 needs 2 + (0 +
    // 1) / 2 = 2 bytes, just the header.
    if (width == 0 || height == 0) return DobFault::ZeroSize;
    if (fileLength != DobFileLength(width, height)) return DobFault::LengthMismatch;
    return DobFault::None;
}

std::string DescribeDobFault(DobFault fault, std::size_t fileLength, std::uint8_t width,
                             std::uint8_t height) {
    switch (fault) {
        case DobFault::None: return {};
        case DobFault::TooShort:
            return "is " + std::to_string(fileLength) +
                   " bytes, too short for the two header bytes of a DOB image";
        case DobFault::ZeroSize:
            return "its header gives a size of " + std::to_string(width) + " x " + std::to_string(height) +
                   "; a DOB image is at least 1 x 1";
        case DobFault::LengthMismatch:
            return "is " + std::to_string(fileLength) + " bytes; its header (" + std::to_string(width) +
                   " x " + std::to_string(height) + ") needs " + std::to_string(DobFileLength(width, height));
    }
    return "unknown fault";
}

DobFault DecodeDob(std::string_view bytes, DobImage& image) {
    image = {};
    // A header byte that is not there counts as 0; the length test comes first, so the result is
    // still TooShort, not ZeroSize.
    const auto width = bytes.size() >= 1 ? static_cast<std::uint8_t>(bytes[0]) : 0;
    const auto height = bytes.size() >= 2 ? static_cast<std::uint8_t>(bytes[1]) : 0;
    const DobFault fault = CheckDobHeader(bytes.size(), width, height);
    if (fault != DobFault::None) return fault;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    image.width = width;
    image.height = height;
    image.levels.resize(count);
    // Pixel k sits in byte 2 + k / 2: even k in the low nibble, odd k in the high.
    for (std::size_t k = 0; k < count; ++k) {
        const auto byte = static_cast<std::uint8_t>(bytes[2 + k / 2]);
        // A byte 0xC3 holds level 3 for the even pixel and 12 for the odd one after it.
        image.levels[k] = (k & 1) ? byte >> 4 : byte & 0x0F;
    }
    return DobFault::None;
}

}  // namespace panelcast
