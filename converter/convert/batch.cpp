#include "converter/convert/batch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/output/ascii.h"
#include "converter/output/package_writer.h"

namespace panelcast {
namespace {

bool IsDots(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

void ClearFolder(const std::string& folder, Reporter& reporter) {
    // A folder given as a link is not followed: its target is not ours.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reporter.Report({folder, std::string("cannot open the folder: ") + std::strerror(errno)});
        return;
    }
    ClearFolderAt(fd, folder, reporter);
    ::close(fd);
}

std::vector<std::string> MatchingEntries(const std::string& folder, std::string_view extension) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDots(entry->d_name)) continue;
        if (EndsWithNoCase(entry->d_name, extension)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> LeftOutEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDots(entry->d_name)) continue;
        if (EndsWithNoCase(entry->d_name, ".bmp") || EndsWithNoCase(entry->d_name, ".txt")) continue;
        // A link counts as what it points to; a dangling one as a file.
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string LeftOutMessage(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    // Enough names to recognise the kind of files; the line stays one line.
    constexpr std::size_t kNamesShown = 5;
    const bool one = names.size() == 1;
    std::string line = "left out " + std::to_string(names.size()) +
                       (one ? " file that is" : " files that are") + " neither *.bmp nor *.txt: ";
    for (std::size_t k = 0; k < names.size() && k < kNamesShown; ++k) {
        if (k) line += ", ";
        line += names[k];
    }
    if (names.size() > kNamesShown) line += ", \u2026";
    line += one ? " (pass it by name to convert it)" : " (pass them by name to convert them)";
    return line;
}

}  // namespace panelcast
