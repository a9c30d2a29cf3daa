// The scan's bounds on an animation, found before any frame is decoded.
#include "converter/picture/gif_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/picture_bytes.h"

namespace panelcast {
namespace {

using testing_support::Bytes;
using testing_support::GifFrameSpec;

struct BoundCase {
    const char* name;
    int screenSide;
    int frames;
    bool fit;
    const char* refusal;  // in the reason, or null when the scan takes it
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class GifScanBounds : public testing::TestWithParam<BoundCase> {};

TEST_P(GifScanBounds, RefusesPastTheBound) {
    const BoundCase& c = GetParam();
    GifFrameSpec frame;
    frame.indices = {1};
    const Bytes gif =
        testing_support::BuildGif(c.screenSide, c.screenSide, {0xFFFFFF, 0x000000},
                                  std::vector<GifFrameSpec>(static_cast<std::size_t>(c.frames), frame));
    GifScan scan;
    std::string reason;
    const bool scanned = ScanGif(gif.data(), static_cast<std::uint32_t>(gif.size()), c.fit, scan, reason);
    if (c.refusal == nullptr) {
        EXPECT_TRUE(scanned) << reason;
        EXPECT_EQ(scan.frames.size(), static_cast<std::size_t>(c.frames));
        return;
    }
    EXPECT_FALSE(scanned);
    EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
}

// 10,000 frames of 255 x 255 is the most an unfitted animation has; fitted,
// a larger screen takes as many pixels in all: 40 frames of 4000 x 4000.
INSTANTIATE_TEST_SUITE_P(
    Animations, GifScanBounds,
    testing::Values(BoundCase{"TenThousandFrames", 2, 10000, false, nullptr},
                    BoundCase{"OneFrameMore", 2, 10001, false, "more than 10000 frames"},
                    BoundCase{"OneFrameMoreFitted", 2, 10001, true, "more than 10000 frames"},
                    BoundCase{"FortyLargeScreensFitted", 4000, 40, true, nullptr},
                    BoundCase{
                        "FortyOneLargeScreensFitted", 4000, 41, true,
                        "its logical screen is 4000 x 4000 pixels in each of its 41 frames, more than the "
                        "650250000 screen pixels an animation may have in all"},
                    BoundCase{"OneLargeScreenFitted", 65535, 1, true, nullptr}),
    [](const testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

}  // namespace
}  // namespace panelcast
