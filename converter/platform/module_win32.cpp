#include "converter/platform/module.h"

#include "converter/platform/win32_util.h"

namespace panelcast::platform {

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : Narrow(std::wstring_view(path).substr(0, slash));
}

void* ModuleEntry(const std::string& path, const char* entry, std::string& reason) {
    // A bare name is one of the system's own libraries, taken from its
    // folder only: never one that lies in the current folder or on PATH.
    const bool bare = path.find_first_of("\\/:") == std::string::npos;
    HMODULE module = ::LoadLibraryExW(Widen(path).c_str(), nullptr, bare ? LOAD_LIBRARY_SEARCH_SYSTEM32 : 0);
    if (module == nullptr) {
        reason = path + ": " + Describe(LastError());
        return nullptr;
    }
    void* found = reinterpret_cast<void*>(::GetProcAddress(module, entry));
    if (found == nullptr) {
        reason = path + " has no " + entry + ": " + Describe(LastError());
        return nullptr;
    }
    return found;
}

}  // namespace panelcast::platform
