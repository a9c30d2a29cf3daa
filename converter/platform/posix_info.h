#pragma once
// For the POSIX files of this folder only.
#include <sys/stat.h>

#include <optional>

#include "converter/platform/file.h"

namespace panelcast::platform {

FileInfo InfoFromStat(const struct stat& info);
// What the open descriptor fd is.
std::optional<FileInfo> InfoOfDescriptor(int fd, SystemError& error);

}  // namespace panelcast::platform
