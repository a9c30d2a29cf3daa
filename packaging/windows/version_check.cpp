// Reads the version resource of each .exe named and checks it against the
// project's: product name, product and file version, a description. Run
// under Wine by CTest and by scripts/test-windows on the installed programs.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Looks in the 040904B0 string table alone, so strings stored under another table count as absent.
// The reported length includes the terminating null, hence the minus one: "1.2.3" is reported as 6
// and gives 5 characters. An absent string and an empty one both come back empty.
std::wstring Value(std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), key.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

}  // namespace

// version_check VERSION PRODUCT FILE.exe...
int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: version_check VERSION PRODUCT FILE.exe...\n", stderr);
        return 2;
    }
    const std::wstring version = argv[1], product = argv[2];
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        const wchar_t* file = argv[i];
        DWORD ignored = 0;
        // A size of 0 means there is no version resource to read; the test below checks it before
        // the block is used.
        const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
        std::vector<char> block(size);
        if (size == 0 || !GetFileVersionInfoW(file, 0, size, block.data())) {
            std::fwprintf(stderr, L"%ls: no version resource\n", file);
            ++failures;
            continue;
        }
        // Will point into block rather than to a copy, so it is valid only while block lives.
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedLength = 0;
        std::wstring fixedVersion;
        if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength) && fixed)
            fixedVersion = std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." +
                           std::to_wstring(LOWORD(fixed->dwProductVersionMS)) + L"." +
                           std::to_wstring(HIWORD(fixed->dwProductVersionLS));
        // Compared as exact text, so VERSION has to be three plain numbers: "1.02.3" would not
        // match the "1.2.3" built above.
        const struct {
            const wchar_t* what;
            std::wstring found, wanted;
        } checks[] = {
            {L"ProductName", Value(block, L"ProductName"), product},
            {L"ProductVersion", Value(block, L"ProductVersion"), version},
            {L"FileVersion", Value(block, L"FileVersion"), version},
            {L"the fixed product version", fixedVersion, version},
        };
        // Goes on after a mismatch, so one run reports everything that differs in a file.
        for (const auto& check : checks)
            if (check.found != check.wanted) {
                std::fwprintf(stderr, L"%ls: %ls is \"%ls\", not \"%ls\"\n", file, check.what,
                              check.found.c_str(), check.wanted.c_str());
                ++failures;
            }
        // The description differs by program, so it need only be present.
        if (Value(block, L"FileDescription").empty()) {
            std::fwprintf(stderr, L"%ls: the version resource has no FileDescription\n", file);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
