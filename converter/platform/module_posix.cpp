/*
 * Finds the running program's folder and looks up functions in shared modules with dlopen and
 * dlsym; no module is closed here, so a function found stays usable.
 */
#include "converter/platform/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace panelcast::platform {

std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path off silently, so a length of all 4096 bytes may mean a truncated
    // one and counts as unknown.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    std::string program(path.data(), static_cast<std::size_t>(length));
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

void* ModuleEntry(const std::string& path, const char* entry, std::string& reason) {
    // RTLD_NOW makes a module with unresolved functions fail here, with a reason, rather than at a
    // later call.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = ::dlerror();
        reason = error != nullptr ? error : path + ": cannot be opened";
        return nullptr;
    }
    ::dlerror();
    void* found = ::dlsym(module, entry);
    if (found == nullptr) {
        const char* error = ::dlerror();
        reason = error != nullptr ? error : path + " has no " + entry;
        return nullptr;
    }
    return found;
}

}  // namespace panelcast::platform
