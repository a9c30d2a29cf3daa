/*
 * Gets hold of an output folder by looking at the path without following links, making the folder
 * if asked, and then opening it with links refused again. The handle that comes out is what the
 * identity check and the lock work on, so both concern the folder that was opened and not whatever
 * the path names later. Failures come back as a value, with the words in an optional error string.
 * A separate cleanup deletes leftover scratch folders and reports nothing, since its callers get
 * no result.
 */
#include "converter/output/output_folder.h"

#include <string_view>
#include <vector>

namespace panelcast {

using platform::Describe;
using platform::Fault;
using platform::FileKind;
using platform::Folder;
using platform::Links;
using platform::SystemError;

std::optional<Folder> OpenRealFolder(const std::string& path, bool create, std::string* error) {
    SystemError failure;
    auto info = platform::InfoOfPath(path, Links::Refuse, failure);
    if (!info) {
        if (failure.fault != Fault::NotFound || !create) {
            if (error) *error = Describe("cannot open the output folder: ", failure);
            return std::nullopt;
        }
        // Exists is no failure here: something took the name between the look and this call, and
        // it is judged below like anything found at the start.
        if (!platform::MakeFolder(path, failure) && failure.fault != Fault::Exists) {
            if (error) *error = Describe("cannot create the output folder: ", failure);
            return std::nullopt;
        }
        // Looked at again because Exists does not tell what has the name; a link or a plain file
        // must still reach the refusals below.
        info = platform::InfoOfPath(path, Links::Refuse, failure);
        if (!info) {
            if (error) *error = Describe("cannot open the output folder: ", failure);
            return std::nullopt;
        }
    }
    if (info->kind == FileKind::Link) {
        if (error)
            *error = "the output folder is a symbolic link; it must be a real folder, so nothing is written";
        return std::nullopt;
    }
    if (info->kind != FileKind::Folder) {
        if (error)
            *error = "something that is not a folder is in the way of the output folder; nothing is written";
        return std::nullopt;
    }
    // Not through a link: one put in its place since the look is refused too.
    auto opened = Folder::Open(path, Links::Refuse, failure);
    if (!opened) {
        if (error)
            *error = failure.fault == Fault::Link || failure.fault == Fault::NotFolder
                         ? "the output folder is no longer a real folder; nothing is written"
                         : Describe("cannot open the output folder: ", failure);
        return std::nullopt;
    }
    return opened;
}

// Compares the identity of what path names now with that of the held folder, so a new folder under
// the old name gives false. A failed query on either side also gives false. The answer holds for
// the moment of the call.
bool IsStillAt(const Folder& folder, const std::string& path) {
    SystemError error;
    const auto there = platform::InfoOfPath(path, Links::Refuse, error);
    if (!there || there->kind != FileKind::Folder) return false;
    const auto held = folder.Info(error);
    return held && there->SameFileAs(*held);
}

Folder::LockResult LockRealFolder(const Folder& folder, bool wait, std::string* error) {
    SystemError failure;
    const Folder::LockResult locked = folder.Lock(wait, failure);
    // Only Failed fills *error; for any other result, Busy included, the caller's string stays as
    // it was.
    if (locked == Folder::LockResult::Failed && error) *error = Describe("cannot lock the output folder: ", failure);
    return locked;
}

void RemoveStaleScratchFolders(const std::string& currentDir) {
    constexpr std::string_view prefix = ".panelcast-convert-";
    SystemError error;
    const auto top = Folder::Open(currentDir, Links::Follow, error);
    if (!top) return;
    auto isAlnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    // Names are gathered first and the folders removed after the listing, so that top does not
    // change while it is being walked.
    std::vector<std::string> candidates;
    top->List(
        [&](const std::string& name) {
            // The prefix has 19 characters, so a candidate has exactly 25, the last six ASCII
            // letters or digits.
            if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return true;
            bool matches = true;
            for (char c : name.substr(prefix.size())) matches = matches && isAlnum(c);
            if (matches) candidates.push_back(name);
            return true;
        },
        error);
    for (const auto& name : candidates) {
        const auto scratch = top->OpenFolder(name, error);
        if (!scratch) continue;
        // Only what the old run made: links named 0, 1, 2 ... and nothing else.
        std::vector<std::string> links;
        bool onlyLinks = true;
        const bool listed = scratch->List(
            [&](const std::string& link) {
                const bool numbered = link.find_first_not_of("0123456789") == std::string::npos;
                SystemError failure;
                const auto info = numbered ? scratch->InfoOf(link, Links::Refuse, failure) : std::nullopt;
                if (!info || info->kind != FileKind::Link) {
                    onlyLinks = false;
                    return false;
                }
                links.push_back(link);
                return true;
            },
            error);
        // Nothing is removed until the whole folder has been listed and every entry has passed; a
        // listing that failed might have missed a foreign file. An empty folder passes too and is
        // removed.
        if (listed && onlyLinks) {
            for (const auto& link : links) scratch->Remove(link, error);
            top->RemoveFolder(name, error);
        }
    }
}

}  // namespace panelcast
