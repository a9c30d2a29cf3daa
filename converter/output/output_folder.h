#pragma once
// The output folder "adv" as a real folder: opened (made when asked)
// without following a link, looked at again, and locked for a run. The
// package writer (converter/output/package_writer.h) holds what these open.
#include <optional>
#include <string>

#include "converter/platform/folder.h"

namespace panelcast {

// Opens the folder at path; with create, makes it (one level) when it is
// missing. Refuses, without touching anything, a path that is a symbolic
// link or no folder; nullopt, with the reason in *error, when it cannot.
std::optional<platform::Folder> OpenRealFolder(const std::string& path, bool create, std::string* error);

// Whether path is still the real folder folder is (not removed, not
// swapped for another folder or a link since it was opened).
bool IsStillAt(const platform::Folder& folder, const std::string& path);

// An advisory lock on folder, held until it is closed: one run at a time
// writes into one "adv". With wait, blocks until the holder is done;
// without, answers Busy at once. The reason in *error when it fails.
platform::Folder::LockResult LockRealFolder(const platform::Folder& folder, bool wait, std::string* error);

// Removes folders ".panelcast-convert-XXXXXX" in currentDir that older
// versions of the parallel run left behind: only where they hold nothing
// but symbolic links named by numbers. Links are removed, never followed.
void RemoveStaleScratchFolders(const std::string& currentDir);

}  // namespace panelcast
