// JPEGs turned upright by their EXIF orientation, with JPEGs the
// system's own encoder saved (the orientation is read from the bytes on
// every system; WIC decodes on Windows).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "converter/output/dob_file.h"
#include "converter/picture/tests/picture_fixture.h"
#include "tests/support/saved_picture.h"

namespace panelcast {
namespace {

using testing_support::Bytes;
using testing_support::SavedBySystem;
using testing_support::SavedType;
using testing_support::WithExifOrientation;

class PictureOrientationTest : public testing::Test, public testing_support::PictureTest {
protected:
    DobImage Dob(const std::string& name) const {
        const Bytes bytes = OutputBytes(name);
        DobImage image;
        EXPECT_EQ(
            DecodeDob(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), image),
            DobFault::None)
            << name;
        return image;
    }
};

// Fitted or not: a photo that already fits the panel stands upright too.
TEST_F(PictureOrientationTest, AJpegStandsUprightByItsExifOrientationWithOrWithoutFit) {
    // Stored 40 wide and 20 high, its left half black: upright it stands
    // 20 wide and 40 high with its top half black.
    const Bytes jpeg =
        SavedBySystem(40, 20, SavedType::Jpeg, [](int x, int) { return x < 20 ? 0u : 0xFFFFFFu; });
    ASSERT_FALSE(jpeg.empty());
    const std::string path = Source("turned.jpg", WithExifOrientation(jpeg, 6));

    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "fitted" : "plain");
        if (fit) Use(Fit());
        ASSERT_EQ(control.Load(path), 1);
        control.Draw();
        const DobImage upright = Dob("turned.dob");
        ASSERT_EQ(upright.width, 20);
        ASSERT_EQ(upright.height, 40);
        EXPECT_GE(upright.levels[5 * 20 + 10], 14);  // top: black
        EXPECT_LE(upright.levels[35 * 20 + 10], 1);  // bottom: white
    }
}

// A photo of more pixels than are ever decoded without --fit, its left
// fifth black, the rest white: decoded scaled and turned upright by its
// orientation, it comes out at the fitted size of the upright picture.
TEST_F(PictureOrientationTest, FitDecodesAPhotoOfAnySizeScaledAndUpright) {
    constexpr int kWidth = 5000, kHeight = 3400;  // 17 million pixels
    static_assert(std::int64_t{kWidth} * kHeight > kMaxPicturePixels);
    const Bytes jpeg =
        SavedBySystem(kWidth, kHeight, SavedType::Jpeg, [](int x, int) { return x < 1000 ? 0u : 0xFFFFFFu; });
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        int orientation;  // 0: no EXIF block
        bool bigEndian;
        int width, height;
        int blackX, blackY;  // a pixel of the black fifth, upright
        int whiteX, whiteY;
    };
    const Case cases[] = {
        {0, false, 255, 173, 10, 86, 200, 86},  // as stored
        {6, false, 173, 255, 86, 10, 86, 200},  // a quarter clockwise: the left goes to the top
        {8, true, 173, 255, 86, 245, 86, 50},   // a quarter the other way: to the bottom
        {3, false, 255, 173, 245, 86, 50, 86},  // half a turn: to the right
    };
    Use(Fit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string path =
            Source("big.jpg", c.orientation ? WithExifOrientation(jpeg, c.orientation, c.bigEndian) : jpeg);
        ASSERT_EQ(control.Load(path), 1);
        EXPECT_EQ(control.PictureWidth(), c.width);
        EXPECT_EQ(control.PictureHeight(), c.height);
        EXPECT_EQ(control.Draw(), 1);
        const DobImage dob = Dob("big.dob");
        ASSERT_EQ(dob.width, c.width);
        ASSERT_EQ(dob.height, c.height);
        EXPECT_EQ(dob.levels[c.blackY * c.width + c.blackX], 15);
        EXPECT_EQ(dob.levels[c.whiteY * c.width + c.whiteX], 0);
    }
    EXPECT_TRUE(reporter.Problems().empty());
}

}  // namespace
}  // namespace panelcast
