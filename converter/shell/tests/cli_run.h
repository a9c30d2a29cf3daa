/*
 * A shell command sends both streams to log files in the test's folder, which are read into the
 * result and then removed.
 */
#pragma once
// Runs panelcast-cli in a folder as a user would, catching both streams.
#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "tests/support/test_support.h"

namespace cli_run {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun RunCli(const testing_support::TempDir& dir, const std::string& args) {
    const std::string outPath = dir / "stdout.log", errPath = dir / "stderr.log";
    // The shell splits args, so callers quote words with spaces themselves.
    const std::string command = "cd '" + dir.Path().string() + "' && '" PANELCAST_CLI "' " + args +
                                " >'" + outPath + "' 2>'" + errPath + "' </dev/null";
    const int raw = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which no exit status can equal.
    CliRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing_support::ReadFile(outPath),
               testing_support::ReadFile(errPath)};
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

}  // namespace cli_run
