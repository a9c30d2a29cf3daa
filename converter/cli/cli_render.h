#pragma once
// panelcast-cli render, and the PNG it writes.
#include <iosfwd>
#include <string>
#include <vector>

#include "converter/cli/cli_args.h"

namespace panelcast {

// render FILE.dob -o FILE.png [--scale N], render FILE.txt -o FILE.png
// [--cell N]: 0 when the PNG was written, 1 when the image, the page or the
// PNG failed, 2 for a usage error.
int RunRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The options render and preview share, writing into output, scale and
// cell, which must outlive the parsing: "-o FILE" (or "--output FILE"),
// "--scale N" and "--cell N". command names the command in their errors.
std::vector<OptionSyntax> DrawingOptionSyntax(const std::string& command, std::string& output, int& scale,
                                              int& cell);

}  // namespace panelcast
