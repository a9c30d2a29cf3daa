#include "converter/convert/batch.h"

#include <algorithm>

#include "converter/output/ascii.h"
#include "converter/output/package.h"
#include "converter/output/clear_folder.h"
#include "converter/platform/folder.h"

namespace panelcast {
namespace {

using platform::Folder;
using platform::Links;

// The names in folder (a link to a folder is followed) that keep passes.
template <typename Keep>
std::vector<std::string> SortedEntries(const std::string& folder, Keep keep) {
    std::vector<std::string> names;
    platform::SystemError error;
    const auto dir = Folder::Open(folder, Links::Follow, error);
    if (!dir) return names;
    dir->List(
        [&](const std::string& name) {
            if (keep(*dir, name)) names.push_back(name);
            return true;
        },
        error);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !EndsInSeparator(path)) path.push_back(kPathSeparator);
    path.append(name);
    return path;
}

void ClearFolder(const std::string& folder, Reporter& reporter) {
    // A folder given as a link is not followed: its target is not ours.
    platform::SystemError error;
    const auto dir = Folder::Open(folder, Links::Refuse, error);
    if (!dir) {
        reporter.Report({folder, "cannot open the folder: " + platform::Describe(error)});
        return;
    }
    ClearFolderAt(*dir, folder, reporter);
}

std::vector<std::string> MatchingEntries(const std::string& folder, std::string_view extension) {
    return SortedEntries(
        folder, [&](const Folder&, const std::string& name) { return EndsWithNoCase(name, extension); });
}

std::vector<std::string> LeftOutEntries(const std::string& folder) {
    auto names = FileEntries(folder);
    std::erase_if(names, [](const std::string& name) {
        return EndsWithNoCase(name, ".bmp") || EndsWithNoCase(name, ".txt");
    });
    return names;
}

std::vector<std::string> FileEntries(const std::string& folder) {
    return SortedEntries(folder, [](const Folder& dir, const std::string& name) {
        // A link counts as what it points to; a dangling one as a file.
        platform::SystemError error;
        const auto info = dir.InfoOf(name, Links::Follow, error);
        return !(info && info->kind == platform::FileKind::Folder);
    });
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
    // The first run on a folder of photos converts nothing: say how to.
    line += one ? " (use --all to convert it, or pass it by name)"
                : " (use --all to convert them, or pass them by name)";
    return line;
}

}  // namespace panelcast
