/*
 * Turns the paths of a run into an ordered list of items, and gives each item the keys that tell
 * which others may write the same file. Folders are expanded into pictures first, then texts,
 * while a path that is no folder becomes one item whose kind is left open. Order matters beyond
 * this code: the parallel run commits items in list order, and makes an item wait only for earlier
 * ones whose keys conflict with its own. Looking at paths and reading signatures is all that
 * happens to the inputs here.
 */
#include "converter/convert/plan.h"

#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "converter/convert/batch.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/picture/picture_file.h"
#include "converter/picture/picture_format.h"
#include "converter/platform/file.h"

namespace panelcast {
namespace {

// Follows links and drops the error, so a path that cannot be looked up gives nullopt. IsFolder
// then says false, and PlanConversion still lists such a path as a File item instead of losing it.
std::optional<platform::FileInfo> InfoOf(const std::string& path) {
    platform::SystemError error;
    return platform::InfoOfPath(path, platform::Links::Follow, error);
}

bool IsFolder(const std::string& path) {
    const auto info = InfoOf(path);
    return info && info->kind == platform::FileKind::Folder;
}

}  // namespace

std::vector<ConvertItem> PlanFolder(const std::string& folder) {
    std::vector<ConvertItem> items;
    if (folder.empty()) return items;
    for (const auto& name : MatchingEntries(folder, ".bmp"))
        items.push_back({ConvertKind::FolderPicture, JoinPath(folder, name)});
    for (const auto& name : MatchingEntries(folder, ".txt"))
        items.push_back({ConvertKind::FolderText, JoinPath(folder, name)});
    return items;
}

bool IsPictureFile(const std::string& path) {
    // As much as a converter reads to tell a picture from anything else.
    std::string head, why;
    // A file that cannot be read counts as no picture, so PlanWholeFolder keeps it among the
    // texts.
    if (ReadInput(path, 0, kSignatureBytes, head, why) != InputFault::None) return false;
    return PictureFormatOf(path, reinterpret_cast<const std::uint8_t*>(head.data()), head.size()) != nullptr;
}

std::vector<ConvertItem> PlanWholeFolder(const std::string& folder) {
    std::vector<ConvertItem> pictures, texts;
    for (const auto& name : FileEntries(folder)) {
        std::string path = JoinPath(folder, name);
        if (IsPictureFile(path))
            pictures.push_back({ConvertKind::FolderPicture, std::move(path)});
        else
            texts.push_back({ConvertKind::FolderText, std::move(path)});
    }
    pictures.insert(pictures.end(), std::make_move_iterator(texts.begin()),
                    std::make_move_iterator(texts.end()));
    return pictures;
}

std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths, const PlanOptions& options) {
    SilentReporter silent;
    return PlanConversion(paths, silent, options);
}

std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths, Reporter& reporter,
                                        const PlanOptions& options) {
    // A file left out of its folder but named on its own is converted: the
    // warning does not name it.
    std::set<std::pair<std::uint64_t, std::uint64_t>> named;
    // Gathered before any folder is expanded, since a file may be named after its folder. Device
    // and inode identify it, so another spelling of the path or a link to it matches too.
    for (const auto& path : paths) {
        if (const auto info = InfoOf(path); info && info->kind != platform::FileKind::Folder)
            named.emplace(info->device, info->inode);
    }
    auto isNamed = [&](const std::string& path) {
        const auto info = InfoOf(path);
        return info && named.count({info->device, info->inode}) > 0;
    };
    std::vector<ConvertItem> items;
    for (const auto& path : paths) {
        // Nothing removes duplicates: a.bmp named beside its own folder gives two items, which
        // their equal keys keep in order.
        if (!IsFolder(path)) {
            items.push_back({ConvertKind::File, path});
            continue;
        }
        auto folderItems = options.all ? PlanWholeFolder(path) : PlanFolder(path);
        const bool nothing = folderItems.empty();
        items.insert(items.end(), std::make_move_iterator(folderItems.begin()),
                     std::make_move_iterator(folderItems.end()));
        if (options.all) continue;
        auto leftOut = LeftOutEntries(path);
        // When this empties the list there is no report, even if the folder itself gave no items.
        std::erase_if(leftOut, [&](const std::string& name) { return isNamed(JoinPath(path, name)); });
        // A folder whose files were all left out converts nothing: that is
        // no success.
        if (!leftOut.empty())
            reporter.Report(
                {path, LeftOutMessage(leftOut), nothing ? ProblemKind::Failure : ProblemKind::Warning});
    }
    return items;
}

std::vector<std::string> ConflictKeysOf(const ConvertItem& item) {
    std::vector<std::string> keys;
    // A File item passes both tests and gets keys of both sorts, as its kind is not settled yet.
    if (item.kind != ConvertKind::FolderText) {
        const std::string name = PictureNameOf(item.path);
        // For the name x-05 the keys are "dob:x-05" and "~dob:x". The brackets below matter: they
        // make a string first, as a char added to a bare literal would only move its pointer.
        keys.push_back("dob:" + name);  // the still name.dob and the frames name-NN.dob
        // "x-05" meets "x": frame 5 of animation x is the still x-05. It
        // does not meet "x-06", which writes x-06.dob or x-06-NN.dob.
        if (const auto frame = ParseNumberedName(name, "")) keys.push_back(kMeetsKey + ("dob:" + frame->stem));
    }
    if (item.kind != ConvertKind::FolderPicture)
        keys.push_back("txt:" + PageNameOf(item.path));  // pages name-NN.txt
    return keys;
}

}  // namespace panelcast
