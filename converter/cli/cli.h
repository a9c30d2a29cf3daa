#pragma once
// panelcast-cli: the converter without a window, for scripts and tests.
#include <iosfwd>

namespace panelcast {

// Runs the command line; returns the exit status (0 every input converted,
// 1 some input failed, 2 usage error).
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace panelcast
