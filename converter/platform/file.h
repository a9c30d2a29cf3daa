#pragma once
// Open files, and what the file system says about a name. The handle owns
// what the system gave it and lets it go when it goes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "converter/platform/fault.h"

namespace panelcast::platform {

enum class FileKind { Regular, Folder, Link, Fifo, CharacterDevice, BlockDevice, Socket, Other };

struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    friend bool operator==(const FileTime&, const FileTime&) = default;
};

struct FileInfo {
    FileKind kind = FileKind::Other;
    std::uint64_t size = 0;
    std::uint64_t links = 0;   // how many names the file has
    std::uint64_t device = 0;  // device and inode: which file it is
    std::uint64_t inode = 0;
    FileTime modified;  // the contents were last written
    FileTime changed;   // the contents or the file's own details were last changed

    bool SameFileAs(const FileInfo& other) const { return device == other.device && inode == other.inode; }
};

// Whether the last part of a path is followed when it is a symbolic link.
enum class Links { Refuse, Follow };

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return handle >= 0; }

    // Opens path for reading without waiting: neither a FIFO without a
    // writer nor a terminal holds up the open, and no terminal becomes the
    // process's own.
    static std::optional<File> OpenForReading(const std::string& path, SystemError& error);
    // Creates path, or truncates the file there, for writing; never through
    // a symbolic link (Fault::Link), and without waiting for a FIFO's reader.
    static std::optional<File> CreateAtPath(const std::string& path, SystemError& error);

    std::optional<FileInfo> Info(SystemError& error) const;
    // Reads up to size bytes from offset on, going on after a short read;
    // fewer only where the file ends.
    std::optional<std::size_t> ReadAt(std::uint64_t offset, void* into, std::size_t size,
                                      SystemError& error) const;
    // Writes all of data where the file stands (its end, when appending),
    // going on after a short write.
    bool WriteAll(const void* data, std::size_t size, SystemError& error);
    bool Truncate(std::uint64_t length, SystemError& error);
    // A file opened without waiting waits on its writes from now on.
    void SetBlocking();
    // Closes the file; false when the system reports that what was written
    // did not all arrive. The handle is closed either way.
    bool Close(SystemError& error);
    // Hands the file over to a C stream, which closes it from then on.
    std::FILE* ToStream(const char* mode, SystemError& error);

private:
    friend class Folder;
    explicit File(std::intptr_t handle) : handle(handle) {}
    std::intptr_t handle = -1;  // the system's handle, wide enough for any platform's
};

// What is at path (Links::Refuse: a link itself, not what it names).
std::optional<FileInfo> InfoOfPath(const std::string& path, Links links, SystemError& error);
// Whether path names a regular file (following links) that this process may read.
bool IsReadableFile(const std::string& path);
bool RemovePath(const std::string& path, SystemError& error);
// Renames within one file system, replacing what stands at to.
bool RenamePath(const std::string& from, const std::string& to, SystemError& error);
// Makes one folder; Fault::Exists when something already has the name.
bool MakeFolder(const std::string& path, SystemError& error);
// The current folder's path, of any length (UTF-8 on Windows); empty when
// it cannot be read.
std::string CurrentFolder(SystemError& error);

}  // namespace panelcast::platform
