#pragma once
// Helpers for the fuzz targets: a scratch folder for the whole run, on
// memory when the machine has one, and a failure that stops the fuzzer.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzzing {

// The scratch folder of this process. PANELCAST_FUZZ_SCRATCH names a folder
// that whoever runs the target makes and removes (scripts/fuzz, CTest's
// replay in the build tree), since libFuzzer ends its runs without the
// handlers of atexit. Every process works in a folder of its own below it,
// named by its process id: libFuzzer's -jobs and -fork start several
// workers with the one environment, and workers sharing a folder would
// empty each other's files and report crashes that are none. Without the
// variable a run by hand gets a folder of its own in /dev/shm or /tmp.
// Either folder is removed at a normal exit.
inline const std::filesystem::path& ScratchDir() {
    // Never destroyed: the atexit handler below is registered while this
    // static is made, so it would run after the static's own destructor.
    static const std::filesystem::path& dir = *new std::filesystem::path([] {
        std::filesystem::path path;
        if (const char* given = std::getenv("PANELCAST_FUZZ_SCRATCH"); given && *given) {
            path = std::filesystem::path(given) / ("worker-" + std::to_string(::getpid()));
            std::error_code ec;
            std::filesystem::remove_all(path, ec);  // left by an earlier process of this id
            std::filesystem::create_directories(path, ec);
            if (!std::filesystem::is_directory(path)) std::abort();
        } else {
            const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
            std::string pattern = std::string(base) + "/panelcast-fuzz-XXXXXX";
            if (!::mkdtemp(pattern.data())) std::abort();
            path = pattern;
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return path;
    }());
    return dir;
}

// Empties folder (creating it when missing).
inline void ResetFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
}

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define FUZZ_CHECK(condition)                          \
    do {                                               \
        if (!(condition)) ::fuzzing::Fail(#condition); \
    } while (0)

}  // namespace fuzzing
