#include "converter/platform/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "converter/platform/script_error.h"

extern char** environ;

namespace panelcast::platform {

namespace {

// Reads the script's standard error to its end, keeping only its last part,
// then reaps the script.
ScriptEnd AwaitScript(pid_t child, int errorPipe, std::size_t errorLines) {
    std::string tail;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(errorPipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        tail.append(buffer, static_cast<std::size_t>(got));
        if (tail.size() > 2 * kKeptScriptError) tail.erase(0, tail.size() - kKeptScriptError);
    }
    ::close(errorPipe);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ScriptEnd end;
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    else
        end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    end.errorTail = LastLines(tail, errorLines);
    return end;
}

}  // namespace

std::string StartShellScript(const std::string& folder, const std::string& script,
                             std::function<void(const ScriptEnd&)> onEnd, std::size_t errorLines) {
    // The shell would start happily and only then fail to find the script,
    // long after we stopped looking; so the script is checked first.
    struct stat info {};
    if (::stat(script.c_str(), &info) != 0)
        return errno == ENOENT ? std::string("no such file") : std::string(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return "is no regular file";
    if (::access(script.c_str(), R_OK) != 0) return std::string("cannot be read: ") + std::strerror(errno);

    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return std::string("cannot be started: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return "cannot be started";
    }
    pid_t child = 0;
    int result = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The script's standard error comes to us; it gets standard input and
    // output, none of our other files.
    if (result == 0) result = posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    if (result == 0) result = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (result == 0) {
        std::string shell = "sh";
        std::string path = script;
        char* argv[] = {shell.data(), path.data(), nullptr};
        result = posix_spawn(&child, "/bin/sh", &actions, nullptr, argv, environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(errorPipe[1]);
    if (result != 0) {
        ::close(errorPipe[0]);
        return std::string("cannot be started: ") + std::strerror(result);
    }

    // Nobody waits for the script; this thread reads what it says on its
    // standard error, keeps it from lingering as a zombie and tells how it
    // ended.
    std::thread([child, pipe = errorPipe[0], errorLines, onEnd = std::move(onEnd)] {
        const ScriptEnd end = AwaitScript(child, pipe, errorLines);
        if (onEnd) onEnd(end);
    }).detach();
    return {};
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

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void WriteStandardStreamsAsBytes() {}

void ShowUtf8OnConsoles(std::ostream&, std::ostream&) {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void KeepFreedMemory(std::size_t largestFromHeap, std::size_t keptFree) {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largestFromHeap));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptFree));
}

}  // namespace panelcast::platform
