#pragma once
// convert's picture options: --fit[=WxH], --gray=mean|luma,
// --dither=none|ordered|diffusion, --invert, --photo. Each takes effect in
// the order given, so "--photo --dither=ordered" is a photo dithered in the
// ordered way.
#include <string>

#include "converter/picture/picture_options.h"

namespace panelcast {

enum class OptionMatch {
    NotOurs,  // arg is none of the picture options
    Taken,    // arg was one, and options holds it now
    Bad,      // arg was one with a value it does not take; error says why
};

OptionMatch ParsePictureOption(const std::string& arg, PictureOptions& options, std::string& error);

}  // namespace panelcast
