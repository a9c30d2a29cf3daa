#pragma once
// PNGs written on Windows: the Windows Imaging Component's PNG encoder,
// streaming into a file the user named (NewUserFile: a hidden name beside
// it, renamed over it only when whole). For render, preview's contact sheet
// and WriteGrayPng.
#include <cstdint>
#include <functional>
#include <string>

namespace panelcast {

// Puts row y of the picture into row: width bytes of gray, or 3 * width
// bytes of blue, green, red.
using PngRowFiller = std::function<void(int y, std::uint8_t* row)>;

enum class PngPixels { Gray, Bgr };

// Writes a width x height PNG whose rows fill gives, a band at a time. On
// failure says why in *error (without the path) and leaves no file behind.
bool WritePngWithWic(const std::string& path, int width, int height, PngPixels pixels,
                     const PngRowFiller& fill, std::string* error);

}  // namespace panelcast
