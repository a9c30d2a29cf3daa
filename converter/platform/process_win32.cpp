#include <fcntl.h>
#include <io.h>
#include "converter/platform/win32_util.h"  // first: it includes windows.h and tames its macros

#include <shellapi.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "converter/platform/file.h"
#include "converter/platform/process.h"
#include "converter/platform/script_error.h"
#include "converter/platform/utf8_tail.h"

namespace panelcast::platform {

std::string StartShellScript(const std::string& folder, const std::string& script,
                             std::function<void(const ScriptEnd&)> onEnd, std::size_t errorLines) {
    const std::wstring path = Widen(script);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? std::string("no such file")
                                                                            : Describe(ErrorFromWin32(code));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is no regular file";
    if (!IsReadableFile(script)) return "cannot be read: " + Describe(LastError());

    // The script's standard error comes to us through a pipe whose writing
    // end alone is handed down; input and output are ours.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE errorRead = nullptr, errorWrite = nullptr;
    if (!::CreatePipe(&errorRead, &errorWrite, &inherited, 0))
        return "cannot be started: " + Describe(LastError());
    ::SetHandleInformation(errorRead, HANDLE_FLAG_INHERIT, 0);
    // cmd runs the batch file; the quotes around the whole command keep it
    // from taking the path's own quotes apart.
    std::wstring command = L"cmd.exe /d /c \"\"" + path + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = errorWrite;
    PROCESS_INFORMATION started{};
    const std::wstring where = Widen(folder);
    const BOOL ran = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      where.c_str(), &startup, &started);
    const SystemError why = LastError();
    ::CloseHandle(errorWrite);
    if (!ran) {
        ::CloseHandle(errorRead);
        return "cannot be started: " + Describe(why);
    }
    ::CloseHandle(started.hThread);
    // Nobody waits for the script: this thread reads what it says on its
    // standard error and tells onEnd how it ended.
    std::thread([process = started.hProcess, errorRead, onEnd = std::move(onEnd), errorLines] {
        std::string tail;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(errorRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            tail.append(buffer, got);
            if (tail.size() > 2 * kKeptScriptError) tail.erase(0, tail.size() - kKeptScriptError);
        }
        ::CloseHandle(errorRead);
        ::WaitForSingleObject(process, INFINITE);
        DWORD status = 0;
        ::GetExitCodeProcess(process, &status);
        ::CloseHandle(process);
        ScriptEnd end;
        end.exitStatus = static_cast<int>(status);
        // Windows programs end their lines in CR LF; the messages that show
        // the lines join them with line feeds alone.
        std::string lines;
        for (std::size_t i = 0; i < tail.size(); ++i)
            if (!(tail[i] == '\r' && i + 1 < tail.size() && tail[i + 1] == '\n')) lines += tail[i];
        end.errorTail = LastLines(lines, errorLines);
        if (onEnd) onEnd(end);
    }).detach();
    return {};
}

unsigned UsableProcessors() {
    DWORD_PTR mine = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &mine, &system) && mine != 0) {
        unsigned count = 0;
        for (; mine; mine &= mine - 1) ++count;
        return count;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware ? hardware : 1;
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> args;
    for (int k = 1; k < count; ++k) args.push_back(Narrow(wide[k]));
    ::LocalFree(wide);
    return args;
}

void WriteStandardStreamsAsBytes() {
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
}

namespace {

// Hands what it is given to a console as UTF-16, each piece at once; a
// character cut short at a piece's end waits for the rest.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console(console) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        xsputn(&byte, 1);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending.append(text, static_cast<std::size_t>(count));
        const std::size_t whole = WholeUtf8Length(pending);
        const std::wstring wide = Widen(std::string_view(pending).substr(0, whole));
        pending.erase(0, whole);
        DWORD written = 0;
        for (std::size_t at = 0; at < wide.size(); at += written)
            if (!::WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(wide.size() - at), &written,
                                 nullptr) ||
                written == 0)
                return -1;
        return count;
    }

private:
    HANDLE console;
    std::string pending;
};

void ShowOnConsole(DWORD which, std::ostream& stream) {
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !::GetConsoleMode(handle, &mode)) return;
    // The streams outlive main's return: so does their buffer.
    static std::vector<std::unique_ptr<ConsoleBuffer>> buffers;
    buffers.push_back(std::make_unique<ConsoleBuffer>(handle));
    stream.flush();
    stream.rdbuf(buffers.back().get());
}

}  // namespace

void ShowUtf8OnConsoles(std::ostream& out, std::ostream& err) {
    ShowOnConsole(STD_OUTPUT_HANDLE, out);
    ShowOnConsole(STD_ERROR_HANDLE, err);
}

void KeepRunningOnBrokenPipes() {}

bool StandardErrorIsTerminal() { return ::_isatty(2) != 0; }

// The Windows heap keeps freed memory of its own accord.
void KeepFreedMemory(std::size_t, std::size_t) {}

}  // namespace panelcast::platform
