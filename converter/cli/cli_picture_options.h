#pragma once
// convert's picture options: --fit[=WxH], --gray=mean|luma,
// --dither=none|ordered|diffusion, --invert, --photo,
// --frame-times=last|own, --frame-step=MS. Each takes effect in
// the order given, so "--photo --dither=ordered" is a photo dithered in the
// ordered way.
#include <vector>

#include "converter/cli/cli_args.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// The picture options of convert, each writing into options, which must
// outlive the parsing.
std::vector<OptionSyntax> PictureOptionSyntax(PictureOptions& options);

}  // namespace panelcast
