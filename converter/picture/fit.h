#pragma once
// Fitting a picture to the panel: scaled down with GdkPixbuf's best filter,
// its aspect ratio kept, never scaled up.
#include "converter/picture/memory_picture.h"

namespace panelcast {

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The size of a width x height picture fitted into box: the same when it
// fits already, else scaled by one factor so that it just fits (each side at
// least 1 pixel).
PictureSize FittedSize(PictureSize picture, PictureSize box);

// bitmap fitted into box, into fitted. False when it could not be scaled
// (not enough memory); bitmap is copied as it is when it fits already.
bool FitBitmap(const Bitmap& bitmap, PictureSize box, Bitmap& fitted);

}  // namespace panelcast
