#include "converter/output/user_file.h"

#include <random>
#include <string_view>
#include <utility>

#include "converter/output/ascii.h"
#include "converter/output/package.h"

namespace panelcast {

bool HasFileExtension(const std::string& path, std::string_view extension) {
    const std::string name = FileNameOf(path);
    if (name.size() <= extension.size()) return false;
    return EndsWithNoCase(name, extension);
}

NewUserFile::NewUserFile(platform::Folder folder, std::string name, std::string scratch, platform::File file)
    : folder(std::move(folder)), name(std::move(name)), scratch(std::move(scratch)), file(std::move(file)) {}

NewUserFile::NewUserFile(NewUserFile&& other) noexcept
    : folder(std::move(other.folder)),
      name(std::move(other.name)),
      scratch(std::exchange(other.scratch, std::string())),
      file(std::move(other.file)) {}

NewUserFile::~NewUserFile() {
    file = {};
    platform::SystemError ignored;
    if (!scratch.empty() && folder.IsOpen()) folder.Remove(scratch, ignored);
}

std::optional<NewUserFile> NewUserFile::Create(const std::string& path, std::string& error) {
    // On Windows either slash separates, and the folder of "C:\x.png" is
    // the drive's root "C:\", not "C:" (the drive's current folder).
    const auto slash = path.find_last_of(kPathSeparators);
    const bool root = slash == 0 || (slash != std::string::npos && path[slash - 1] == ':');
    const std::string parent = slash == std::string::npos ? std::string(".")
                               : root                     ? path.substr(0, slash + 1)
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    platform::SystemError failure;
    auto folder = platform::Folder::Open(parent, platform::Links::Follow, failure);
    if (!folder) {
        error = "cannot create the file: " + platform::Describe(failure);
        return std::nullopt;
    }
    if (const auto there = folder->InfoOf(name, platform::Links::Refuse, failure)) {
        if (there->kind == platform::FileKind::Link) {
            error = "is a symbolic link; it is not written through";
            return std::nullopt;
        }
        if (there->kind == platform::FileKind::Folder) {
            error =
                "cannot create the file: " + platform::Describe(platform::ErrorOf(platform::Fault::IsFolder));
            return std::nullopt;
        }
        if (there->kind != platform::FileKind::Regular) {
            error = "is not a regular file; nothing is written to it";
            return std::nullopt;
        }
    } else if (failure.fault != platform::Fault::NotFound) {
        error = "cannot create the file: " + platform::Describe(failure);
        return std::nullopt;
    }
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string scratch = "." + name + ".panelcast-";
        for (int i = 0; i < 6; ++i) scratch.push_back(kLetters[random() % kLetters.size()]);
        auto file = folder->CreateFile(scratch, failure);
        if (file) return NewUserFile(std::move(*folder), name, std::move(scratch), std::move(*file));
        if (failure.fault != platform::Fault::Exists) break;
    }
    error = "cannot create the file: " + platform::Describe(failure);
    return std::nullopt;
}

bool NewUserFile::Commit(std::string& error) {
    platform::SystemError failure;
    if (file.IsOpen() && !file.Close(failure)) {
        error = "cannot write the file whole: " + platform::Describe(failure);
        return false;
    }
    if (!folder.Rename(scratch, name, failure)) {
        error = "cannot create the file: " + platform::Describe(failure);
        return false;
    }
    scratch.clear();
    return true;
}

bool WriteUserFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
    auto created = NewUserFile::Create(path, error);
    if (!created) return false;
    platform::SystemError failure;
    if (!created->File().WriteAll(data, size, failure)) {
        error = "cannot write the file whole: " + platform::Describe(failure);
        return false;
    }
    return created->Commit(error);
}

}  // namespace panelcast
