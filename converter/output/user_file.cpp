/*
 * Writes an output file under a hidden name in the folder of the requested one and lets it take
 * that name only at the end. Create opens the folder, checks what sits at the name and makes the
 * scratch file; the caller then writes through File or ToStream and finishes with Commit, which
 * closes the scratch file before publishing it. WriteUserFile runs that whole sequence for data
 * already in memory.
 */
#include "converter/output/user_file.h"

#include <string_view>
#include <utility>

#include "converter/output/ascii.h"
#include "converter/output/package.h"

namespace panelcast {

bool HasFileExtension(const std::string& path, std::string_view extension) {
    const std::string name = FileNameOf(path);
    // An equal length is refused as well: a file named just ".png" has 4 characters against 4 and
    // gives false, while "a.png" goes on to the comparison.
    if (name.size() <= extension.size()) return false;
    return EndsWithNoCase(name, extension);
}

NewUserFile::NewUserFile(platform::Folder folder, std::string name, ScratchFile pending)
    : folder(std::move(folder)), name(std::move(name)), pending(std::move(pending)) {}

NewUserFile::NewUserFile(NewUserFile&& other) noexcept
    : folder(std::move(other.folder)), name(std::move(other.name)), pending(std::move(other.pending)) {}

NewUserFile::~NewUserFile() {
    // The hidden file is discarded relative to the folder, so an object whose folder is not open
    // skips this.
    if (folder.IsOpen()) pending.Discard(folder);
}

std::optional<NewUserFile> NewUserFile::Create(const std::string& path, std::string* error) {
    // On Windows either slash separates, and the folder of "C:\x.png" is
    // the drive's root "C:\", not "C:" (the drive's current folder).
    const auto slash = path.find_last_of(kPathSeparators);
    // "/x.png" has its slash at 0 and keeps it, since cutting it off would leave an empty parent.
    // "out/x.png" gives "out", and a bare "x.png" gives ".".
    const bool root = slash == 0 || (slash != std::string::npos && path[slash - 1] == ':');
    const std::string parent = slash == std::string::npos ? std::string(".")
                               : root                     ? path.substr(0, slash + 1)
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    platform::SystemError failure;
    auto folder = platform::Folder::Open(parent, platform::Links::Follow, failure);
    if (!folder) {
        if (error) *error = "cannot create the file: " + platform::Describe(failure);
        return std::nullopt;
    }
    // A regular file already there passes and is left alone until Commit. The one failure let
    // through is NotFound, the usual case of a new name.
    if (const auto there = folder->InfoOf(name, platform::Links::Refuse, failure)) {
        if (there->kind == platform::FileKind::Link) {
            if (error) *error = "is a symbolic link; it is not written through";
            return std::nullopt;
        }
        if (there->kind == platform::FileKind::Folder) {
            if (error)
                *error = "cannot create the file: " +
                         platform::Describe(platform::ErrorOf(platform::Fault::IsFolder));
            return std::nullopt;
        }
        if (there->kind != platform::FileKind::Regular) {
            if (error) *error = "is not a regular file; nothing is written to it";
            return std::nullopt;
        }
    } else if (failure.fault != platform::Fault::NotFound) {
        if (error) *error = "cannot create the file: " + platform::Describe(failure);
        return std::nullopt;
    }
    auto pending = ScratchFile::Create(*folder, "." + name + ".panelcast-", 6, failure);
    if (pending) return NewUserFile(std::move(*folder), name, std::move(*pending));
    if (error) *error = "cannot create the file: " + platform::Describe(failure);
    return std::nullopt;
}

std::FILE* NewUserFile::ToStream(std::string* error) {
    platform::SystemError failure;
    std::FILE* stream = File().ToStream("wb", failure);
    if (!stream && error) *error = "cannot create the file: " + platform::Describe(failure);
    return stream;
}

bool NewUserFile::Commit(std::string* error) {
    platform::SystemError failure;
    // Closing comes first because a write error may show only then; on failure Publish is not
    // reached and the old file keeps its name.
    if (!pending.Close(failure)) {
        if (error) *error = "cannot write the file whole: " + platform::Describe(failure);
        return false;
    }
    if (!pending.Publish(folder, name, failure)) {
        if (error) *error = "cannot create the file: " + platform::Describe(failure);
        return false;
    }
    return true;
}

bool WriteUserFile(const std::string& path, const void* data, std::size_t size, std::string* error) {
    auto created = NewUserFile::Create(path, error);
    if (!created) return false;
    platform::SystemError failure;
    if (!created->File().WriteAll(data, size, failure)) {
        if (error) *error = "cannot write the file whole: " + platform::Describe(failure);
        return false;
    }
    return created->Commit(error);
}

}  // namespace panelcast
