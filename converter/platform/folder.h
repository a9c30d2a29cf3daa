#pragma once
// A folder held open, with its files reached relative to it: a folder
// renamed or replaced by a link after the open does not lead anything
// elsewhere, and no name inside it is followed when it is a link.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "converter/platform/fault.h"
#include "converter/platform/file.h"

namespace panelcast::platform {

class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool IsOpen() const { return handle >= 0; }

    // Opens the folder at path; with Links::Refuse, not through a symbolic
    // link there. A link or anything else that is no folder is refused as
    // Fault::Link or Fault::NotFolder (POSIX says NotFolder for both).
    static std::optional<Folder> Open(const std::string& path, Links links, SystemError& error);
    // The folder name inside this one, never through a link (refused as Open does).
    std::optional<Folder> OpenFolder(const std::string& name, SystemError& error) const;

    // The folder this one is in, reached from this one and not by its path
    // (so it is the folder's parent now, wherever it was moved meanwhile).
    std::optional<Folder> OpenParent(SystemError& error) const;

    std::optional<FileInfo> Info(SystemError& error) const;
    // Which mount of a file system the folder is reached through, where the
    // system tells (Linux): a folder bound onto another of the same file
    // system has the device of its file system and a mount of its own. 0
    // where the system does not tell.
    std::optional<std::uint64_t> MountId(SystemError& error) const;
    std::optional<FileInfo> InfoOf(const std::string& name, Links links, SystemError& error) const;

    // A new regular file of ours: Fault::Exists when anything (even a
    // dangling link) has the name, so no FIFO or link is ever opened this way.
    std::optional<File> CreateFile(const std::string& name, SystemError& error) const;
    // The file name for appending, made when missing; not through a link
    // and without waiting (Fault::NoReader for a FIFO without a reader).
    // What was opened is the caller's to look at.
    std::optional<File> OpenForAppending(const std::string& name, SystemError& error) const;
    // An existing file for writing, as OpenForAppending but neither made
    // nor appended to.
    std::optional<File> OpenForWriting(const std::string& name, SystemError& error) const;

    bool Remove(const std::string& name, SystemError& error) const;
    bool RemoveFolder(const std::string& name, SystemError& error) const;  // an empty one
    // Renames inside this folder, replacing what stands at to (not a folder)
    // in one step: whoever looks finds the old file or the new, never none.
    bool Rename(const std::string& from, const std::string& to, SystemError& error) const;
    // Gives what stands at name (not what a link there names) the second
    // name also in this folder; Fault::Exists when also is taken.
    bool Link(const std::string& name, const std::string& also, SystemError& error) const;

    // Calls each with every name in the folder but "." and "..", from the
    // first on, until each returns false. Names may be removed meanwhile.
    bool List(const std::function<bool(const std::string& name)>& each, SystemError& error) const;
    // As List, with what the listing says each name is (a regular file, a
    // folder, a link ...), read from the listing itself where the file
    // system keeps it there, else looked up, without following links: one
    // pass over a large folder instead of a look at every name.
    bool ListWithKinds(const std::function<bool(const std::string& name, FileKind kind)>& each,
                       SystemError& error) const;

    enum class LockResult { Taken, Busy, Failed };
    // An advisory lock on the folder for as long as this handle is open:
    // with wait, until the holder lets go; without, Busy at once.
    LockResult Lock(bool wait, SystemError& error) const;

private:
    explicit Folder(std::intptr_t handle) : handle(handle) {}
    std::intptr_t handle = -1;  // the system's handle, wide enough for any platform's
#ifdef _WIN32
    // A folder itself cannot be locked there: the lock is held on a file of
    // its own beside it, open for as long as the folder is.
    mutable std::intptr_t lockFile = -1;
#endif
};

}  // namespace panelcast::platform
