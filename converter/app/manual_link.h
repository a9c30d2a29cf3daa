#pragma once
// The program's own manual, which a click on the preview opens in the
// browser: the window's page installed with the program, else the one of
// the source tree it was built from.
#include <string>

namespace panelcast {

// Where the install puts the window's page for a program in programFolder
// (PREFIX/share/doc/panelcast/window.md for PREFIX/bin).
std::string InstalledManualFrom(const std::string& programFolder);
// The manual found first: the installed page, then on Windows the manual
// panelcast.txt that the zip puts beside panelcast.exe, then
// projectDocs/window.md; empty when none is there.
std::string FindManual(const std::string& programFolder, const std::string& projectDocs);
// A file URL for path ("file:///usr/share/doc/panelcast/window.md").
std::string FileAddress(const std::string& path);
// The address of this program's manual; empty when none is there.
std::string ManualAddress();

}  // namespace panelcast
