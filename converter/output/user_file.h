#pragma once
// Files the user names on the command line for output (a rendered PNG, a
// preview GIF or contact sheet). Unlike the package, such a file may sit
// anywhere, so it is opened by path, but never through a symbolic link (a
// link planted there must not lead the output elsewhere) and never into
// anything but a regular file.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "converter/output/scratch_file.h"
#include "converter/platform/file.h"
#include "converter/platform/folder.h"

namespace panelcast {

// Whether the file name of path ends in extension (".png"), in any case,
// with at least one character before it.
bool HasFileExtension(const std::string& path, std::string_view extension);

// A file the user named for output, written under a hidden name beside it
// (".NAME.panelcast-XXXXXX") and renamed over the name only when it is
// whole: an output that fails half-way (a full disk, an encoder error)
// leaves the file there as it was, and a second hard link to that file is
// never written through. A symbolic link, a FIFO or a device at the name
// is refused and left as it is. Not committed, the hidden file goes when
// the object does.
class NewUserFile {
public:
    static std::optional<NewUserFile> Create(const std::string& path, std::string* error);
    ~NewUserFile();
    NewUserFile(NewUserFile&& other) noexcept;
    NewUserFile& operator=(NewUserFile&&) = delete;
    NewUserFile(const NewUserFile&) = delete;
    NewUserFile& operator=(const NewUserFile&) = delete;

    // The hidden file, open for writing.
    platform::File& File() { return pending.File(); }
    // The hidden file handed over to a C stream for writing, which its
    // writer closes before Commit; null with the reason.
    std::FILE* ToStream(std::string* error);
    // The hidden file is complete (and closed by its writer, when it took it
    // over): it takes the name.
    bool Commit(std::string* error);

private:
    NewUserFile(platform::Folder folder, std::string name, ScratchFile pending);

    platform::Folder folder;
    std::string name;     // the file's name in folder
    ScratchFile pending;  // the hidden file, until it takes the name
};

// Writes data whole as path, as NewUserFile does.
bool WriteUserFile(const std::string& path, const void* data, std::size_t size, std::string* error);

}  // namespace panelcast
