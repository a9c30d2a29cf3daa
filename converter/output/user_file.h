#pragma once
// Files the user names on the command line for output (a rendered PNG, a
// preview GIF or contact sheet). Unlike the package, such a file may sit
// anywhere, so it is opened by path, but never through a symbolic link (a
// link planted there must not lead the output elsewhere) and never into
// anything but a regular file.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "converter/platform/file.h"

namespace panelcast {

// Whether the file name of path ends in extension (".png"), in any case,
// with at least one character before it.
bool HasFileExtension(const std::string& path, std::string_view extension);

// Creates or truncates path for writing, or gives nothing with the reason in
// error (a link, a FIFO or a device there is refused and left as it is).
std::optional<platform::File> CreateUserFile(const std::string& path, std::string& error);

// Creates or truncates path and writes data whole, as CreateUserFile opens
// it. A file not written whole is removed again.
bool WriteUserFile(const std::string& path, const void* data, std::size_t size, std::string& error);

}  // namespace panelcast
