// Prints what each shortcut (.lnk) named starts, one line each:
//   TARGET|ARGUMENTS|WORKING FOLDER
// for scripts/test-windows to compare with what the installer should have
// made. Wine reads the shortcuts through the same IShellLink as Windows.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

// The text's length is passed explicitly, so the first call returns the UTF-8 byte count without a
// terminator and the second fills exactly that many bytes. Empty text gives a count of 0 and
// prints nothing.
void Print(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                        nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

}  // namespace

// Exits with 2 for missing arguments, 1 when COM does not start or a shortcut cannot be read, else
// 0. An unreadable shortcut gets a message on stderr and no line on stdout, and the rest are still
// read.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: shortcut_check FILE.lnk...\n", stderr);
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        IShellLinkW* link = nullptr;
        IPersistFile* file = nullptr;
        wchar_t target[MAX_PATH * 4] = {}, arguments[MAX_PATH * 4] = {}, folder[MAX_PATH * 4] = {};
        // The order matters: each && stops the chain at the first failure, so link and file are
        // used only once they have been set. SLGP_RAWPATH gives the path as stored, with
        // environment variables unexpanded.
        const bool read =
            SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&link))) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
            SUCCEEDED(file->Load(argv[i], STGM_READ)) &&
            SUCCEEDED(link->GetPath(target, MAX_PATH * 4, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetArguments(arguments, MAX_PATH * 4)) &&
            SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH * 4));
        // Also reached when the chain stopped early, where a pointer not yet obtained is still
        // null.
        if (file) file->Release();
        if (link) link->Release();
        if (!read) {
            std::fwprintf(stderr, L"%ls: cannot read the shortcut\n", argv[i]);
            ++failures;
            continue;
        }
        Print(std::wstring(target) + L"|" + arguments + L"|" + folder + L"\n");
    }
    // Must follow the last Release, since the COM objects may not outlive the apartment.
    CoUninitialize();
    return failures == 0 ? 0 : 1;
}
