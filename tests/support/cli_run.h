#pragma once
// Runs panelcast-cli in a folder as a user would, catching both streams. The
// suite's CMake target names the program in PANELCAST_CLI.
#include <string>

#include "tests/support/test_support.h"

namespace testing_support {

inline CommandResult RunCli(const TempDir& dir, const std::string& args) {
    return RunIn(dir, PANELCAST_CLI, args);
}

// The same, killed after 20 seconds, so that a run that blocks fails the
// test instead of hanging the suite: timeout(1) ends it with status 124.
inline CommandResult RunCliBounded(const TempDir& dir, const std::string& args) {
    return RunIn(dir, "timeout", "-s KILL 20 '" PANELCAST_CLI "' " + args);
}

}  // namespace testing_support
