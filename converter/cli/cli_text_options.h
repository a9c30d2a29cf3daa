#pragma once
// convert's text options: --wrap=cells|words.
#include <string>

#include "converter/cli/cli_picture_options.h"
#include "converter/output/text_options.h"

namespace panelcast {

OptionMatch ParseTextOption(const std::string& arg, TextOptions& options, std::string& error);

}  // namespace panelcast
