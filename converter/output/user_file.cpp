#include "converter/output/user_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/output/ascii.h"
#include "converter/output/package.h"

namespace panelcast {

bool HasFileExtension(const std::string& path, std::string_view extension) {
    const std::string name = FileNameOf(path);
    if (name.size() <= extension.size()) return false;
    return EndsWithNoCase(name, extension);
}

int CreateUserFile(const std::string& path, std::string& error) {
    // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a
    // reader; it is refused below anyway.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno == ELOOP ? "is a symbolic link; it is not written through"
                               : std::string("cannot create the file: ") + std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "is not a regular file; nothing is written to it";
        return -1;
    }
    return fd;
}

bool WriteUserFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
    const int fd = CreateUserFile(path, error);
    if (fd < 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    int savedErrno = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            savedErrno = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && savedErrno == 0) savedErrno = errno;
    if (done == size && savedErrno == 0) return true;
    ::unlink(path.c_str());
    error = std::string("cannot write the file whole: ") + std::strerror(savedErrno ? savedErrno : EIO);
    return false;
}

}  // namespace panelcast
