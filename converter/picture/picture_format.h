#pragma once
// Which picture format a file is, and so which decoder reads it. Formats
// with a binary signature are known by their first bytes, whatever the
// file's name; formats without one (SVG, TGA, XPM, ...) by the name's
// extension. A ".txt" file is always text.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace panelcast {

struct PictureFormat {
    const char* name;     // for people: "PNG", "HEIF", "SVG"
    const char* loader;   // GdkPixbuf's name for the loader that reads it
    const char* package;  // the Debian package that installs that loader
    bool scalable;        // drawn at whatever size is asked (SVG)
};

// The format whose signature the data starts with, or null.
const PictureFormat* PictureFormatOf(const std::uint8_t* data, std::size_t size);

// The format of the file named path holding data: by signature, else by
// the extension of its name (in any case). Null for a ".txt" file and for
// anything else that is no picture.
const PictureFormat* PictureFormatOf(std::string_view path, const std::uint8_t* data, std::size_t size);

// True when format is the one named (by PictureFormat::name).
bool IsFormat(const PictureFormat* format, std::string_view name);

}  // namespace panelcast
