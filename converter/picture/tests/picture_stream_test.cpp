// The one walk over a JPEG's markers: stuffed zeros and fill bytes are no
// markers, and a file cut anywhere is found to end early.
#include "converter/picture/picture_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace panelcast {
namespace {

struct MarkerCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t found;  // where the marker's code is; bytes.size() for none
};

TEST(NextJpegMarker, PassesOverWhatIsNoMarker) {
    const MarkerCase cases[] = {
        {"plain data", {0x12, 0x34, 0x56}, 3},
        {"a stuffed zero", {0x12, 0xFF, 0x00, 0x34}, 4},
        {"a fill byte before a stuffed zero", {0xFF, 0xFF, 0x00, 0x34}, 4},
        {"a restart marker", {0x12, 0xFF, 0xD3, 0x34}, 2},
        {"fill bytes before a marker", {0x12, 0xFF, 0xFF, 0xFF, 0xD9}, 4},
        {"a stuffed zero, then a marker", {0xFF, 0x00, 0xFF, 0xD9}, 3},
        {"0xFF as the last byte", {0x12, 0xFF}, 2},
        {"fill bytes to the end", {0x12, 0xFF, 0xFF, 0xFF}, 4},
        {"nothing", {}, 0},
    };
    for (const MarkerCase& c : cases)
        EXPECT_EQ(NextJpegMarker(c.bytes.data(), c.bytes.size(), 0), c.found) << c.name;
}

// SOI, a comment segment, a scan of one component (its header's content is
// not read here) with restart markers and stuffed zeros, then EOI.
std::vector<std::uint8_t> SmallJpeg() {
    return {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h',  'i',  0xFF, 0xDA, 0x00, 0x08, 1,    1,   0,
            0,    63,   0,    0x12, 0xFF, 0x00, 0xFF, 0xD0, 0x34, 0xFF, 0xFF, 0x00, 0xFF, 0xD9};
}

TEST(WalkJpeg, CountsScansAndFindsTheEnd) {
    const std::vector<std::uint8_t> whole = SmallJpeg();
    const PictureStream walked = WalkJpeg(whole.data(), whole.size());
    EXPECT_FALSE(walked.endsEarly);
    EXPECT_EQ(walked.scans, 1u);
    // Cut anywhere before its end of image, it ends early.
    for (std::size_t cut = 2; cut + 1 < whole.size(); ++cut)
        EXPECT_TRUE(WalkJpeg(whole.data(), cut).endsEarly) << cut;
}

}  // namespace
}  // namespace panelcast
