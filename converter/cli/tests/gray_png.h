#pragma once
// Reading back a PNG that render or preview wrote: every pixel of it must be
// a gray, and each is kept as that one value. Read with the system's own
// decoder (converter/show/tests/read_back.h), so on Windows too.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "converter/show/tests/read_back.h"

namespace testing_support {

struct GrayPng {
    int width = 0, height = 0;
    std::vector<int> pixels;  // top row first
    bool hasAlpha = false;
    int At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline GrayPng ReadGrayPng(const std::string& path) {
    ReadPicture picture;
    std::string why;
    if (!ReadPng(path, picture, &why)) {
        ADD_FAILURE() << path << ": " << why;
        return {};
    }
    for (std::size_t i = 0; i < picture.grays.size(); ++i)
        EXPECT_GE(picture.grays[i], 0) << path << " pixel " << i % picture.width << "," << i / picture.width;
    return {picture.width, picture.height, picture.grays, picture.hasAlpha};
}

}  // namespace testing_support
