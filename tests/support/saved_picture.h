#pragma once
// Pictures saved by the system's own encoder (GdkPixbuf on Linux, the
// Windows Imaging Component on Windows) from a colour for each pixel, for
// tests that need a JPEG or PNG file the project does not write itself.
#include <cstdint>
#include <functional>

#include "tests/support/picture_bytes.h"

namespace testing_support {

enum class SavedType { Jpeg, Png };

// colour(x, y) gives 0xRRGGBB; the bytes are empty when the system cannot
// save the picture.
Bytes SavedBySystem(int width, int height, SavedType type,
                    const std::function<std::uint32_t(int, int)>& colour);

}  // namespace testing_support
