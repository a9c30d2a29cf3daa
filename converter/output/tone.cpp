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
    {0, 48, 12, 60, 3, 51, 15, 63},
    {32, 16, 44, 28, 35, 19, 47, 31},
    {8, 56, 4, 52, 11, 59, 7, 55},
    {40, 24, 36, 20, 43, 27, 39, 23},
    {2, 50, 14, 62, 1, 49, 13, 61},
    {34, 18, 46, 30, 33, 17, 45, 29},
    {10, 58, 6, 54, 9, 57, 5, 53},
    {42, 26, 38, 22, 41, 25, 37, 21},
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

// How the eye blurs the panel seen from a step away: a Gaussian of 1.5
// pixels, cut at 3 sigma.
constexpr int kEyeRadius = 5;
constexpr double kEyeSigma = 1.5;

const std::array<float, 2 * kEyeRadius + 1>& EyeKernel() {
    static const std::array<float, 2 * kEyeRadius + 1> kernel = [] {
        std::array<float, 2 * kEyeRadius + 1> k{};
        double total = 0;
        for (int i = -kEyeRadius; i <= kEyeRadius; ++i)
            total += std::exp(-(i * i) / (2 * kEyeSigma * kEyeSigma));
        for (int i = -kEyeRadius; i <= kEyeRadius; ++i)
            k[i + kEyeRadius] = static_cast<float>(std::exp(-(i * i) / (2 * kEyeSigma * kEyeSigma)) / total);
        return k;
    }();
    return kernel;
}

// a blurred by the eye's kernel, zero beyond the edges.
std::vector<float> Blurred(const std::vector<float>& a, int width, int height) {
    const auto& k = EyeKernel();
    const auto w = static_cast<std::size_t>(width);
    std::vector<float> across(a.size(), 0.0f), out(a.size(), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int d = -kEyeRadius; d <= kEyeRadius; ++d)
                if (x + d >= 0 && x + d < width)
                    sum += k[d + kEyeRadius] * a[y * w + static_cast<std::size_t>(x + d)];
            across[y * w + x] = sum;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int d = -kEyeRadius; d <= kEyeRadius; ++d)
                if (y + d >= 0 && y + d < height)
                    sum += k[d + kEyeRadius] * across[static_cast<std::size_t>(y + d) * w + x];
            out[y * w + x] = sum;
        }
    return out;
}

// Error diffusion leaves some error that the eye still sees where two
// levels meet and along edges. A few passes move a level one step wherever
// that brings the picture, as the eye sees it, closer to the source (a
// direct binary search). Fixed levels stay.
void RefineForTheEye(const std::vector<float>& wanted, std::vector<std::uint8_t>& bright,
                     const std::vector<bool>& fixed, int width, int height) {
    constexpr int kPasses = 8;
    const auto& k = EyeKernel();
    const auto w = static_cast<std::size_t>(width);
    std::vector<float> difference(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) difference[i] = static_cast<float>(bright[i]) - wanted[i];
    std::vector<float> seen = Blurred(difference, width, height);  // the error the eye sees
    float selfWeight = 0;                                          // the 2-D kernel's sum of squares
    for (float a : k)
        for (float b : k) selfWeight += a * a * b * b;
    for (int pass = 0; pass < kPasses; ++pass) {
        bool moved = false;
        for (int y = 0; y < height; ++y) {
            const int top = std::max(0, y - kEyeRadius), bottom = std::min(height - 1, y + kEyeRadius);
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
                if (fixed[i]) continue;
                const int left = std::max(0, x - kEyeRadius), right = std::min(width - 1, x + kEyeRadius);
                float overlap = 0;
                for (int yy = top; yy <= bottom; ++yy) {
                    const float ky = k[yy - y + kEyeRadius];
                    const float* row = &seen[static_cast<std::size_t>(yy) * w];
                    for (int xx = left; xx <= right; ++xx) overlap += ky * k[xx - x + kEyeRadius] * row[xx];
                }
                // A step of d changes the squared error by 2 d overlap + selfWeight.
                int step = 0;
                if (bright[i] < 15 && 2 * overlap + selfWeight < 0)
                    step = 1;
                else if (bright[i] > 0 && -2 * overlap + selfWeight < 0)
                    step = -1;
                if (step == 0) continue;
                bright[i] = static_cast<std::uint8_t>(bright[i] + step);
                moved = true;
                for (int yy = top; yy <= bottom; ++yy) {
                    const float ky = k[yy - y + kEyeRadius] * static_cast<float>(step);
                    float* row = &seen[static_cast<std::size_t>(yy) * w];
                    for (int xx = left; xx <= right; ++xx) row[xx] += ky * k[xx - x + kEyeRadius];
                }
            }
        }
        if (!moved) break;
    }
}

std::uint8_t NearestLevel(float brightness) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(brightness), 0L, 15L));
}

}  // namespace

bool ParseGrayMode(std::string_view word, GrayMode& mode) {
    if (word == "mean")
        mode = GrayMode::Mean;
    else if (word == "luma")
        mode = GrayMode::Luma;
    else
        return false;
    return true;
}

bool ParseDitherMode(std::string_view word, DitherMode& mode) {
    if (word == "none")
        mode = DitherMode::None;
    else if (word == "ordered")
        mode = DitherMode::Ordered;
    else if (word == "diffusion")
        mode = DitherMode::Diffusion;
    else
        return false;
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

double LinearLuminance(std::uint32_t pixel) {
    const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    const auto& linear = LinearOfSrgb();
    return 0.2126 * linear[r] + 0.7152 * linear[g] + 0.0722 * linear[b];
}

float LumaBrightnessOf(double luminance) { return static_cast<float>(SrgbOfLinear(luminance) * 15.0); }

float ToneMapper::Brightness(std::uint32_t pixel) const {
    if (options.gray == GrayMode::Mean) {
        const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        return static_cast<float>(r + g + b) * (15.0f / 765.0f);
    }
    // Luminance is a sum of light, so it is taken in linear light; the
    // levels are spaced evenly in sRGB, as the panel's are to the eye.
    return LumaBrightnessOf(LinearLuminance(pixel));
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

void ToneMapper::Diffuse(const std::uint32_t* pixels, int width, int height,
                         std::vector<std::uint8_t>& bright) {
    const bool haveLast = lastWidth == width && lastHeight == height && !lastPixels.empty();
    const auto w = static_cast<std::size_t>(width);
    // The error carried to this row and the next, one cell of margin each side.
    std::vector<float> here(w + 2, 0.0f), next(w + 2, 0.0f);
    std::vector<float> wanted(w * static_cast<std::size_t>(height));
    std::vector<bool> still(wanted.size(), false);
    for (std::size_t k = 0; k < wanted.size(); ++k) wanted[k] = Brightness(pixels[k]);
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
                still[k] = true;
                continue;
            }
            const float carried = wanted[k] + here[c];
            const std::uint8_t level = NearestLevel(carried);
            bright[k] = level;
            const float error = carried - static_cast<float>(level);
            here[c + step] += error * (7.0f / 16.0f);
            next[c - step] += error * (3.0f / 16.0f);
            next[c] += error * (5.0f / 16.0f);
            next[c + step] += error * (1.0f / 16.0f);
        }
        std::swap(here, next);
        std::fill(next.begin(), next.end(), 0.0f);
    }
    RefineForTheEye(wanted, bright, still, width, height);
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
                    // Cell b adds (63.5 - b) / 64 before rounding down: a level
                    // a fraction f above a whole one lights the f * 64 cells of
                    // the highest indices first.
                    const float threshold = (63.5f - static_cast<float>(kBayer8[y & 7][x & 7])) / 64.0f;
                    const int level = static_cast<int>(std::floor(Brightness(pixels[k]) + threshold));
                    bright[k] = static_cast<std::uint8_t>(std::clamp(level, 0, 15));
                }
            }
            break;
        case DitherMode::Diffusion: Diffuse(pixels, width, height, bright); break;
    }
    // Level 0 is white; inverted, it is black.
    if (!options.invert)
        for (auto& level : bright) level = static_cast<std::uint8_t>(15 - level);
    return bright;
}

}  // namespace panelcast
