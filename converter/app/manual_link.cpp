/*
 * Finds the manual on disk by trying a fixed list of places and turns the first hit into a file
 * URL. An empty string stands for "not there" at each step, so a missing folder or file ends as an
 * empty address.
 */
#include "converter/app/manual_link.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "converter/output/package.h"
#include "converter/platform/file.h"

namespace panelcast {

namespace {

// Links are followed, so a link to a regular file counts; a folder or a failed query does not.
bool IsFile(const std::string& path) {
    platform::SystemError error;
    const auto info = platform::InfoOfPath(path, platform::Links::Follow, error);
    return info && info->kind == platform::FileKind::Regular;
}

std::string In(const std::string& folder, const std::string& name) {
    // An empty folder must not yield a path such as "/window.md" at the root; FindManual skips the
    // empty result.
    if (folder.empty()) return {};
    return EndsInSeparator(folder) ? folder + name : folder + kPathSeparator + name;
}

}  // namespace

std::string InstalledManualFrom(const std::string& programFolder) {
    return In(programFolder, PANELCAST_MANUAL_FROM_BIN);
}

std::string FindManual(const std::string& programFolder, const std::string& projectDocs) {
    const std::string candidates[] = {
        InstalledManualFrom(programFolder),
        In(programFolder, "panelcast.txt"),
        In(projectDocs, "window.md"),
    };
    for (const std::string& path : candidates)
        if (!path.empty() && IsFile(path)) return path;
    return {};
}

std::string FileAddress(const std::string& path) {
    wxFileName name(wxString::FromUTF8(path));
    // A relative path is resolved against the current directory, because a file URL has to be
    // absolute.
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return wxFileName::FileNameToURL(name).utf8_string();
}

std::string ManualAddress() {
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    const std::string manual = FindManual(program.GetPath().utf8_string(), PANELCAST_PROJECT_DOCS);
    return manual.empty() ? std::string() : FileAddress(manual);
}

}  // namespace panelcast
