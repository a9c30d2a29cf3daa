#include "converter/convert/plan.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "converter/convert/batch.h"
#include "converter/output/ascii.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/picture/gif_scan.h"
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

// A name as the system's file names compare: Windows folds A to Z.
std::string NameKeyOf(std::string_view name) {
    std::string key(name);
#ifdef _WIN32
    for (char& c : key) c = AsciiLower(c);
#endif
    return key;
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const auto infoA = InfoOf(a), infoB = InfoOf(b);
    return infoA && infoB && infoA->device == infoB->device && infoA->inode == infoB->inode;
}

// The output file of an item whose outputs take stem, as a notice names it.
std::string FirstOutputOf(bool picture, const std::string& stem) {
    return picture ? stem + ".dob" : NumberedName(stem, 1, ".txt");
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
    std::string head;
    if (ReadInput(path, 0, kSignatureBytes, head, nullptr) != InputFault::None) return false;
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
        std::erase_if(leftOut, [&](const std::string& name) { return isNamed(JoinPath(path, name)); });
        // A folder whose files were all left out converts nothing: that is
        // no success.
        if (!leftOut.empty())
            reporter.Report(
                {path, LeftOutMessage(leftOut), nothing ? ProblemKind::Failure : ProblemKind::Warning});
    }
    ChooseOutputNames(items, reporter);
    return items;
}

void OutputNames::Reserve(const ConvertItem& item, bool picture) {
    given.insert((picture ? "dob:" : "txt:") + NameKeyOf(picture ? PictureNameOf(item.path) : PageNameOf(item.path)));
}

std::string OutputNames::Take(const ConvertItem& item, bool picture, Reporter& reporter) {
    const std::string own = picture ? PictureNameOf(item.path) : PageNameOf(item.path);
    const std::string kind = picture ? "dob:" : "txt:";
    auto& takers = takenFrom[kind + NameKeyOf(own)];
    // One file converted again is one input: it replaces its own files.
    for (const auto& [path, stem] : takers)
        if (SameFile(path, item.path)) return stem;
    if (owners.insert(kind + NameKeyOf(own)).second) {
        takers.push_back({item.path, std::string()});
        return {};
    }
    const std::string first = takers.front().first;
    return TakeAnother(
        item, picture, reporter, [picture](const std::string& stem) { return FirstOutputOf(picture, stem); },
        FirstOutputOf(picture, own) + " is " + first + "'s");
}

std::string OutputNames::TakeAnother(const ConvertItem& item, bool picture, Reporter& reporter,
                                     const std::function<std::string(const std::string& stem)>& written,
                                     const std::string& why) {
    const std::string own = picture ? PictureNameOf(item.path) : PageNameOf(item.path);
    const std::string kind = picture ? "dob:" : "txt:";
    std::string stem;
    for (unsigned n = 2;; ++n) {
        stem = own + "~" + std::to_string(n);
        const std::string key = kind + NameKeyOf(stem);
        if (!given.count(key) && owners.insert(key).second) break;
    }
    reporter.Report({item.path, "is written as " + written(stem) + ": " + why, ProblemKind::Notice});
    takenFrom[kind + NameKeyOf(own)].push_back({item.path, stem});
    return stem;
}

void OutputNames::Clear() {
    given.clear();
    owners.clear();
    takenFrom.clear();
}

namespace {

// The frames of the GIF at path (none for anything else, or a GIF that
// does not scan).
std::size_t GifFramesOf(const std::string& path) {
    std::string bytes;
    if (ReadInput(path, 0, kMaxPictureFileBytes, bytes, nullptr) != InputFault::None ||
        !IsFormat(PictureFormatOf(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "GIF"))
        return 0;
    GifScan scan;
    std::string reason;
    if (!ScanGif(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), true,
                 scan, reason))
        return 0;
    return scan.frames.size();
}

// A name an item takes in place of its own, and what its notice says.
struct OtherName {
    std::function<std::string(const std::string& stem)> written;  // its first output, from the stem taken
    std::string why;
};

// Where an animated GIF NAME and a still named like one of its frames
// (NAME-02) are both in the run, one would write over the other's file:
// the later of them -> the notice of the name it takes instead. names[i]
// is PictureNameOf(items[i].path).
std::map<std::size_t, OtherName> FrameNameClashes(
    const std::vector<ConvertItem>& items, const std::vector<std::string>& names) {
    std::vector<std::pair<std::size_t, NumberedParts>> stills;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind != ConvertKind::FolderText)
            if (auto numbered = ParseNumberedName(names[i], "")) stills.emplace_back(i, std::move(*numbered));
    std::map<std::size_t, OtherName> later;
    if (stills.empty()) return later;
    std::map<std::string, std::vector<std::size_t>> byName;  // only the names such a still is numbered from
    for (const auto& still : stills) byName.try_emplace(NameKeyOf(still.second.stem));
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind != ConvertKind::FolderText)
            if (const auto found = byName.find(NameKeyOf(names[i])); found != byName.end()) found->second.push_back(i);
    std::map<std::size_t, std::size_t> frames;  // item -> its GIF frames, looked at once
    for (const auto& [still, numbered] : stills) {
        for (const std::size_t gif : byName[NameKeyOf(numbered.stem)]) {
            if (later.count(still) || later.count(gif)) continue;
            const auto counted = frames.try_emplace(gif, 0);
            if (counted.second) counted.first->second = GifFramesOf(items[gif].path);
            const std::size_t count = counted.first->second;
            if (count < 2 || numbered.number > count || !IsPictureFile(items[still].path)) continue;
            const std::string frame = names[still] + ".dob";
            if (still > gif) {
                later[still] = {[](const std::string& stem) { return stem + ".dob"; },
                                frame + " is frame " + std::to_string(numbered.number) + " of " + items[gif].path};
            } else {
                later[gif] = {[count](const std::string& stem) {
                                  return NumberedName(stem, static_cast<unsigned>(1), ".dob") + " to " +
                                         NumberedName(stem, static_cast<unsigned>(count), ".dob");
                              },
                              frame + " is " + items[still].path + "'s"};
            }
        }
    }
    return later;
}

}  // namespace

void ChooseOutputNames(std::vector<ConvertItem>& items, Reporter& reporter) {
    std::vector<std::string> own;
    own.reserve(items.size());
    for (const auto& item : items) own.push_back(PictureNameOf(item.path));
    // Only a name two items share needs a file named by itself looked at.
    std::map<std::string, std::size_t> shared;
    for (const auto& name : own) ++shared[NameKeyOf(name)];
    std::vector<bool> pictures;
    pictures.reserve(items.size());
    // Every name an item's path gives is kept free for that item, so a later
    // "logo~2.png" keeps its own name too.
    OutputNames names;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ConvertItem& item = items[i];
        bool picture = item.kind == ConvertKind::FolderPicture;
        const bool alone = shared[NameKeyOf(own[i])] == 1;
        if (item.kind == ConvertKind::File && !alone) picture = IsPictureFile(item.path);
        names.Reserve(item, picture);
        // A file named by itself that was not looked at may be either.
        if (item.kind == ConvertKind::File && alone) names.Reserve(item, true);
        pictures.push_back(picture);
    }
    const auto clashes = FrameNameClashes(items, own);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto clash = clashes.find(i);
        items[i].stem = clash == clashes.end()
                            ? names.Take(items[i], pictures[i], reporter)
                            : names.TakeAnother(items[i], true, reporter, clash->second.written, clash->second.why);
    }
}

std::vector<std::string> ConflictKeysOf(const ConvertItem& item) {
    std::vector<std::string> keys;
    if (item.kind != ConvertKind::FolderText) {
        const std::string name = item.stem.empty() ? PictureNameOf(item.path) : item.stem;
        keys.push_back("dob:" + name);  // the still name.dob and the frames name-NN.dob
        // "x-05" meets "x": frame 5 of animation x is the still x-05. It
        // does not meet "x-06", which writes x-06.dob or x-06-NN.dob.
        if (const auto frame = ParseNumberedName(name, "")) keys.push_back(kMeetsKey + ("dob:" + frame->stem));
    }
    if (item.kind != ConvertKind::FolderPicture)
        keys.push_back("txt:" + (item.stem.empty() ? PageNameOf(item.path) : item.stem));  // pages name-NN.txt
    return keys;
}

}  // namespace panelcast
