#include "converter/output/package_writer.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/output/package.h"

namespace panelcast {
namespace {

std::string Reason(std::string_view what, int error) { return std::string(what) + std::strerror(error); }

bool IsDots(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Writes all of data to fd, going on after a short write. False with errno
// set (ENOSPC when the disk took nothing more without saying why).
bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Opens name in the folder dirFd for writing, creating it. Whatever stands
// under that name and is not a regular file of its own (a symbolic link, a
// FIFO, a device, a second hard link) is removed first and replaced, never
// written through. With append the regular file there is kept and opened
// for appending, and *length, when given, is set to its length; without, it
// is replaced as well.
int OpenReplacing(int dirFd, const char* name, bool append, off_t* length = nullptr) {
    // A new file, made with O_EXCL, is a regular file of ours at once: no
    // FIFO or link can be opened that way, so it needs neither O_NONBLOCK
    // nor a look at what was opened. Only the index, kept and appended to,
    // is opened as it stands and looked at.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND | O_NONBLOCK : O_EXCL);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = ::openat(dirFd, name, flags, 0666);
        if (fd >= 0) {
            if (!append) return fd;
            struct stat info {};
            if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink <= 1) {
                // The file is ours; writes to it may block on a full pipe no more.
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                if (length) *length = info.st_size;
                return fd;
            }
            ::close(fd);
        } else if (errno != EEXIST && errno != ELOOP && errno != ENXIO && errno != EWOULDBLOCK) {
            return -1;
        }
        // A folder in the way stays, and the creation fails with its reason.
        if (::unlinkat(dirFd, name, 0) != 0 && errno != ENOENT) return -1;
    }
    errno = EEXIST;
    return -1;
}

void ClearOpenFolder(int dirFd, const std::string& shownPath, Reporter& reporter) {
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        reporter.Report({shownPath, Reason("cannot list the folder: ", errno)});
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDots(entry->d_name)) continue;
        const std::string name = entry->d_name;
        std::string path = shownPath;
        if (!path.empty() && path.back() != kPathSeparator) path.push_back(kPathSeparator);
        path += name;
        struct stat info {};
        if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            const int child =
                ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                reporter.Report({path, Reason("cannot open the folder: ", errno)});
                continue;
            }
            ClearOpenFolder(child, path, reporter);
        } else if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0) {
            reporter.Report({path, Reason("cannot delete the file: ", errno)});
        }
    }
    ::closedir(dir);
}

}  // namespace

Problem OverwrittenProblem(std::string_view outputDir, std::string_view name, std::string_view earlierSource,
                           std::string_view source) {
    return {std::string(outputDir) + std::string(name),
            "written from " + std::string(earlierSource) + " and again from " + std::string(source) +
                ", which replaces it; the index names the one file for both (rename one of them)",
            ProblemKind::Warning};
}

bool IsIndexableName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\n\r\0", 4)) == std::string_view::npos;
}

void ClearFolderAt(int dirFd, const std::string& shownPath, Reporter& reporter) {
    const int own = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        reporter.Report({shownPath, Reason("cannot list the folder: ", errno)});
        return;
    }
    // fdopendir reads from the descriptor's offset, which a dup shares.
    ::lseek(own, 0, SEEK_SET);
    ClearOpenFolder(own, shownPath, reporter);
}

OutputFolderWriter::OutputFolderWriter(std::string currentDir, Opening opening)
    : currentDir(std::move(currentDir)),
      outputDir(OutputDirOf(this->currentDir)),
      settings(SettingsPathOf(this->currentDir)),
      opening(opening) {}

OutputFolderWriter::~OutputFolderWriter() { Close(); }

bool OutputFolderWriter::Open(bool create, std::string* error) {
    Close();
    const std::string path = OutputFolderOf(currentDir);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT || !create) {
            if (error) *error = Reason("cannot open the output folder: ", errno);
            return false;
        }
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            if (error) *error = Reason("cannot create the output folder: ", errno);
            return false;
        }
        if (::lstat(path.c_str(), &info) != 0) {
            if (error) *error = Reason("cannot open the output folder: ", errno);
            return false;
        }
    }
    if (S_ISLNK(info.st_mode)) {
        if (error)
            *error = "the output folder is a symbolic link; it must be a real folder, so nothing is written";
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (error)
            *error = "the output folder is in the way of something that is not a folder; nothing is written";
        return false;
    }
    // O_NOFOLLOW: a link put in its place since the look is refused too.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno == ELOOP || errno == ENOTDIR
                         ? "the output folder is no longer a real folder; nothing is written"
                         : Reason("cannot open the output folder: ", errno);
        return false;
    }
    std::lock_guard hold(lock);
    folderFd = fd;
    keptOpen = true;
    writtenFrom.clear();
    return true;
}

bool OutputFolderWriter::IsOpen() const {
    std::lock_guard hold(lock);
    return folderFd >= 0;
}

bool OutputFolderWriter::IsCurrent() const {
    std::lock_guard hold(lock);
    if (folderFd < 0) return false;
    const std::string path = OutputFolderOf(currentDir);
    struct stat there {
    }, held{};
    return ::lstat(path.c_str(), &there) == 0 && S_ISDIR(there.st_mode) && ::fstat(folderFd, &held) == 0 &&
           there.st_dev == held.st_dev && there.st_ino == held.st_ino;
}

OutputFolderWriter::LockResult OutputFolderWriter::Lock(bool wait, std::string* error) {
    int fd;
    {
        std::lock_guard hold(lock);
        fd = folderFd;
    }
    if (fd < 0) {
        if (error) *error = "the output folder is not open";
        return LockResult::Failed;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return LockResult::Taken;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return LockResult::Busy;
        if (error) *error = Reason("cannot lock the output folder: ", errno);
        return LockResult::Failed;
    }
}

void OutputFolderWriter::HoldIndex() {
    std::lock_guard hold(appendLock);
    holdIndex = true;
}

void OutputFolderWriter::ReleaseIndex() {
    if (indexFd >= 0) ::close(indexFd);
    indexFd = -1;
}

void OutputFolderWriter::Close() {
    // Entries of an item nobody ended go in before the index is let go.
    std::string unended;
    {
        std::lock_guard hold(appendLock);
        unended.swap(itemEntries);
    }
    if (!unended.empty()) AppendEntries(unended, nullptr);
    {
        std::lock_guard hold(appendLock);
        ReleaseIndex();
    }
    std::lock_guard hold(lock);
    if (folderFd >= 0) ::close(folderFd);  // also ends the lock
    folderFd = -1;
    keptOpen = false;
}

void OutputFolderWriter::Clear(Reporter& reporter) {
    {
        // The index goes with the rest; the next append makes it again.
        std::lock_guard hold(appendLock);
        ReleaseIndex();
    }
    std::string error;
    const int fd = OpenedFolder(&error);
    if (fd < 0) {
        reporter.Report({outputDir, error});
        return;
    }
    ClearFolderAt(fd, outputDir, reporter);
    std::lock_guard hold(lock);
    writtenFrom.clear();
}

int OutputFolderWriter::OpenedFolder(std::string* error) {
    std::lock_guard hold(lock);
    if (folderFd >= 0) return folderFd;
    if (opening == Opening::Explicit) {
        if (error) *error = "the output folder is not open";
        return -1;
    }
    // Opened for this item only: the same checks as Open, but quietly
    // refusing a link or a non-folder with the reason of the failed create.
    const std::string path = OutputFolderOf(currentDir);
    folderFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0 && error) *error = std::strerror(errno);
    return folderFd;
}

void OutputFolderWriter::BeginItem(std::string_view source, Reporter& reporter) {
    std::lock_guard hold(lock);
    itemSource = source;
    itemReporter = &reporter;
    if (!keptOpen && folderFd >= 0) {
        ::close(folderFd);
        folderFd = -1;
    }
    itemFiles.clear();
    itemIndexStart = -1;
}

bool OutputFolderWriter::CreateFile(std::string_view name, const void* data, std::size_t size,
                                    std::string* error) {
    if (!IsIndexableName(name)) {
        if (error)
            *error =
                "cannot create the file: its name holds a line feed, a carriage return or a separator, which "
                "the index cannot carry";
        return false;
    }
    std::string reason;
    const int dirFd = OpenedFolder(&reason);
    if (dirFd < 0) {
        if (error) *error = "cannot create the file: " + reason;
        return false;
    }
    const std::string file(name);
    const int fd = OpenReplacing(dirFd, file.c_str(), /*append=*/false);
    if (fd < 0) {
        if (error) *error = Reason("cannot create the file: ", errno);
        return false;
    }
    bool whole = WriteAll(fd, data, size);
    int savedErrno = whole ? 0 : errno;
    if (::close(fd) != 0 && whole) {
        whole = false;
        savedErrno = errno;
    }
    if (whole) return true;
    ::unlinkat(dirFd, file.c_str(), 0);
    if (error) *error = Reason("cannot write the file whole: ", savedErrno ? savedErrno : EIO);
    return false;
}

int OutputFolderWriter::OpenIndex(std::string* error, off_t* length) {
    std::string reason;
    const int dirFd = OpenedFolder(&reason);
    if (dirFd < 0) {
        if (error) *error = "cannot open the index: " + reason;
        return -1;
    }
    const int fd = OpenReplacing(dirFd, kIndexFileName, /*append=*/true, length);
    if (fd < 0 && error) *error = Reason("cannot open the index: ", errno);
    return fd;
}

bool OutputFolderWriter::AppendEntries(std::string_view entries, std::string* error) {
    // One appender at a time in this process; the folder's lock keeps other
    // runs out.
    std::unique_lock hold(appendLock);
    off_t start = -1;
    const int fd = indexFd >= 0 ? indexFd : OpenIndex(error, &start);
    if (fd < 0) return false;
    if (fd == indexFd) start = static_cast<off_t>(indexLength);
    {
        std::lock_guard item(lock);
        if (itemIndexStart < 0) itemIndexStart = start;
    }
    const bool whole = WriteAll(fd, entries.data(), entries.size());
    const int writeErrno = errno;
    // A short append leaves a torn line; cut the file back to where it was.
    if (!whole && start >= 0) (void)::ftruncate(fd, start);
    if (holdIndex) {
        // Kept open for the next append, which writes where this one ends.
        indexFd = fd;
        indexLength = start + static_cast<off_t>(whole ? entries.size() : 0);
        if (whole) return true;
        if (error) *error = Reason("cannot append to the index: ", writeErrno);
        return false;
    }
    const bool closed = ::close(fd) == 0;
    if (!whole) {
        if (error) *error = Reason("cannot append to the index: ", writeErrno);
        return false;
    }
    if (!closed) {
        if (error) *error = Reason("cannot close the index: ", errno);
        return false;
    }
    return true;
}

void OutputFolderWriter::RemoveFile(std::string_view name) {
    const int dirFd = OpenedFolder(nullptr);
    if (dirFd >= 0 && IsIndexableName(name)) ::unlinkat(dirFd, std::string(name).c_str(), 0);
    std::lock_guard hold(lock);
    if (const auto written = writtenFrom.find(name); written != writtenFrom.end()) writtenFrom.erase(written);
}

void OutputFolderWriter::NoteWritten(std::string_view name, std::string_view source, Reporter* reporter) {
    std::string earlier;
    {
        std::lock_guard hold(lock);
        auto written = writtenFrom.find(name);
        if (written == writtenFrom.end()) {
            writtenFrom.emplace(name, source);
            return;
        }
        if (written->second == source) return;
        earlier = std::exchange(written->second, std::string(source));
    }
    // Reported without the lock: a reporter may take locks of its own.
    if (reporter) reporter->Report(OverwrittenProblem(outputDir, name, earlier, source));
}

bool OutputFolderWriter::WriteWholeFile(std::string_view name, const void* data, std::size_t size,
                                        std::string* error) {
    if (!CreateFile(name, data, size, error)) return false;
    std::string source;
    Reporter* reporter;
    {
        std::lock_guard hold(lock);
        itemFiles.emplace_back(name);
        source = itemSource;
        reporter = itemReporter;
    }
    NoteWritten(name, source, reporter);
    return true;
}

bool OutputFolderWriter::AppendIndexEntry(std::string_view entry, std::string* error) {
    {
        std::lock_guard hold(appendLock);
        if (holdIndex) {
            itemEntries.append(entry);
            return true;
        }
    }
    return AppendEntries(entry, error);
}

bool OutputFolderWriter::EndItem(std::string* error) {
    std::string entries;
    {
        std::lock_guard hold(appendLock);
        entries.swap(itemEntries);
    }
    if (entries.empty() || AppendEntries(entries, error)) return true;
    std::vector<std::string> files;
    {
        std::lock_guard hold(lock);
        files.swap(itemFiles);
    }
    for (const auto& name : files) RemoveFile(name);
    return false;
}

void OutputFolderWriter::DropItem() {
    {
        std::lock_guard hold(appendLock);
        itemEntries.clear();  // held back, so never in the index
    }
    std::vector<std::string> files;
    long long indexStart;
    {
        std::lock_guard hold(lock);
        files.swap(itemFiles);
        indexStart = itemIndexStart;
        itemIndexStart = -1;
    }
    for (const auto& name : files) RemoveFile(name);
    if (indexStart < 0) return;
    std::unique_lock hold(appendLock);
    if (indexFd >= 0) {
        if (indexLength > indexStart && ::ftruncate(indexFd, static_cast<off_t>(indexStart)) == 0)
            indexLength = indexStart;
        return;
    }
    const int dirFd = OpenedFolder(nullptr);
    if (dirFd < 0) return;
    const int fd = ::openat(dirFd, kIndexFileName, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > indexStart)
        (void)::ftruncate(fd, static_cast<off_t>(indexStart));
    ::close(fd);
}

void RemoveStaleScratchFolders(const std::string& currentDir) {
    constexpr std::string_view prefix = ".panelcast-convert-";
    const int top = ::open(currentDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return;
    DIR* dir = ::fdopendir(top);
    if (!dir) {
        ::close(top);
        return;
    }
    auto isAlnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        bool matches = true;
        for (char c : name.substr(prefix.size())) matches = matches && isAlnum(c);
        if (matches) candidates.emplace_back(name);
    }
    for (const auto& name : candidates) {
        const int scratch =
            ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (scratch < 0) continue;
        DIR* inside = ::fdopendir(scratch);
        if (!inside) {
            ::close(scratch);
            continue;
        }
        // Only what the old run made: links named 0, 1, 2 ... and nothing else.
        std::vector<std::string> links;
        bool onlyLinks = true;
        while (const dirent* entry = ::readdir(inside)) {
            if (IsDots(entry->d_name)) continue;
            const std::string_view link = entry->d_name;
            struct stat info {};
            const bool numbered = link.find_first_not_of("0123456789") == std::string_view::npos;
            if (!numbered || ::fstatat(::dirfd(inside), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISLNK(info.st_mode)) {
                onlyLinks = false;
                break;
            }
            links.emplace_back(link);
        }
        if (onlyLinks) {
            for (const auto& link : links) ::unlinkat(::dirfd(inside), link.c_str(), 0);
            ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR);
        }
        ::closedir(inside);
    }
    ::closedir(dir);
}

}  // namespace panelcast
