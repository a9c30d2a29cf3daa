#pragma once
// The process and the machine it runs on.
#include <cstddef>
#include <string>

namespace panelcast::platform {

// Starts the shell on script in folder, with standard input, output and
// error and none of the other open files. Nobody waits for it: a thread of
// its own reaps it when it ends. False when script is no regular file that
// can be read, or the shell cannot be started.
bool StartShellScript(const std::string& folder, const std::string& script);

// The processors this process may run on (at least 1).
unsigned UsableProcessors();

// Whether standard error is a terminal.
bool StandardErrorIsTerminal();

// Tunes the C library's allocator: blocks up to largestFromHeap bytes come
// from the heap rather than pages mapped for them alone, and up to keptFree
// bytes of freed heap stay with the process instead of going back at once.
void KeepFreedMemory(std::size_t largestFromHeap, std::size_t keptFree);

}  // namespace panelcast::platform
