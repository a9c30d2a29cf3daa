#pragma once
// Small helpers shared by the test suites: a scratch folder that removes
// itself, whole-file reads and writes, a current directory for a scope,
// an environment variable for a scope, running a program, a program left
// running, a small disk of its own.
#include <signal.h>
#include <spawn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "panelcast-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return root; }
    std::string operator/(std::string_view name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Names of the regular files directly in folder, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets an environment variable (or unsets it, for a null value) for the
// life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// Makes folder the current directory until the end of the scope.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& folder)
        : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentDirectory() {
        std::error_code error;
        std::filesystem::current_path(previous, error);
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path previous;
};

struct CommandResult {
    int status;       // the exit status, -1 when the program did not exit
    std::string out;  // what it wrote to standard output
    std::string err;  // what it wrote to standard error
};

// Runs program with args (already quoted for the shell) in dir, as a user
// would from a terminal, with nothing on standard input.
inline CommandResult RunIn(const TempDir& dir, const std::string& program, const std::string& args) {
    const std::string outPath = dir / "stdout.log", errPath = dir / "stderr.log";
    const std::string command = "cd '" + dir.Path().string() + "' && '" + program + "' " + args + " >'" +
                                outPath + "' 2>'" + errPath + "' </dev/null";
    const int raw = std::system(command.c_str());
    CommandResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(outPath), ReadFile(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

// A program started in a folder and left running, killed when the object
// goes unless it ended first.
class ChildProcess {
public:
    // Starts program with args in dir; Started() tells whether it did.
    ChildProcess(const std::filesystem::path& dir, const std::string& program,
                 const std::vector<std::string>& args) {
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        if (::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) child = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        if (child > 0) {
            ::kill(child, SIGKILL);
            WaitForExit(std::chrono::milliseconds(5000));
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return child > 0; }
    // Waits up to limit for the program to end; its exit status (128 and
    // the signal's number when a signal ended it), or -1 when it still runs.
    int WaitForExit(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (child > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    pid_t child = -1;
};

// A small tmpfs mounted on a folder for the life of the object, to test a
// full or a read-only disk for real. Needs root; Mounted() tells whether it
// worked, so a test can skip where it cannot.
class ScratchMount {
public:
    ScratchMount(const std::filesystem::path& where, std::size_t bytes, bool readOnly = false)
        : target(where) {
        std::filesystem::create_directories(target);
        const std::string options = "size=" + std::to_string(bytes);
        mounted = ::geteuid() == 0 &&
                  ::mount("tmpfs", target.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
    }
    ~ScratchMount() {
        if (mounted) ::umount2(target.c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    bool Mounted() const { return mounted; }
    // Turns the mounted disk read-only, with what was written on it kept:
    // nothing on it can then be deleted, not even by root.
    bool MakeReadOnly() {
        return mounted && ::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::filesystem::path target;
    bool mounted = false;
};

}  // namespace testing_support
