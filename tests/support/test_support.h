#pragma once
// Small helpers shared by the test suites: a scratch folder that removes
// itself, whole-file reads and writes, a current directory for a scope,
// an environment variable for a scope, running a program, a program left
// running, a small disk of its own.
#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#endif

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

#ifdef _WIN32
#include <windows.h>
#undef CreateFile  // the platform layer's Folder::CreateFile, not the system's macro

#include <random>

// FIFOs, mounts and symbolic links (which Wine only pretends to make) are
// POSIX's: the tests that need them skip on Windows, saying why.
#define PANELCAST_SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << why
// Declared so that the skipped tests still compile.
template <class Path>
int mkfifo(const Path*, int) {
    return -1;
}
template <class Target, class Path>
int symlink(const Target*, const Path*) {
    return -1;
}
#else
#define PANELCAST_SKIP_ON_WINDOWS(why) static_cast<void>(0)
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testing_support {

class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        std::random_device random;
        for (int attempt = 0; attempt < 100 && root.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("panelcast-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) root = candidate;
        }
        if (root.empty()) throw std::runtime_error("no scratch folder could be made");
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "panelcast-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
#endif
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

// A path written with slashes, as the program makes it on this system.
inline std::string Native(std::string path) {
#ifdef _WIN32
    for (char& c : path)
        if (c == '/') c = '\\';
#endif
    return path;
}

// Names of the regular files directly in folder, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// Whether the tests run under Wine, whose emulation of Windows falls short
// here and there (ntdll has wine_get_version there only).
inline bool UnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Sets an environment variable (or unsets it, for a null value).
inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
    ::_putenv_s(name, value ? value : "");  // an empty value removes it
#else
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
#endif
}

// Sets an environment variable (or unsets it, for a null value) for the
// life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        SetEnv(name, value);
    }
    ~ScopedEnv() { SetEnv(name, previous ? previous->c_str() : nullptr); }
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
#ifdef _WIN32
    // The arguments are written for the POSIX shell: its single quotes
    // become double quotes, which cmd and the program's command line take
    // as quoting. cmd's own quoting then takes the outer quotes off the
    // whole line.
    std::string quoted = args;
    std::replace(quoted.begin(), quoted.end(), '\'', '"');
    const std::string command = "\"cd /d \"" + dir.Path().string() + "\" && \"" + program + "\" " + quoted +
                                " >\"" + outPath + "\" 2>\"" + errPath + "\" <NUL\"";
    const int raw = std::system(command.c_str());
    CommandResult result{raw, ReadFile(outPath), ReadFile(errPath)};
#else
    const std::string command = "cd '" + dir.Path().string() + "' && '" + program + "' " + args + " >'" +
                                outPath + "' 2>'" + errPath + "' </dev/null";
    const int raw = std::system(command.c_str());
    CommandResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(outPath), ReadFile(errPath)};
#endif
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

#ifdef _WIN32
// A program started in a folder and left running, ended when the object
// goes unless it ended first.
class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& dir, const std::string& program,
                 const std::vector<std::string>& args) {
        std::wstring command = L"\"" + std::filesystem::path(program).wstring() + L"\"";
        for (const auto& arg : args) command += L" \"" + std::filesystem::path(arg).wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             dir.wstring().c_str(), &startup, &started)) {
            ::CloseHandle(started.hThread);
            child = started.hProcess;
        }
    }
    ~ChildProcess() {
        if (child) {
            ::TerminateProcess(child, 137);
            ::WaitForSingleObject(child, 5000);
            ::CloseHandle(child);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return child != nullptr; }
    DWORD Id() const { return child ? ::GetProcessId(child) : 0; }
    int WaitForExit(std::chrono::milliseconds limit) {
        if (!child || ::WaitForSingleObject(child, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
            return -1;
        DWORD status = 0;
        ::GetExitCodeProcess(child, &status);
        ::CloseHandle(child);
        child = nullptr;
        return static_cast<int>(status);
    }

private:
    HANDLE child = nullptr;
};

// Windows has no tmpfs to mount: the tests that need a full or read-only
// disk of their own skip there.
class ScratchMount {
public:
    ScratchMount(const std::filesystem::path&, std::size_t, bool = false) {}
    bool Mounted() const { return false; }
    bool MakeReadOnly() { return false; }
};

class BindMount {
public:
    BindMount(const std::filesystem::path&, const std::filesystem::path&) {}
    bool Mounted() const { return false; }
};

#else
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

// The folder from bound onto the folder where (made when missing) for the
// life of the object: the same file system seen through a mount of its own.
// Needs root, as ScratchMount does.
class BindMount {
public:
    BindMount(const std::filesystem::path& from, const std::filesystem::path& where) : target(where) {
        std::filesystem::create_directories(target);
        mounted = ::geteuid() == 0 && ::mount(from.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        if (mounted) ::umount2(target.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool Mounted() const { return mounted; }

private:
    std::filesystem::path target;
    bool mounted = false;
};

#endif

}  // namespace testing_support
