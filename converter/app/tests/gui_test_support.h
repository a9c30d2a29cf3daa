#pragma once
// Helpers of the dialog tests: waiting while the GUI runs.
#include <wx/app.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace testing_support {

// Lets the GUI handle its events until done() holds or the time is up.
inline bool RunUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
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

}  // namespace testing_support
