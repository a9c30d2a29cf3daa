#pragma once
// Sample inputs made from bytes, and a current directory for the length of a
// test; shared by the session and the dialog tests.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace shell_testing {

inline std::string Le16(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

inline std::string Le32(std::uint32_t value) {
    return Le16(value & 0xFFFF) + Le16(value >> 16);
}

// A 24-bit BMP of width x height, all mid gray.
inline std::string GrayBmp(int width, int height) {
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowSize * static_cast<std::uint32_t>(height);
    std::string bmp = "BM" + Le32(14 + 40 + pixelBytes) + Le32(0) + Le32(14 + 40);
    bmp += Le32(40) + Le32(static_cast<std::uint32_t>(width)) + Le32(static_cast<std::uint32_t>(height));
    bmp += Le16(1) + Le16(24) + Le32(0) + Le32(pixelBytes) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    bmp += std::string(pixelBytes, '\x80');
    return bmp;
}

// A GIF89a animation on a 2 x 2 screen: frames of one pixel, each shown for
// delay hundredths of a second.
inline std::string AnimatedGif(int frames, unsigned delay) {
    std::string gif = "GIF89a" + Le16(2) + Le16(2);
    gif += std::string("\x80\x00\x00", 3);               // global table of 2 colours
    gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);   // black, white
    for (int i = 0; i < frames; ++i) {
        gif += std::string("\x21\xF9\x04\x04", 4) + Le16(delay) + std::string("\x00\x00", 2);
        gif += ',';  // appended alone: GCC 12 warns falsely (-Wrestrict) on "," + std::string&&
        gif += Le16(static_cast<unsigned>(i % 2)) + Le16(static_cast<unsigned>(i % 2)) + Le16(1) + Le16(1);
        gif += std::string("\x00\x02\x02\x44\x01\x00", 6);  // no local table; one pixel of colour 0
    }
    return gif + ";";
}

// Makes folder the current directory until the end of the scope.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentDirectory() {
        std::error_code error;
        std::filesystem::current_path(previous, error);
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path previous;
};

}  // namespace shell_testing
