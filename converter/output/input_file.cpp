#include "converter/output/input_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace panelcast {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

}  // namespace

InputFile::~InputFile() {
    if (fd >= 0) ::close(fd);
}

InputFault InputFile::Open(const std::string& path, std::string& why) {
    if (fd >= 0) ::close(fd);
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot open the file: ") + std::strerror(errno);
        return InputFault::CannotOpen;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        why = std::string("cannot open the file: ") + std::strerror(errno);
        ::close(fd);
        fd = -1;
        return InputFault::CannotOpen;
    }
    if (S_ISDIR(info.st_mode)) {
        why = std::string("cannot open the file: ") + std::strerror(EISDIR);
        ::close(fd);
        fd = -1;
        return InputFault::CannotOpen;
    }
    if (!S_ISREG(info.st_mode)) {
        why = std::string("is ") + KindOf(info.st_mode) + ", not a regular file; it is not read";
        ::close(fd);
        fd = -1;
        return InputFault::NotRegularFile;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    modifiedSeconds = info.st_mtim.tv_sec;
    modifiedNanoseconds = info.st_mtim.tv_nsec;
    return InputFault::None;
}

bool InputFile::Changed() const {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return true;
    return static_cast<std::uint64_t>(info.st_size) != size || info.st_mtim.tv_sec != modifiedSeconds ||
           info.st_mtim.tv_nsec != modifiedNanoseconds;
}

InputFault InputFile::Read(std::uint64_t offset, std::size_t limit, std::string& bytes, std::string& why,
                           bool* more) {
    bytes.clear();
    if (more) *more = false;
    if (fd < 0) {
        why = std::string("cannot read the file: ") + std::strerror(EBADF);
        return InputFault::CannotRead;
    }
    // The file may have grown since it was opened; one byte past the limit
    // tells whether it goes on.
    const std::size_t want = limit + (more ? 1 : 0);
    bytes.resize(want);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, bytes.data() + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot read the file: ") + std::strerror(errno);
            bytes.clear();
            return InputFault::CannotRead;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (more && got > limit) {
        *more = true;
        got = limit;
    }
    bytes.resize(got);
    return InputFault::None;
}

InputFault ReadInput(const std::string& path, std::uint64_t offset, std::size_t limit, std::string& bytes,
                     std::string& why, bool* more) {
    InputFile file;
    const InputFault fault = file.Open(path, why);
    if (fault != InputFault::None) {
        bytes.clear();
        return fault;
    }
    return file.Read(offset, limit, bytes, why, more);
}

}  // namespace panelcast
