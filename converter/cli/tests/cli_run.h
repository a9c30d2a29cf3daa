#pragma once
// Runs panelcast-cli in a folder as a user would, catching both streams.
#include <string>

#include "tests/support/test_support.h"

namespace cli_run {

using CliRun = testing_support::CommandResult;

inline CliRun RunCli(const testing_support::TempDir& dir, const std::string& args) {
    return testing_support::RunIn(dir, PANELCAST_CLI, args);
}

}  // namespace cli_run
