#pragma once
// panelcast-cli check.
#include <iosfwd>
#include <string>
#include <vector>

namespace panelcast {

// check [DIR]: 0 for a sound package (warnings allowed), 1 otherwise, 2 for a
// usage error. The findings go to out.
int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace panelcast
