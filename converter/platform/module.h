#pragma once
// Shared modules opened while the program runs, for parts whose libraries
// are large and seldom needed: they are loaded the first time they are used,
// not before main.
#include <string>

namespace panelcast::platform {

// The folder of the running program's own file ("" when it cannot be told).
std::string ProgramFolder();

// Opens the module at path (once; it stays loaded until the process ends)
// and finds the function named entry in it. Null, with the reason (the
// system's words: a missing file, a missing library of its own), when either
// cannot be done. On Windows a path without a folder names one of the
// system's own libraries ("mfplat.dll"), looked for in its folder only.
void* ModuleEntry(const std::string& path, const char* entry, std::string& reason);

}  // namespace panelcast::platform
