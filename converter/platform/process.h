#pragma once
// The process and the machine it runs on.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace panelcast::platform {

// How a shell script ended: its exit status, or the signal that ended it,
// and the last lines of what it wrote to its standard error.
struct ScriptEnd {
    int exitStatus = 0;
    int signal = 0;  // non-zero when a signal ended it
    std::string errorTail;
    bool Succeeded() const { return signal == 0 && exitStatus == 0; }
};

// Starts the shell on script in folder, with standard input and output and
// none of the other open files; its standard error comes to us. Nobody
// waits for it: a thread of its own reads its standard error, reaps it when
// it ends and then calls onEnd (when given) with how, keeping the last
// errorLines lines. Empty when it started, else why not: "no such file",
// "is no regular file", "cannot be read: ...", "cannot be started: ...".
std::string StartShellScript(const std::string& folder, const std::string& script,
                             std::function<void(const ScriptEnd&)> onEnd = {}, std::size_t errorLines = 5);

// The processors this process may use (at least 1): those its affinity
// allows, and on Linux no more than the CPU quota of its control group (or
// of one above it) gives, as a container's limit does.
unsigned UsableProcessors();

#ifndef _WIN32
// The processors a control group's CPU quota gives (Linux): its text as cgroup v2's
// cpu.max holds it ("QUOTA PERIOD" in microseconds, "max" for none; cgroup
// v1's cpu.cfs_quota_us and cpu.cfs_period_us joined by a space read the
// same, with -1 for none), the quota over the period rounded up. 0 for no
// limit, or for text that is none of these.
unsigned ProcessorsOfCpuQuota(std::string_view quota);
#endif

// The program's arguments after its name, in UTF-8. POSIX passes them as
// they are; Windows passes main() the ANSI code page's form, which loses
// every character outside it, so there they are read again from the wide
// command line (argc and argv then serve only where that cannot be read).
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

// Standard output and error take the bytes written to them as they are: a
// line ends in "\n" on Windows too, not "\r\n", so that what a script reads
// is the same on every system. Nothing to do on POSIX.
void WriteStandardStreamsAsBytes();

// Where standard output or error is a console (Windows), what out or err is
// given (UTF-8) goes to it as UTF-16, so that a name in any alphabet shows
// as it is, whatever the console's code page, which stays as it was.
// Nothing to do on POSIX, whose terminals take the bytes.
void ShowUtf8OnConsoles(std::ostream& out, std::ostream& err);

// A write to a pipe whose reader is gone fails (EPIPE) instead of ending
// the process: "convert ... 2>&1 | head" then loses the messages head does
// not read, not the rest of the run. Nothing to do on Windows, which has no
// such signal. For a process that starts no programs: they would inherit
// it.
void KeepRunningOnBrokenPipes();

// Whether standard error is a terminal.
bool StandardErrorIsTerminal();

// Tunes the C library's allocator: blocks up to largestFromHeap bytes come
// from the heap rather than pages mapped for them alone, and up to keptFree
// bytes of freed heap stay with the process instead of going back at once.
void KeepFreedMemory(std::size_t largestFromHeap, std::size_t keptFree);

}  // namespace panelcast::platform
