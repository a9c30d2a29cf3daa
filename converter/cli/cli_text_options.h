#pragma once
// convert's text options: --wrap=cells|words.
#include <vector>

#include "converter/cli/cli_args.h"
#include "converter/output/text_options.h"

namespace panelcast {

// The text options of convert, each writing into options, which must
// outlive the parsing.
std::vector<OptionSyntax> TextOptionSyntax(TextOptions& options);

}  // namespace panelcast
