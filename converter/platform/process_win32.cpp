#include <io.h>
#include "converter/platform/win32_util.h"  // first: it includes windows.h and tames its macros

#include <string>
#include <thread>

#include "converter/platform/file.h"
#include "converter/platform/process.h"

namespace panelcast::platform {

bool StartShellScript(const std::string& folder, const std::string& script) {
    if (!IsReadableFile(script)) return false;
    // cmd runs the batch file; /c ends it with the script. The quotes around
    // the whole command keep cmd from taking any quote of the path apart.
    std::wstring command = L"cmd.exe /d /c \"\"" + Widen(script) + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    const std::wstring where = Widen(folder);
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, where.c_str(),
                          &startup, &started))
        return false;
    // Nobody waits for the script; Windows keeps nothing of it once the
    // handles are closed.
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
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

bool StandardErrorIsTerminal() { return ::_isatty(2) != 0; }

// The Windows heap keeps freed memory of its own accord.
void KeepFreedMemory(std::size_t, std::size_t) {}

}  // namespace panelcast::platform
