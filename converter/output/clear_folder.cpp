#include "converter/output/clear_folder.h"

#include <optional>
#include <string_view>
#include <vector>

#include "converter/output/package.h"

namespace panelcast {

using platform::Describe;
using platform::FileKind;
using platform::Folder;
using platform::Links;
using platform::SystemError;

namespace {

// One folder on the way down from the one being cleared: its name in the
// folder above, which file it is, and its subfolders still to clear.
struct ClearLevel {
    std::string name;
    platform::FileInfo identity;
    std::vector<std::string> pending;
};

std::string ShownPathOf(const std::string& shownPath, const std::vector<ClearLevel>& levels,
                        std::string_view name = {}) {
    std::string path = shownPath;
    auto append = [&](std::string_view part) {
        if (!path.empty() && !EndsInSeparator(path)) path.push_back(kPathSeparator);
        path.append(part);
    };
    for (std::size_t i = 1; i < levels.size(); ++i) append(levels[i].name);
    if (!name.empty()) append(name);
    return path;
}

}  // namespace

void ClearFolderAt(const Folder& folder, const std::string& shownPath, Reporter& reporter) {
    SystemError error;
    const auto top = folder.Info(error);
    const auto topMount = top ? folder.MountId(error) : std::nullopt;
    if (!top || !topMount) {
        reporter.Report({shownPath, Describe("cannot look at the folder: ", error)});
        return;
    }
    const auto leftAlone = [&](const std::string& path) {
        reporter.Report(
            {path, "is left as it is: another file system is mounted there", ProblemKind::Warning});
    };
    // The walk holds one folder open at a time and keeps no call per level,
    // so a folder of any depth is cleared with a few descriptors: down
    // through each subfolder, back up through "..", which must be the
    // folder it came from.
    std::vector<ClearLevel> levels;
    std::optional<Folder> below;  // the current folder when it is not the caller's
    auto current = [&]() -> const Folder& { return below ? *below : folder; };
    // Removes the current folder's files and notes its subfolders.
    auto clearFiles = [&](ClearLevel& level) {
        const Folder& here = current();
        SystemError listing;
        const bool listed = here.List(
            [&](const std::string& name) {
                SystemError failure;
                const auto info = here.InfoOf(name, Links::Refuse, failure);
                if (!info) return true;
                // Whatever another file system holds is not the package's.
                if (info->device != top->device) {
                    leftAlone(ShownPathOf(shownPath, levels, name));
                } else if (info->kind == FileKind::Folder) {
                    level.pending.push_back(name);
                } else if (!here.Remove(name, failure)) {
                    reporter.Report(
                        {ShownPathOf(shownPath, levels, name), Describe("cannot delete the file: ", failure)});
                }
                return true;
            },
            listing);
        if (!listed)
            reporter.Report({ShownPathOf(shownPath, levels), Describe("cannot list the folder: ", listing)});
    };
    levels.push_back({"", *top, {}});
    clearFiles(levels.back());
    while (!levels.empty()) {
        ClearLevel& level = levels.back();
        if (level.pending.empty()) {
            levels.pop_back();
            if (levels.empty()) break;
            if (levels.size() == 1) {
                below.reset();
                continue;
            }
            SystemError failure;
            auto parent = current().OpenParent(failure);
            const auto info = parent ? parent->Info(failure) : std::nullopt;
            if (!info || !info->SameFileAs(levels.back().identity)) {
                reporter.Report({ShownPathOf(shownPath, levels),
                                 info ? "was moved while it was cleared; what it still holds is left"
                                      : Describe("cannot open the folder again: ", failure)});
                return;
            }
            below = std::move(parent);
            continue;
        }
        const std::string name = std::move(level.pending.back());
        level.pending.pop_back();
        SystemError failure;
        const auto seen = current().InfoOf(name, Links::Refuse, failure);
        if (!seen || seen->kind != FileKind::Folder) continue;  // gone, or replaced meanwhile
        auto child = current().OpenFolder(name, failure);
        if (!child) {
            reporter.Report(
                {ShownPathOf(shownPath, levels, name), Describe("cannot open the folder: ", failure)});
            continue;
        }
        const auto info = child->Info(failure);
        const auto mount = info ? child->MountId(failure) : std::nullopt;
        if (!info || !mount) {
            reporter.Report(
                {ShownPathOf(shownPath, levels, name), Describe("cannot look at the folder: ", failure)});
            continue;
        }
        // A folder of this file system bound here has a mount of its own.
        if (info->device != top->device || (*topMount != 0 && *mount != *topMount)) {
            leftAlone(ShownPathOf(shownPath, levels, name));
            continue;
        }
        if (!info->SameFileAs(*seen)) continue;  // replaced between the look and the open
        below = std::move(child);
        levels.push_back({name, *info, {}});
        clearFiles(levels.back());
    }
}

}  // namespace panelcast
