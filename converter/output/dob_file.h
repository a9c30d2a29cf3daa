#pragma once
// Reading DOB images back: what the device makes of the bytes of a file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panelcast {

enum class DobFault {
    None,
    TooShort,        // fewer than the two header bytes
    ZeroSize,        // a width or height of 0 in the header
    LengthMismatch,  // the length is not 2 + ceil(W * H / 2)
};

// Judges a DOB file from its length and its two header bytes. The writer
// refuses pictures above 255 pixels, so the header bytes are the real sizes.
DobFault CheckDobHeader(std::size_t fileLength, std::uint8_t width, std::uint8_t height);

// The fault in words, naming the sizes involved ("is 40 bytes; a 10 x 10
// image needs 52"). Empty for DobFault::None.
std::string DescribeDobFault(DobFault fault, std::size_t fileLength, std::uint8_t width, std::uint8_t height);

struct DobImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> levels;  // width * height levels 0..15, top row first
};

// Unpacks a whole DOB file. On a fault the image is left empty.
DobFault DecodeDob(std::string_view bytes, DobImage& image);

}  // namespace panelcast
