#include <signal.h>

#include "converter/platform/stop_signal.h"

namespace panelcast::platform {
namespace {

std::atomic<int>* caught = nullptr;

// Only what is safe in a signal handler: a lock-free store.
void Note(int signal) {
    if (caught) caught->store(signal);
}

}  // namespace

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(SIGINT == kInterruptSignal && SIGTERM == kTerminateSignal);

void CatchStopSignals(std::atomic<int>& stop) {
    caught = &stop;
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // Calls under way go on; the second signal finds the default again.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

const char* StopSignalName(int signal) {
    return signal == kTerminateSignal ? "SIGTERM" : signal == kInterruptSignal ? "SIGINT" : "a signal";
}

}  // namespace panelcast::platform
