/*
 * Reaches files through an open descriptor: names go to the *at calls together with the folder's
 * own descriptor, so a lookup starts at that folder and not at a path that may have changed. A
 * descriptor comes from Open, OpenFolder or OpenParent, belongs to one Folder at a time, and is
 * closed by the destructor or by move assignment. Files are opened through OpenIn, which adds the
 * flags they have in common. A failed system call generally leaves its reason in error and gives
 * an empty or false result.
 */
#include "converter/platform/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "converter/platform/posix_error.h"
#include "converter/platform/posix_info.h"

namespace panelcast::platform {
namespace {

// O_DIRECTORY makes the open fail on anything but a folder, so the kind needs no check afterwards;
// O_CLOEXEC keeps the descriptor out of programs started by exec.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

Folder::~Folder() {
    if (handle >= 0) ::close(static_cast<int>(handle));
}

Folder::Folder(Folder&& other) noexcept : handle(std::exchange(other.handle, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    // Without this test a self-assignment would close the descriptor and then keep its number.
    if (this != &other) {
        if (handle >= 0) ::close(static_cast<int>(handle));
        handle = std::exchange(other.handle, -1);
    }
    return *this;
}

std::optional<Folder> Folder::Open(const std::string& path, Links links, SystemError& error) {
    // O_NOFOLLOW concerns the last part of the path alone: for a/b/c, links at a and b are still
    // followed.
    const int fd = ::open(path.c_str(), kFolderFlags | (links == Links::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    return Folder(fd);
}

std::optional<Folder> Folder::OpenFolder(const std::string& name, SystemError& error) const {
    const int fd = ::openat(static_cast<int>(handle), name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    return Folder(fd);
}

std::optional<Folder> Folder::OpenParent(SystemError& error) const {
    // No O_NOFOLLOW here, since ".." is no symbolic link. In the root folder it is the root again,
    // so a walk upwards has to notice that the folder no longer changes.
    const int fd = ::openat(static_cast<int>(handle), "..", kFolderFlags);
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    return Folder(fd);
}

std::optional<FileInfo> Folder::Info(SystemError& error) const {
    return InfoOfDescriptor(static_cast<int>(handle), error);
}

std::optional<std::uint64_t> Folder::MountId(SystemError& error) const {
#if defined(__linux__) && defined(STATX_MNT_ID)
    struct statx info {};
    if (::statx(static_cast<int>(handle), "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) {
        // A kernel before statx: it does not tell.
        if (errno == ENOSYS) return 0;
        error = LastError();
        return std::nullopt;
    }
    // Kernels before 5.8 leave the mount out of the mask.
    return (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0;
#else
    (void)error;
    return 0;
#endif
}

std::optional<FileInfo> Folder::InfoOf(const std::string& name, Links links, SystemError& error) const {
    struct stat info {};
    // Links::Refuse does not make a link an error here: the link itself is described, where Follow
    // describes what it names.
    if (::fstatat(static_cast<int>(handle), name.c_str(), &info,
                  links == Links::Refuse ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
        error = LastError();
        return std::nullopt;
    }
    return InfoFromStat(info);
}

namespace {

std::optional<File> OpenIn(std::intptr_t folder, const std::string& name, int flags, SystemError& error,
                           File (*make)(int)) {
    // The mode counts only when O_CREAT makes the file, less the bits of the umask: with 022, 0666
    // becomes 0644.
    const int fd = ::openat(static_cast<int>(folder), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    return make(fd);
}

}  // namespace

std::optional<File> Folder::CreateFile(const std::string& name, SystemError& error) const {
    return OpenIn(handle, name, O_WRONLY | O_CREAT | O_EXCL, error, [](int fd) { return File(fd); });
}

std::optional<File> Folder::OpenForAppending(const std::string& name, SystemError& error) const {
    // O_NONBLOCK makes the open of a FIFO without a reader fail at once instead of waiting for
    // one. O_APPEND puts each write at the end as it is then, even when another process has added
    // to the file.
    return OpenIn(handle, name, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK, error,
                  [](int fd) { return File(fd); });
}

std::optional<File> Folder::OpenForWriting(const std::string& name, SystemError& error) const {
    return OpenIn(handle, name, O_WRONLY | O_NONBLOCK, error, [](int fd) { return File(fd); });
}

bool Folder::Remove(const std::string& name, SystemError& error) const {
    if (::unlinkat(static_cast<int>(handle), name.c_str(), 0) == 0) return true;
    error = LastError();
    return false;
}

bool Folder::RemoveFolder(const std::string& name, SystemError& error) const {
    if (::unlinkat(static_cast<int>(handle), name.c_str(), AT_REMOVEDIR) == 0) return true;
    error = LastError();
    return false;
}

bool Folder::Rename(const std::string& from, const std::string& to, SystemError& error) const {
    const int fd = static_cast<int>(handle);
    if (::renameat(fd, from.c_str(), fd, to.c_str()) == 0) return true;
    error = LastError();
    return false;
}

bool Folder::Link(const std::string& name, const std::string& also, SystemError& error) const {
    const int fd = static_cast<int>(handle);
    // Flags of 0 leave a link at name unfollowed; AT_SYMLINK_FOLLOW would give the second name to
    // its target.
    if (::linkat(fd, name.c_str(), fd, also.c_str(), 0) == 0) return true;
    error = LastError();
    return false;
}

bool Folder::List(const std::function<bool(const std::string& name)>& each, SystemError& error) const {
    return ListWithKinds([&](const std::string& name, FileKind) { return each(name); }, error);
}

bool Folder::ListWithKinds(const std::function<bool(const std::string& name, FileKind kind)>& each,
                           SystemError& error) const {
    // The listing gets a descriptor of its own, which it closes; a copy
    // shares the offset, so it starts again from the first entry.
    const int own = ::fcntl(static_cast<int>(handle), F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        error = LastError();
        return false;
    }
    ::lseek(own, 0, SEEK_SET);
    // From here on the stream owns the descriptor and closedir closes it; only when fdopendir
    // fails is it still ours to close.
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        error = LastError();
        ::close(own);
        return false;
    }
    std::string name;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        name = entry->d_name;
        // Stays Other when the listing gives no known kind and the lookup fails too, as when the
        // entry was removed meanwhile; the name is passed on all the same.
        FileKind kind = FileKind::Other;
        switch (entry->d_type) {
            case DT_REG: kind = FileKind::Regular; break;
            case DT_DIR: kind = FileKind::Folder; break;
            case DT_LNK: kind = FileKind::Link; break;
            case DT_FIFO: kind = FileKind::Fifo; break;
            case DT_CHR: kind = FileKind::CharacterDevice; break;
            case DT_BLK: kind = FileKind::BlockDevice; break;
            case DT_SOCK: kind = FileKind::Socket; break;
            default: {
                // The file system does not say in its listing.
                struct stat info {};
                if (::fstatat(static_cast<int>(handle), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                    kind = InfoFromStat(info).kind;
                break;
            }
        }
        if (!each(name, kind)) break;
    }
    ::closedir(dir);
    return true;
}

Folder::LockResult Folder::Lock(bool wait, SystemError& error) const {
    for (;;) {
        // The lock belongs to the open file description, which the copy made in ListWithKinds
        // shares, so closing that copy does not release it. A wait broken off by a signal (EINTR)
        // starts again.
        if (::flock(static_cast<int>(handle), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return LockResult::Taken;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return LockResult::Busy;
        error = LastError();
        return LockResult::Failed;
    }
}

}  // namespace panelcast::platform
