#pragma once
// panelcast-cli preview.
#include <iosfwd>
#include <string>
#include <vector>

namespace panelcast {

// preview [DIR] -o OUT [--scale N] [--cell N]: OUT.gif the whole show,
// OUT.png a contact sheet. 0 when written, 1 when the package has errors or
// drawing failed, 2 for a usage error.
int RunPreviewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace panelcast
