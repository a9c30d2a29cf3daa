#pragma once
// Tone: how captured pixels become the panel's 16 gray levels when the user
// asks for more than the plain conversion (gray from luminance, dithering,
// inverted levels). The plain conversion itself stays GrayLevel of dob.h;
// with every setting at its default a ToneMapper gives exactly its levels.
#include <cstdint>
#include <string_view>
#include <vector>

namespace panelcast {

enum class GrayMode {
    Mean,  // the plain mean of the high nibbles of red, green and blue
    Luma,  // Rec. 709 luminance in linear light, back in sRGB, nearest level
};

enum class DitherMode {
    None,
    Ordered,    // an 8 x 8 Bayer matrix: a pixel's level depends on it and its place only
    Diffusion,  // Floyd-Steinberg, serpentine; still pixels of an animation keep their level
};

struct ToneOptions {
    GrayMode gray = GrayMode::Mean;
    DitherMode dither = DitherMode::None;
    bool invert = false;  // level 15 - level, for panels wired the other way

    bool IsPlain() const { return gray == GrayMode::Mean && dither == DitherMode::None && !invert; }
    bool operator==(const ToneOptions&) const = default;
};

// The words the command line and the settings use: "mean", "luma";
// "none", "ordered", "diffusion". Parse* return false for any other word.
bool ParseGrayMode(std::string_view word, GrayMode& mode);
bool ParseDitherMode(std::string_view word, DitherMode& mode);
const char* GrayModeName(GrayMode mode);
const char* DitherModeName(DitherMode mode);

// Rec. 709 luminance of a pixel 0x??RRGGBB in linear light, 0 to 1.
double LinearLuminance(std::uint32_t pixel);
// The brightness --gray=luma gives a luminance, in levels from 0 (black) to
// 15 (white), before rounding or dithering.
float LumaBrightnessOf(double luminance);

// Maps one picture after the other to levels. Diffusion remembers the last
// picture it mapped: a pixel whose colour is the same as in that picture
// keeps the level it got there, so the still parts of an animation do not
// shimmer from frame to frame. Reset before a picture that is not the next
// frame of the same animation.
class ToneMapper {
public:
    explicit ToneMapper(ToneOptions options = {}) : options(options) {}

    // pixels: width * height values 0x??RRGGBB, top row first. Gives the
    // levels (0 white, 15 black) in the same order. Throws std::bad_alloc.
    std::vector<std::uint8_t> Levels(const std::uint32_t* pixels, int width, int height);
    void Reset();

    const ToneOptions& Options() const { return options; }

private:
    // Brightness in levels, 0 (black) to 15 (white), not yet rounded.
    float Brightness(std::uint32_t pixel) const;
    // Brightness rounded without dithering, 0 to 15.
    std::uint8_t PlainBrightness(std::uint32_t pixel) const;
    void Diffuse(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& bright);

    ToneOptions options;
    // The picture mapped last, for diffusion: its pixels and their
    // brightness levels; empty after Reset.
    std::vector<std::uint32_t> lastPixels;
    std::vector<std::uint8_t> lastBright;
    int lastWidth = 0;
    int lastHeight = 0;
};

// A level as the panel shows it, 0x00RRGGBB (as panelcast-cli render draws it).
inline std::uint32_t ShownPixelOfLevel(std::uint8_t level) {
    const std::uint32_t v = 255u - 17u * (level & 0x0Fu);
    return (v << 16) | (v << 8) | v;
}

}  // namespace panelcast
