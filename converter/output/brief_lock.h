#pragma once
// A mutex for sections of a few map lookups that many workers enter for
// every file they write. A worker that finds it held tries again for a
// moment before it sleeps: the holder is nearly always out by then, and
// neither side then pays for the system's sleep and wake-up.

#include <mutex>
#include <thread>

namespace panelcast {

class BriefLock {
public:
    void lock() {
        for (int tries = 0; tries < kTries; ++tries) {
            if (held.try_lock()) return;
            Pause();
        }
        held.lock();
    }
    bool try_lock() { return held.try_lock(); }
    void unlock() { held.unlock(); }

private:
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
    static constexpr int kTries = 100;
    std::mutex held;
};

}  // namespace panelcast
