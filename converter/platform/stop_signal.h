#pragma once
// A request to end the program from outside (Ctrl-C, a "kill"), turned into
// a flag that the work looks at between files, so that a run ends at a
// point where it can put back what it had not finished.
#include <atomic>

namespace panelcast::platform {

// The numbers the flag is set to, as POSIX numbers the signals everywhere.
inline constexpr int kInterruptSignal = 2;   // SIGINT: Ctrl-C
inline constexpr int kTerminateSignal = 15;  // SIGTERM: "kill", a service manager's stop

// From now on SIGINT and SIGTERM (on Windows: Ctrl-C and Ctrl-Break at the
// console) set stop to the signal's number instead of ending the process;
// stop must live as long as the process. A second request ends the process
// at once, as the system would have the first time.
void CatchStopSignals(std::atomic<int>& stop);

// "SIGINT", "SIGTERM": the name of a signal CatchStopSignals catches.
const char* StopSignalName(int signal);

}  // namespace panelcast::platform
