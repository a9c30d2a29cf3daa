#pragma once
// Folder work shared by the program and the command-line tool: emptying a
// folder and listing a source folder's entries.
#include <string>
#include <string_view>
#include <vector>

#include "converter/output/report.h"

namespace panelcast {

// Deletes every file in folder and, at any depth, in its subfolders; the
// folders stay. A symbolic link is removed as the entry it is and never
// followed, folder itself included: a link there is refused. Files that
// cannot be deleted are reported and stay. The output folder is cleared
// through its writer (OutputFolderWriter::Clear).
void ClearFolder(const std::string& folder, Reporter& reporter);

// The names of the entries directly in folder whose names end in extension
// (".bmp"), matching without regard to case, in name order. Folders whose
// names match are listed too; "." and ".." never.
std::vector<std::string> MatchingEntries(const std::string& folder, std::string_view extension);

// The names of the files directly in folder that a batch leaves out: those
// matching neither "*.bmp" nor "*.txt", in name order. Subfolders are not
// listed; they are never entered.
std::vector<std::string> LeftOutEntries(const std::string& folder);

// The names of the files directly in folder (a link counts as what it
// points to; a dangling one as a file), in name order; subfolders are not
// listed.
std::vector<std::string> FileEntries(const std::string& folder);

// The one line that tells which files a batch left out, why, and how to
// convert them: "left out 3 files that are neither *.bmp nor *.txt: a.png,
// b.jpg, c.gif (use --all to convert them, or pass them by name)". Past the
// first few names, "…" stands for the rest. Empty when names is.
std::string LeftOutMessage(const std::vector<std::string>& names);

// folder + "/" + name.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace panelcast
