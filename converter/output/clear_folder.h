#pragma once
// Emptying a folder through its descriptor: the package writer's Clear
// (converter/output/package_writer.h) and the CLI's clearing of another
// folder (ClearFolder in converter/convert/batch.h) both walk it so.
#include <string>

#include "converter/output/report.h"
#include "converter/platform/folder.h"

namespace panelcast {

// Deletes every file below the open folder (which stays the caller's), at
// any depth; folders stay, links are removed and never followed. shownPath
// names the folder in reports.
void ClearFolderAt(const platform::Folder& folder, const std::string& shownPath, Reporter& reporter);

}  // namespace panelcast
