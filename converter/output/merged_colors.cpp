#include "converter/output/merged_colors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "converter/output/dob.h"
#include "converter/output/tone.h"

namespace panelcast {

namespace {

// The luma level (0 black ... 15 white, before the panel's inversion) that
// --gray=luma's rounding gives a pixel, by table: no pow and no search.
class LumaLevels {
public:
    LumaLevels() {
        // Each component's share of the luminance, as LinearLuminance adds
        // them (the other two are 0 there), so that the sum is its own.
        for (std::uint32_t c = 0; c < 256; ++c) {
            red[c] = LinearLuminance(c << 16);
            green[c] = LinearLuminance(c << 8);
            blue[c] = LinearLuminance(c);
        }
        // The luminances at which the rounded level steps up, found from
        // the tone code itself so that the two never disagree: level k
        // covers [steps[k - 1], steps[k]).
        std::array<double, 15> steps{};
        for (int k = 0; k < 15; ++k) {
            double low = 0, high = 1;
            for (int i = 0; i < 60; ++i) {
                const double mid = (low + high) / 2;
                (LumaBrightnessOf(mid) < static_cast<float>(k) + 0.5f ? low : high) = mid;
            }
            steps[static_cast<std::size_t>(k)] = high;
        }
        // Bin i holds the luminances y with floor(y * kBins) == i (exact: kBins
        // is a power of two). The steps lie at least 0.007 apart, so a bin
        // holds at most one.
        for (std::size_t sum = 0; sum < plainCell.size(); ++sum)
            plainCell[sum] = static_cast<std::uint8_t>(sum / 3 * 16);  // as GrayLevel takes the mean
        std::size_t below = 0;  // the steps at or under the bin's low end
        for (std::size_t i = 0; i <= kBins; ++i) {
            const double low = static_cast<double>(i) / kBins, high = static_cast<double>(i + 1) / kBins;
            while (below < steps.size() && steps[below] <= low) ++below;
            levelBelow[i] = static_cast<std::uint8_t>(below);
            // 2 is above every luminance: no step inside the bin.
            stepInside[i] = below < steps.size() && steps[below] < high ? steps[below] : 2.0;
        }
    }

    // The pixel's plain brightness (15 - GrayLevel) * 16 + its luma level.
    std::size_t Cell(std::uint32_t pixel) const {
        const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        const double y = red[r] + green[g] + blue[b];
        // y is at most 1 and a little rounding: bin kBins at most.
        const unsigned bin = static_cast<unsigned>(static_cast<int>(y * kBins));
        return plainCell[(r >> 4) + (g >> 4) + (b >> 4)] + levelBelow[bin] + (y >= stepInside[bin] ? 1u : 0u);
    }

private:
    static constexpr std::size_t kBins = 4096;
    std::array<double, 256> red{}, green{}, blue{};
    std::array<std::uint8_t, kBins + 1> levelBelow{};
    std::array<std::uint8_t, 46> plainCell{};  // by the sum of the high nibbles
    std::array<double, kBins + 1> stepInside{};
};

const LumaLevels& Luma() {
    static const LumaLevels levels;
    return levels;
}

// The pixels of each colour looked at and their summed components (at
// most kMergeSamples of 255 each), by the colour's Cell.
struct Areas {
    std::array<std::uint32_t, 256> pixels{}, red{}, green{}, blue{};

    std::uint32_t MeanColor(std::size_t cell) const {
        const std::uint32_t n = pixels[cell];
        const auto mean = [n](std::uint32_t sum) { return (sum + n / 2) / n; };
        return (mean(red[cell]) << 16) | (mean(green[cell]) << 8) | mean(blue[cell]);
    }
};

}  // namespace

std::optional<MergedColors> FindMergedColors(const std::uint32_t* pixels, std::size_t count) {
    if (count == 0) return std::nullopt;
    const LumaLevels& luma = Luma();
    // By plain brightness * 16 + luminance brightness, each 0 (black) to 15.
    Areas areas;
    const auto add = [&](std::uint32_t pixel) {
        const std::size_t cell = luma.Cell(pixel);
        ++areas.pixels[cell];
        areas.red[cell] += (pixel >> 16) & 0xFF;
        areas.green[cell] += (pixel >> 8) & 0xFF;
        areas.blue[cell] += pixel & 0xFF;
    };
    const std::size_t looked = std::min(count, kMergeSamples);
    if (looked == count) {
        for (std::size_t k = 0; k < count; ++k) add(pixels[k]);
    } else {
        // Sample k is one pixel of the k-th of kMergeSamples equal stretches,
        // at a place in it that moves from stretch to stretch (the fractions
        // of k times the golden ratio), so that a pattern of the picture's
        // own period (stripes, a dither) is not seen in one phase only. The
        // stretches start at k * count / kMergeSamples, in 2^-32ths of a
        // pixel; the last sample lies before count.
        const std::uint64_t stretch = count / kMergeSamples;
        const std::uint64_t step =
            (stretch << 32) + ((std::uint64_t{count % kMergeSamples} << 32) / kMergeSamples);
        std::uint64_t start = 0;
        std::uint32_t turn = 0;  // k times the golden ratio, in 2^-32ths
        for (std::size_t k = 0; k < kMergeSamples; ++k, start += step, turn += 0x9E3779B9u)
            add(pixels[(start >> 32) + ((turn * stretch) >> 32)]);
    }
    std::optional<MergedColors> found;
    std::uint32_t foundSmaller = 0;
    const auto least = static_cast<std::uint32_t>((looked + kMergeShareDivisor - 1) / kMergeShareDivisor);
    for (std::size_t plain = 0; plain < 256; plain += 16) {
        // The colours of this plain gray that count, a bit each by level.
        unsigned large = 0;
        for (unsigned level = 0; level < 16; ++level)
            large |= (areas.pixels[plain + level] >= least ? 1u : 0u) << level;
        if (large == 0 || std::bit_width(large) - 1 - std::countr_zero(large) < kMergeLevelGap) continue;
        for (int dark = 0; dark < 16; ++dark) {
            if (!(large >> dark & 1)) continue;
            for (int light = dark + kMergeLevelGap; light < 16; ++light) {
                if (!(large >> light & 1)) continue;
                const std::size_t a = plain + static_cast<std::size_t>(dark), b = plain + static_cast<std::size_t>(light);
                const std::uint32_t smaller = std::min(areas.pixels[a], areas.pixels[b]);
                if (smaller <= foundSmaller) continue;
                foundSmaller = smaller;
                found = MergedColors{areas.MeanColor(b), areas.MeanColor(a)};
            }
        }
    }
    return found;
}

std::string ColorName(std::uint32_t color) {
    const double r = ((color >> 16) & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0,
                 b = (color & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double chroma = high - low, lightness = (high + low) / 2;
    if (chroma < 0.12) {
        if (lightness < 0.15) return "black";
        if (lightness > 0.9) return "white";
        return lightness < 0.4 ? "dark gray" : lightness > 0.7 ? "light gray" : "gray";
    }
    double hue;  // degrees
    if (high == r)
        hue = 60 * std::fmod((g - b) / chroma + 6, 6.0);
    else if (high == g)
        hue = 60 * ((b - r) / chroma + 2);
    else
        hue = 60 * ((r - g) / chroma + 4);
    struct Hue {
        double below;
        const char* name;
        const char* dark;  // the name of a dark shade, when it has one of its own
        const char* light;
    };
    static constexpr std::array<Hue, 9> kHues = {{
        {15, "red", "dark red", "pink"},
        {45, "orange", "brown", "light orange"},
        {70, "yellow", "olive", "light yellow"},
        {165, "green", "dark green", "light green"},
        {195, "cyan", "teal", "light cyan"},
        {255, "blue", "dark blue", "light blue"},
        {290, "purple", "dark purple", "lavender"},
        {335, "magenta", "dark magenta", "pink"},
        {361, "red", "dark red", "pink"},
    }};
    const Hue& named =
        *std::find_if(kHues.begin(), kHues.end(), [hue](const Hue& h) { return hue < h.below; });
    if (lightness < 0.33) return named.dark;
    if (lightness > 0.75) return named.light;
    return named.name;
}

std::string MergedColorsHint(const MergedColors& colors) {
    std::string lighter = ColorName(colors.lighter), darker = ColorName(colors.darker);
    if (lighter == darker) {
        lighter = "lighter " + lighter;
        darker = "darker " + darker;
    }
    return lighter + " and " + darker + " areas became the same gray";
}

}  // namespace panelcast
