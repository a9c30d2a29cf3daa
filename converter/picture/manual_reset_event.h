#pragma once
// An event that stays signalled once set, until it is reset; a wait on it
// ends at once while it is signalled.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace panelcast {

class ManualResetEvent {
public:
    void Set() {
        {
            std::lock_guard lock(mutex);
            signalled = true;
        }
        changed.notify_all();
    }

    void Reset() {
        std::lock_guard lock(mutex);
        signalled = false;
    }

    // True when the event was signalled before the time was up.
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [this] { return signalled; });
    }

private:
    std::mutex mutex;  // guards signalled
    std::condition_variable changed;
    bool signalled = false;
};

}  // namespace panelcast
