/*
 * Implements File and the path functions on POSIX calls. An open yields a descriptor that a File
 * owns until it is closed, moved away or handed to a C stream; -1 marks a File that owns nothing.
 * Questions about a path or a descriptor end in InfoFromStat, so both give the same FileInfo. A
 * failing call fills the caller's error and returns an empty or false result; error is left alone
 * on success, so look at the result first.
 */
#include "converter/platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "converter/platform/posix_error.h"
#include "converter/platform/posix_info.h"

namespace panelcast::platform {

// Shared by the path and descriptor queries. A type that none of the tests knows stays Other.
FileInfo InfoFromStat(const struct stat& info) {
    FileKind kind = FileKind::Other;
    if (S_ISREG(info.st_mode))
        kind = FileKind::Regular;
    else if (S_ISDIR(info.st_mode))
        kind = FileKind::Folder;
    else if (S_ISLNK(info.st_mode))
        kind = FileKind::Link;
    else if (S_ISFIFO(info.st_mode))
        kind = FileKind::Fifo;
    else if (S_ISCHR(info.st_mode))
        kind = FileKind::CharacterDevice;
    else if (S_ISBLK(info.st_mode))
        kind = FileKind::BlockDevice;
    else if (S_ISSOCK(info.st_mode))
        kind = FileKind::Socket;
    // The values follow the order in which FileInfo declares its fields; reordering the struct
    // would silently mix up the numbers.
    return {kind,
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::uint64_t>(info.st_nlink),
            static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino),
            {info.st_mtim.tv_sec, info.st_mtim.tv_nsec},
            {info.st_ctim.tv_sec, info.st_ctim.tv_nsec}};
}

// A failure to close is lost here. Code that must know whether its data arrived calls Close first.
File::~File() {
    if (handle >= 0) ::close(static_cast<int>(handle));
}

File::File(File&& other) noexcept : handle(std::exchange(other.handle, -1)) {}

// Without the self-check, moving a File onto itself would close the descriptor and then keep its
// dead number.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (handle >= 0) ::close(static_cast<int>(handle));
        handle = std::exchange(other.handle, -1);
    }
    return *this;
}

std::optional<File> File::OpenForReading(const std::string& path, SystemError& error) {
    // O_NONBLOCK stays on the descriptor after the open. Links are followed and a folder opens as
    // well, so a caller that needs a regular file has to ask Info.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    return File(fd);
}

std::optional<File> File::CreateAtPath(const std::string& path, SystemError& error) {
    // O_NOFOLLOW covers only the last part of the path; links in the folders before it are still
    // followed. With O_NONBLOCK, a FIFO without a reader fails at once. The process's umask takes
    // its bits off 0666. Writes do not wait either until SetBlocking is called.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    return File(fd);
}

std::optional<FileInfo> InfoOfDescriptor(int fd, SystemError& error) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = LastError();
        return std::nullopt;
    }
    return InfoFromStat(info);
}

std::optional<FileInfo> File::Info(SystemError& error) const {
    return InfoOfDescriptor(static_cast<int>(handle), error);
}

// pread takes its own offset and leaves the file's position alone. If 10 bytes are asked for at
// 100 and 4 arrive, the next call asks for 6 at 104. An offset at or past the end gives 0, not an
// error; a failure after some bytes drops the count.
std::optional<std::size_t> File::ReadAt(std::uint64_t offset, void* into, std::size_t size,
                                        SystemError& error) const {
    auto* at = static_cast<char*>(into);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(static_cast<int>(handle), at + got, size - got, static_cast<off_t>(offset + got));
        // A signal interrupted the call before it read anything, so the same request is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = LastError();
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// A size of 0 succeeds without a call. After a failure part of the data may already be written,
// and how much is not reported.
bool File::WriteAll(const void* data, std::size_t size, SystemError& error) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(static_cast<int>(handle), at, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = LastError();
            return false;
        }
        if (written == 0) {
            // The disk took nothing more without saying why.
            error = ErrorOf(Fault::NoSpace);
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A length beyond the end extends the file with zero bytes. The write position does not move.
bool File::Truncate(std::uint64_t length, SystemError& error) {
    if (::ftruncate(static_cast<int>(handle), static_cast<off_t>(length)) == 0) return true;
    error = LastError();
    return false;
}

// The flags are read first and written back without O_NONBLOCK, so others such as O_APPEND
// survive.
void File::SetBlocking() {
    const int fd = static_cast<int>(handle);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

bool File::Close(SystemError& error) {
    if (handle < 0) {
        error = ErrorOf(Fault::Closed);
        return false;
    }
    // The handle is given up before the result is known. A failed close must not be repeated, as
    // the number may by then belong to another file.
    const bool closed = ::close(static_cast<int>(std::exchange(handle, -1))) == 0;
    if (!closed) error = LastError();
    return closed;
}

// On failure the File still owns the descriptor. On success the handle is cleared, or both the
// stream and the destructor would close it.
std::FILE* File::ToStream(const char* mode, SystemError& error) {
    std::FILE* stream = ::fdopen(static_cast<int>(handle), mode);
    if (!stream) {
        error = LastError();
        return nullptr;
    }
    handle = -1;
    return stream;
}

std::optional<FileInfo> InfoOfPath(const std::string& path, Links links, SystemError& error) {
    struct stat info {};
    const int result = links == Links::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0) {
        error = LastError();
        return std::nullopt;
    }
    return InfoFromStat(info);
}

// The kind is checked before the permission, since access alone would also accept a folder. Every
// failure simply counts as no.
bool IsReadableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// Removes one name, and a link itself rather than its target; other hard links keep the contents.
bool RemovePath(const std::string& path, SystemError& error) {
    if (::unlink(path.c_str()) == 0) return true;
    error = LastError();
    return false;
}

bool RenamePath(const std::string& from, const std::string& to, SystemError& error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    error = LastError();
    return false;
}

// Parent folders are not created, and the umask reduces 0777.
bool MakeFolder(const std::string& path, SystemError& error) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    error = LastError();
    return false;
}

std::string CurrentFolder(SystemError& error) {
    std::string path(256, '\0');
    while (::getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE) {
            error = LastError();
            return {};
        }
        // ERANGE means the buffer was too small, so it grows from 256 to 512, 1024 and so on.
        path.resize(path.size() * 2);
    }
    // The string is still as long as the buffer; cut it at the terminator getcwd wrote.
    path.resize(std::strlen(path.c_str()));
    return path;
}

}  // namespace panelcast::platform
