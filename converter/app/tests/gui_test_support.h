#pragma once
// Helpers of the dialog tests: waiting while the GUI runs, besides the
// sample inputs of sample_bytes.h.
#include <wx/app.h>

#include <chrono>
#include <functional>
#include <thread>

#include "converter/app/tests/sample_bytes.h"

namespace shell_testing {

// Lets the GUI handle its events until done() holds or the time is up.
inline bool RunUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Handles what is waiting, for a little while.
inline void RunFor(std::chrono::milliseconds span) {
    RunUntil([] { return false; }, span);
}

}  // namespace shell_testing
