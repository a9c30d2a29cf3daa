#include <gtest/gtest.h>

#include <gif_lib.h>

#include <string>
#include <vector>

#include "converter/show/show_files.h"
#include "tests/support/package_builder.h"
#include "tests/support/test_support.h"

namespace {

using panelcast::ReadShow;
using panelcast::Show;
using testing_support::PackageBuilder;
using testing_support::TempDir;

// A GIF delay holds at most 655.35 s: a longer entry is its frame again.
TEST(ShowGifTest, ADisplayTimeBeyondOneGifDelayRepeatsTheFrame) {
    TempDir dir;
    const std::string adv = dir / "adv";
    PackageBuilder(adv)
        .Dob("long.dob", 3, 2)
        .Dob("short.dob", 3, 2)
        .Index("long.dob,700000\n\nshort.dob,500\n\n");
    Show show;
    ASSERT_TRUE(ReadShow(adv, show, nullptr));
    std::string error;
    ASSERT_TRUE(panelcast::WriteShowGif(show, {}, dir / "show.gif", nullptr, &error)) << error;

    int code = 0;
    GifFileType* gif = DGifOpenFileName((dir / "show.gif").c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    std::vector<int> delays;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        delays.push_back(control.DelayTime);
    }
    DGifCloseFile(gif, &code);
    EXPECT_EQ(delays, (std::vector<int>{65535, 4465, 50}));
}

}  // namespace
