#include <windows.h>

#include "converter/platform/stop_signal.h"

namespace panelcast::platform {
namespace {

std::atomic<int>* caught = nullptr;

// Windows calls this on a thread of its own. Ctrl-C and Ctrl-Break are taken
// once; closing the console, logging off and shutting down are left to the
// system, which ends the process soon after whatever the handler does: the
// next run puts back what that run had not finished.
BOOL WINAPI Note(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (!caught || caught->load() != 0) return FALSE;
    caught->store(kInterruptSignal);
    return TRUE;
}

}  // namespace

void CatchStopSignals(std::atomic<int>& stop) {
    caught = &stop;
    ::SetConsoleCtrlHandler(Note, TRUE);
}

const char* StopSignalName(int signal) {
    return signal == kTerminateSignal ? "SIGTERM" : signal == kInterruptSignal ? "Ctrl-C" : "a signal";
}

}  // namespace panelcast::platform
