/*
 * Hands the picture on to the GdkPixbuf helper, with the type turned into that library's name for
 * the format.
 */
#include "tests/support/gdk_saved_picture.h"
#include "tests/support/saved_picture.h"

namespace testing_support {

Bytes SavedBySystem(int width, int height, SavedType type,
                    const std::function<std::uint32_t(int, int)>& colour) {
    return SavedByGdkPixbuf(width, height, type == SavedType::Jpeg ? "jpeg" : "png", colour);
}

}  // namespace testing_support
