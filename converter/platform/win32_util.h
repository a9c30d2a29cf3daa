#pragma once
// For the Win32 files of this folder only: wide paths, the system's errors as
// the layer's failures, and what a handle says about its file.
#include <windows.h>
#undef CreateFile  // Folder::CreateFile is ours

#include <optional>
#include <string>
#include <string_view>

#include "converter/platform/fault.h"
#include "converter/platform/file.h"

namespace panelcast::platform {

// Paths and names are UTF-8 everywhere else; the system takes UTF-16.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

SystemError ErrorFromWin32(DWORD code);
inline SystemError LastError() { return ErrorFromWin32(::GetLastError()); }
// A status of the native calls (NtCreateFile) as the layer's failure.
SystemError ErrorFromStatus(long status);

std::optional<FileInfo> InfoOfHandle(HANDLE handle, SystemError& error);

inline HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
inline std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

}  // namespace panelcast::platform
