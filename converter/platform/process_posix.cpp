#include "converter/platform/process.h"

#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "converter/platform/file.h"

extern char** environ;

namespace panelcast::platform {

bool StartShellScript(const std::string& folder, const std::string& script) {
    // The shell would start happily and only then fail to find the script,
    // long after we stopped looking; so the script is checked first.
    if (!IsReadableFile(script)) return false;

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    pid_t child = 0;
    int result = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The script gets standard input and output, none of our other files.
    if (result == 0) result = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (result == 0) {
        std::string shell = "sh";
        std::string path = script;
        char* argv[] = {shell.data(), path.data(), nullptr};
        result = posix_spawn(&child, "/bin/sh", &actions, nullptr, argv, environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return false;

    // Nobody waits for the script; this thread only keeps it from lingering
    // as a zombie once it ends.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

unsigned UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware ? hardware : 1;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void KeepFreedMemory(std::size_t largestFromHeap, std::size_t keptFree) {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largestFromHeap));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptFree));
}

}  // namespace panelcast::platform
