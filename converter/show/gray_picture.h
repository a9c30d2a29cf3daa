#pragma once
// A picture in the panel's 16 levels (0 white ... 15 black), the form every
// item of a show is drawn in before it goes into a GIF or a contact sheet.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/output/dob_file.h"

namespace panelcast {

struct GrayPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> levels;  // width * height levels 0..15, top row first

    GrayPicture() = default;
    GrayPicture(int width, int height);  // all white
};

// The gray a level is shown in: 255 for level 0 down to 0 for level 15.
inline std::uint8_t GrayOfLevel(std::uint8_t level) { return static_cast<std::uint8_t>(255 - 17 * level); }

// Each pixel of the image as a scale x scale square.
GrayPicture ScaleDob(const DobImage& image, int scale);

// Copies picture into the middle of canvas (left and up by half a pixel
// when the difference is odd); what does not fit is cut off.
void PasteCentred(GrayPicture& canvas, const GrayPicture& picture);

}  // namespace panelcast
