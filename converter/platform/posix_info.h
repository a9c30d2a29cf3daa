#pragma once
// For the POSIX files of this folder only.
#include <sys/stat.h>

#include "converter/platform/file.h"

namespace panelcast::platform {

FileInfo InfoFromStat(const struct stat& info);

}  // namespace panelcast::platform
