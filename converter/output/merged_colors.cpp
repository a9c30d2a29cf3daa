#include "converter/output/merged_colors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "converter/output/dob.h"
#include "converter/output/tone.h"

namespace panelcast {

namespace {

// The luminances at which --gray=luma's rounded level steps up: level k
// (0 black ... 15 white, before the panel's inversion) covers
// [steps[k - 1], steps[k]). Found from the tone code itself, so the two never
// disagree about a level.
const std::array<double, 15>& LumaSteps() {
    static const std::array<double, 15> steps = [] {
        std::array<double, 15> s{};
        for (int k = 0; k < 15; ++k) {
            double low = 0, high = 1;
            for (int i = 0; i < 60; ++i) {
                const double mid = (low + high) / 2;
                (LumaBrightnessOf(mid) < static_cast<float>(k) + 0.5f ? low : high) = mid;
            }
            s[static_cast<std::size_t>(k)] = high;
        }
        return s;
    }();
    return steps;
}

int LumaBrightnessLevel(std::uint32_t pixel) {
    const auto& steps = LumaSteps();
    // The steps passed, counted without a branch: the count of a
    // sorted array is where upper_bound would land.
    const double luminance = LinearLuminance(pixel);
    int level = 0;
    for (const double step : steps) level += luminance >= step ? 1 : 0;
    return level;
}

struct Area {
    std::size_t pixels = 0;
    std::uint64_t red = 0, green = 0, blue = 0;

    std::uint32_t MeanColor() const {
        const auto mean = [this](std::uint64_t sum) {
            return static_cast<std::uint32_t>((sum + pixels / 2) / pixels);
        };
        return (mean(red) << 16) | (mean(green) << 8) | mean(blue);
    }
};

}  // namespace

std::optional<MergedColors> FindMergedColors(const std::uint32_t* pixels, std::size_t count) {
    if (count == 0) return std::nullopt;
    // [plain brightness][luminance brightness], each 0 (black) to 15.
    std::array<std::array<Area, 16>, 16> areas{};
    // Pictures come in runs of one colour (a GIF's flat areas, text on a
    // ground): a run's pixels go where its first went. And most have few
    // colours (a GIF at most 256 a frame): each colour's area is looked up
    // once and kept in a small table by the colour's hash.
    struct Known {
        std::uint32_t pixel = 0xFFFFFFFFu;  // no colour: pixels are 24 bits here
        Area* area = nullptr;
    };
    std::array<Known, 1024> known{};
    Area* area = nullptr;
    std::uint32_t last = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t pixel = pixels[k] & 0x00FFFFFFu;
        if (area == nullptr || pixel != last) {
            Known& slot = known[(pixel * 2654435761u) >> 22];
            if (slot.pixel != pixel) {
                slot.pixel = pixel;
                slot.area = &areas[static_cast<std::size_t>(15 - GrayLevel(pixel))]
                                  [static_cast<std::size_t>(LumaBrightnessLevel(pixel))];
            }
            area = slot.area;
            last = pixel;
        }
        ++area->pixels;
        area->red += (pixel >> 16) & 0xFF;
        area->green += (pixel >> 8) & 0xFF;
        area->blue += pixel & 0xFF;
    }
    std::optional<MergedColors> found;
    std::size_t foundSmaller = 0;
    for (const auto& plain : areas) {
        for (int dark = 0; dark < 16; ++dark) {
            const Area& a = plain[static_cast<std::size_t>(dark)];
            if (a.pixels * kMergeShareDivisor < count) continue;
            for (int light = dark + kMergeLevelGap; light < 16; ++light) {
                const Area& b = plain[static_cast<std::size_t>(light)];
                if (b.pixels * kMergeShareDivisor < count) continue;
                const std::size_t smaller = std::min(a.pixels, b.pixels);
                if (smaller <= foundSmaller) continue;
                foundSmaller = smaller;
                found = MergedColors{b.MeanColor(), a.MeanColor()};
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
    return lighter + " and " + darker + " areas became the same gray; --gray=luma keeps them apart";
}

}  // namespace panelcast
