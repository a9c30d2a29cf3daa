#include "converter/platform/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <charconv>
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

unsigned ProcessorsOfCpuQuota(std::string_view quota) {
    // Two whole numbers and nothing else; "max" (or -1) is no limit.
    long long values[2] = {0, 0};
    std::size_t at = 0;
    for (long long& value : values) {
        while (at < quota.size() && (quota[at] == ' ' || quota[at] == '\t')) ++at;
        const auto [end, fault] = std::from_chars(quota.data() + at, quota.data() + quota.size(), value);
        if (fault != std::errc()) return 0;
        at = static_cast<std::size_t>(end - quota.data());
    }
    if (quota.substr(at).find_first_not_of(" \t\n") != std::string_view::npos) return 0;
    const long long limit = values[0], period = values[1];
    if (limit <= 0 || period <= 0) return 0;
    const long long count = limit / period + (limit % period != 0);
    return static_cast<unsigned>(std::min<long long>(count, 1 << 16));
}

namespace {

// The text of a small file of the kernel's (under /proc or /sys), or empty.
std::string ReadKernelFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    while (text.size() < (std::size_t{1} << 16)) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// The fewest processors that the CPU quotas of this process's control
// groups give, at their own level or any above; 0 when none is set. A
// container sees its own group as the root of /sys/fs/cgroup, so the walk
// up from the group's path finds its limit too.
unsigned ControlGroupProcessors() {
    unsigned fewest = 0;
    const auto take = [&](unsigned count) {
        if (count != 0 && (fewest == 0 || count < fewest)) fewest = count;
    };
    const auto upward = [](std::string path, const auto& visit) {
        for (;;) {
            visit(path == "/" ? std::string() : path);
            if (path.empty() || path == "/") return;
            const auto slash = path.rfind('/');
            path.erase(slash == 0 ? 1 : slash);
        }
    };
    const std::string groups = ReadKernelFile("/proc/self/cgroup");
    std::size_t start = 0;
    while (start < groups.size()) {
        std::size_t end = groups.find('\n', start);
        if (end == std::string::npos) end = groups.size();
        // "ID:CONTROLLERS:PATH"; cgroup v2 is "0::PATH".
        const std::string line = groups.substr(start, end - start);
        start = end + 1;
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos || second + 1 >= line.size() || line[second + 1] != '/') continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            upward(path, [&](const std::string& at) {
                take(ProcessorsOfCpuQuota(ReadKernelFile("/sys/fs/cgroup" + at + "/cpu.max")));
            });
            continue;
        }
        if (("," + controllers + ",").find(",cpu,") == std::string::npos) continue;
        for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
            upward(path, [&](const std::string& at) {
                const std::string folder = mount + at;
                std::string quota = ReadKernelFile(folder + "/cpu.cfs_quota_us");
                if (quota.empty()) return;
                while (!quota.empty() && quota.back() == '\n') quota.pop_back();
                take(ProcessorsOfCpuQuota(quota + " " + ReadKernelFile(folder + "/cpu.cfs_period_us")));
            });
        }
    }
    return fewest;
}

}  // namespace

unsigned UsableProcessors() {
    // Read once a process: a quota seldom changes while a run lasts, and
    // every JPEG decode asks.
    static const unsigned quota = ControlGroupProcessors();
    unsigned count = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) count = static_cast<unsigned>(std::max(CPU_COUNT(&set), 0));
    if (count == 0) count = std::thread::hardware_concurrency();
    if (quota != 0 && (count == 0 || quota < count)) count = quota;
    return count ? count : 1;
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void WriteStandardStreamsAsBytes() {}

void ShowUtf8OnConsoles(std::ostream&, std::ostream&) {}

void KeepRunningOnBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void KeepFreedMemory(std::size_t largestFromHeap, std::size_t keptFree) {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largestFromHeap));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptFree));
}

}  // namespace panelcast::platform
