#pragma once
// Helpers for the fuzz targets: a scratch folder for the whole run, on
// memory when the machine has one, and a failure that stops the fuzzer.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzzing {

// The folder named by PANELCAST_FUZZ_SCRATCH: whoever runs the target makes
// it and removes it (scripts/fuzz, CTest's replay in the build tree), since
// libFuzzer ends its runs without the handlers of atexit. Without the
// variable a run by hand gets a folder of its own, removed at a normal exit.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        if (const char* given = std::getenv("PANELCAST_FUZZ_SCRATCH"); given && *given) {
            std::error_code ec;
            std::filesystem::create_directories(given, ec);
            if (!std::filesystem::is_directory(given)) std::abort();
            return std::filesystem::path(given);
        }
        const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/panelcast-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::path path = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return path;
    }();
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
