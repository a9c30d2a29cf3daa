#pragma once
// panelcast-cli: the converter without a window, for scripts and tests.
#include <functional>
#include <iosfwd>

namespace panelcast {

class OutputFolderWriter;

// What a test may hand in to watch a run from inside.
struct CliHooks {
    // Called with the writer of the output folder once convert holds it,
    // before the first item (to be told of every file written, say).
    std::function<void(OutputFolderWriter& folder)> beforeRun;
};

// Runs the command line; returns the exit status (0 every input converted,
// 1 some input failed, 2 usage error; 130 or 143 when convert was stopped by
// SIGINT or SIGTERM, after it put back what it had cut short).
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const CliHooks& hooks = {});

}  // namespace panelcast
