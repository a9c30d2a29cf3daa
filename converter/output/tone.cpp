#include "converter/output/tone.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "converter/output/dob.h"

namespace panelcast {

namespace {

constexpr std::uint32_t kColorMask = 0x00FFFFFF;

// The 8 x 8 Bayer index matrix: thresholds spread so that every 2 x 2, 4 x 4
// and 8 x 8 block holds the same share of each.
constexpr std::array<std::array<std::uint8_t, 8>, 8> kBayer8 = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// sRGB component (0 to 255) to linear light (0 to 1).
const std::array<float, 256>& LinearOfSrgb() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

double SrgbOfLinear(double y) {
    y = std::clamp(y, 0.0, 1.0);
    return y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
}

std::uint8_t NearestLevel(float brightness) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(brightness), 0L, 15L));
}

}  // namespace

bool ParseGrayMode(std::string_view word, GrayMode& mode) {
    if (word == "mean") mode = GrayMode::Mean;
    else if (word == "luma") mode = GrayMode::Luma;
    else return false;
    return true;
}

bool ParseDitherMode(std::string_view word, DitherMode& mode) {
    if (word == "none") mode = DitherMode::None;
    else if (word == "ordered") mode = DitherMode::Ordered;
    else if (word == "diffusion") mode = DitherMode::Diffusion;
    else return false;
    return true;
}

const char* GrayModeName(GrayMode mode) { return mode == GrayMode::Luma ? "luma" : "mean"; }

const char* DitherModeName(DitherMode mode) {
    switch (mode) {
    case DitherMode::Ordered: return "ordered";
    case DitherMode::Diffusion: return "diffusion";
    case DitherMode::None: break;
    }
    return "none";
}

float ToneMapper::Brightness(std::uint32_t pixel) const {
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (options.gray == GrayMode::Mean) return static_cast<float>(r + g + b) * (15.0f / 765.0f);
    // Luminance is a sum of light, so it is taken in linear light; the
    // levels are spaced evenly in sRGB, as the panel's are to the eye.
    const auto& linear = LinearOfSrgb();
    const double y = 0.2126 * linear[r] + 0.7152 * linear[g] + 0.0722 * linear[b];
    return static_cast<float>(SrgbOfLinear(y) * 15.0);
}

std::uint8_t ToneMapper::PlainBrightness(std::uint32_t pixel) const {
    // The mean stays the plain conversion's, high nibbles and all, so that
    // --invert alone is exactly the plain levels turned round.
    if (options.gray == GrayMode::Mean) return static_cast<std::uint8_t>(15 - GrayLevel(pixel));
    return NearestLevel(Brightness(pixel));
}

void ToneMapper::Reset() {
    lastPixels.clear();
    lastBright.clear();
    lastWidth = lastHeight = 0;
}

void ToneMapper::Diffuse(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& bright) {
    const bool haveLast = lastWidth == width && lastHeight == height && !lastPixels.empty();
    const auto w = static_cast<std::size_t>(width);
    // The error carried to this row and the next, one cell of margin each side.
    std::vector<float> here(w + 2, 0.0f), next(w + 2, 0.0f);
    for (int y = 0; y < height; ++y) {
        // Serpentine: every other row runs right to left, so the error does
        // not pile up toward one side.
        const bool leftward = (y & 1) != 0;
        const int step = leftward ? -1 : 1;
        for (int i = 0; i < width; ++i) {
            const int x = leftward ? width - 1 - i : i;
            const std::size_t k = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
            const std::size_t c = static_cast<std::size_t>(x) + 1;  // cell in here / next
            if (haveLast && ((pixels[k] ^ lastPixels[k]) & kColorMask) == 0) {
                // Still since the last frame: it keeps its level, and its
                // error stays where it was settled then.
                bright[k] = lastBright[k];
                continue;
            }
            const float wanted = Brightness(pixels[k]) + here[c];
            const std::uint8_t level = NearestLevel(wanted);
            bright[k] = level;
            const float error = wanted - static_cast<float>(level);
            here[c + step] += error * (7.0f / 16.0f);
            next[c - step] += error * (3.0f / 16.0f);
            next[c] += error * (5.0f / 16.0f);
            next[c + step] += error * (1.0f / 16.0f);
        }
        std::swap(here, next);
        std::fill(next.begin(), next.end(), 0.0f);
    }
    lastPixels.assign(pixels, pixels + w * static_cast<std::size_t>(height));
    lastBright = bright;
    lastWidth = width;
    lastHeight = height;
}

std::vector<std::uint8_t> ToneMapper::Levels(const std::uint32_t* pixels, int width, int height) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> bright(count);
    switch (options.dither) {
    case DitherMode::None:
        for (std::size_t k = 0; k < count; ++k) bright[k] = PlainBrightness(pixels[k]);
        break;
    case DitherMode::Ordered:
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t k = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                      static_cast<std::size_t>(x);
                const float threshold = (static_cast<float>(kBayer8[y & 7][x & 7]) + 0.5f) / 64.0f;
                bright[k] = static_cast<std::uint8_t>(
                    std::clamp(static_cast<int>(std::floor(Brightness(pixels[k]) + threshold)), 0, 15));
            }
        }
        break;
    case DitherMode::Diffusion:
        Diffuse(pixels, width, height, bright);
        break;
    }
    // Level 0 is white; inverted, it is black.
    if (!options.invert)
        for (auto& level : bright) level = static_cast<std::uint8_t>(15 - level);
    return bright;
}

std::vector<std::uint8_t> EncodeDobLevels(const std::vector<std::uint8_t>& levels, int width, int height) {
    std::vector<std::uint8_t> out(DobFileLength(width, height), 0);
    out[0] = static_cast<std::uint8_t>(width & 0xFF);
    out[1] = static_cast<std::uint8_t>(height & 0xFF);
    for (std::size_t k = 0; k < levels.size(); ++k)
        out[2 + k / 2] |= (k & 1) ? static_cast<std::uint8_t>((levels[k] & 0x0F) << 4) : (levels[k] & 0x0F);
    return out;
}

}  // namespace panelcast
