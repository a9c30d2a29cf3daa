#pragma once
// The hint for pictures whose colours the plain gray formula merges: two
// colours that each cover a sizeable part of a picture, far apart in
// luminance, that still come out as the same plain gray level (red text on
// blue becomes one flat gray). Gray from luminance keeps them apart.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace panelcast {

// A colour counts when it covers at least 1 / kMergeShareDivisor of the
// picture (2 %), and two such colours are told apart when their luminance
// levels differ by at least kMergeLevelGap.
inline constexpr std::size_t kMergeShareDivisor = 50;
inline constexpr int kMergeLevelGap = 3;
// At most this many pixels of a picture are looked at, spread evenly over
// it: an area of 2 % is about 14 of them, and looking costs a small part of
// what converting the picture does, whatever its size.
inline constexpr std::size_t kMergeSamples = 704;

struct MergedColors {
    std::uint32_t lighter = 0;  // 0x00RRGGBB, the mean colour of each area; lighter by luminance
    std::uint32_t darker = 0;
};

// Looks at count pixels 0x??RRGGBB, or at kMergeSamples of them spread
// evenly when there are more (then an area just about 2 % may count or not,
// and the colours named are those of the pixels looked at). A colour
// here is every pixel of one plain gray level and one luminance level, so
// that the noise of a photo or a JPEG does not split an area into many.
// When several pairs are merged, the one whose smaller area is largest.
std::optional<MergedColors> FindMergedColors(const std::uint32_t* pixels, std::size_t count);

// A plain name for a colour from a small table: "red", "dark blue", "gray".
std::string ColorName(std::uint32_t color);

// "red and blue areas became the same gray"; each front end names its way to
// keep them apart (Remedy::GrayFromLuminance). Two colours of one name are
// told apart by "lighter" and "darker".
std::string MergedColorsHint(const MergedColors& colors);

}  // namespace panelcast
