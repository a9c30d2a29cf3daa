/*
 * Implements File and the path functions on Win32 calls, with paths widened from UTF-8 on the way
 * in. Opens pass through Opened, which turns a raw handle into an owning File or an error, and
 * queries by path or by File meet in InfoOfHandle. As on POSIX, -1 marks a File that owns nothing,
 * and moving, closing or handing over to a C stream leaves that value behind. Reads and writes are
 * cut into pieces because Win32 counts bytes in 32 bits.
 */
#include <fcntl.h>
#include <io.h>
#include "converter/platform/win32_util.h"  // first: it includes windows.h and tames its macros

#include <utility>

#include "converter/platform/file.h"

namespace panelcast::platform {
namespace {

// Lets others read, write, rename or delete the file while it is open here, as POSIX does. Windows
// would otherwise refuse them for as long as the handle lives.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// 100 ns ticks since 1601 as seconds and nanoseconds since 1970.
FileTime FromTicks(std::int64_t ticks) {
    constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
    const std::int64_t since1970 = ticks - kTicksTo1970;
    std::int64_t seconds = since1970 / 10000000, rest = since1970 % 10000000;
    // Division rounds towards zero, so a time before 1970 can leave a negative rest. One tick
    // before 1970 gives 0 seconds and rest -1, which becomes -1 seconds and 9999999 ticks, or
    // 999999900 ns.
    if (rest < 0) rest += 10000000, --seconds;
    return {seconds, rest * 100};
}

void CloseIfOpen(std::intptr_t handle) {
    if (handle >= 0) ::CloseHandle(AsHandle(handle));
}

// File's constructor from a handle is private and this helper is no member, so the callers pass in
// a lambda that, written inside a File member, may use it.
std::optional<File> Opened(HANDLE handle, SystemError& error, File (*make)(std::intptr_t)) {
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return std::nullopt;
    }
    return make(FromHandle(handle));
}

}  // namespace

// Only a disk file gets size, links, identity and times. Character devices and pipes return with
// their kind alone and zeros elsewhere, so SameFileAs cannot tell two of them apart.
std::optional<FileInfo> InfoOfHandle(HANDLE handle, SystemError& error) {
    FileInfo info;
    switch (::GetFileType(handle)) {
        case FILE_TYPE_CHAR: info.kind = FileKind::CharacterDevice; return info;
        case FILE_TYPE_PIPE: info.kind = FileKind::Fifo; return info;
        case FILE_TYPE_DISK: break;
        default:
            // An unknown type is the answer both for a failed call and for a handle of no known
            // type; only the last error separates them. Without an error the kind stays Other.
            if (::GetLastError() != NO_ERROR) {
                error = LastError();
                return std::nullopt;
            }
            return info;
    }
    BY_HANDLE_FILE_INFORMATION details{};
    FILE_BASIC_INFO basic{};
    // Two calls are needed: the first gives link count, volume and file index, and only the second
    // gives the time of the last change to the file's details.
    if (!::GetFileInformationByHandle(handle, &details) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        error = LastError();
        return std::nullopt;
    }
    // Tested before the folder attribute, because a link to a folder carries both. A link shows up
    // here only if the handle was opened on the link itself.
    if (details.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        info.kind = FileKind::Link;
    else if (details.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        info.kind = FileKind::Folder;
    else
        info.kind = FileKind::Regular;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    info.size = (std::uint64_t{details.nFileSizeHigh} << 32) | details.nFileSizeLow;
    info.links = details.nNumberOfLinks;
    info.device = details.dwVolumeSerialNumber;
    info.inode = (std::uint64_t{details.nFileIndexHigh} << 32) | details.nFileIndexLow;
    info.modified = FromTicks(basic.LastWriteTime.QuadPart);
    info.changed = FromTicks(basic.ChangeTime.QuadPart);
    return info;
}

File::~File() { CloseIfOpen(handle); }

File::File(File&& other) noexcept : handle(std::exchange(other.handle, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        CloseIfOpen(handle);
        handle = std::exchange(other.handle, -1);
    }
    return *this;
}

std::optional<File> File::OpenForReading(const std::string& path, SystemError& error) {
    // Backup semantics let a folder be opened too, as on POSIX: the caller
    // looks at what it opened.
    return Opened(::CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                  error, [](std::intptr_t h) { return File(h); });
}

// Asks about the name first, since GetFileAttributesW describes a link itself and not its target.
// The invalid value has all bits set and would pass for a link, so it is ruled out before the bit
// test; a name that does not exist yet then goes on to be created.
std::optional<File> File::CreateAtPath(const std::string& path, SystemError& error) {
    const std::wstring wide = Widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        error = ErrorOf(Fault::Link);
        return std::nullopt;
    }
    // CREATE_ALWAYS empties a file that is already there. Write sharing is left out, so a second
    // writer is turned away while this handle is open.
    return Opened(::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                  error, [](std::intptr_t h) { return File(h); });
}

std::optional<FileInfo> File::Info(SystemError& error) const { return InfoOfHandle(AsHandle(handle), error); }

std::optional<std::size_t> File::ReadAt(std::uint64_t offset, void* into, std::size_t size,
                                        SystemError& error) const {
    auto* at = static_cast<char*>(into);
    std::size_t got = 0;
    while (got < size) {
        // The offset travels in two 32-bit halves: 4294967301 is sent as high 1 and low 5. Unlike
        // pread, ReadFile also moves the position of a handle opened this way, so a later WriteAll
        // would start where the read ended.
        OVERLAPPED where{};
        const std::uint64_t from = offset + got;
        where.Offset = static_cast<DWORD>(from);
        where.OffsetHigh = static_cast<DWORD>(from >> 32);
        // At most 1 GiB per call. A plain cast of 4 GiB to DWORD would give 0, and the empty read
        // would pass for the end of the file.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(AsHandle(handle), at + got, ask, &n, &where)) {
            // With an explicit offset, reading at the end is reported as an error, and so is a
            // pipe whose writer has gone. Both count as the end, and the bytes read so far are
            // returned.
            if (::GetLastError() == ERROR_HANDLE_EOF || ::GetLastError() == ERROR_BROKEN_PIPE) break;
            error = LastError();
            return std::nullopt;
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

// Writes from the handle's current position in pieces of at most 1 GiB, so 3 GiB takes at least
// three calls. A size of 0 succeeds at once; after a failure, part of the data may already be in
// the file.
bool File::WriteAll(const void* data, std::size_t size, SystemError& error) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(AsHandle(handle), at, ask, &written, nullptr)) {
            error = LastError();
            return false;
        }
        if (written == 0) {
            error = ErrorOf(Fault::NoSpace);
            return false;
        }
        at += written;
        size -= written;
    }
    return true;
}

// Sets the length directly, where SetEndOfFile would first need the file position moved there.
bool File::Truncate(std::uint64_t length, SystemError& error) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    if (::SetFileInformationByHandle(AsHandle(handle), FileEndOfFileInfo, &end, sizeof end)) return true;
    error = LastError();
    return false;
}

// Files here never wait on opening, so there is nothing to turn back.
void File::SetBlocking() {}

bool File::Close(SystemError& error) {
    if (handle < 0) {
        error = ErrorOf(Fault::Closed);
        return false;
    }
    // Cleared before the result is known, so neither the destructor nor a second Close touches the
    // handle again.
    const bool closed = ::CloseHandle(AsHandle(std::exchange(handle, -1))) != 0;
    if (!closed) error = LastError();
    return closed;
}

std::FILE* File::ToStream(const char* mode, SystemError& error) {
    // Binary: the C library would otherwise write every "\n" as "\r\n".
    const int fd = ::_open_osfhandle(handle, _O_BINARY | (mode[0] == 'r' ? _O_RDONLY : 0));
    // Up to here the File still owns the handle and will close it. The C library does not report
    // through the last error, hence the general fault.
    if (fd < 0) {
        error = ErrorOf(Fault::Other);
        return nullptr;
    }
    // The descriptor now owns the handle, so the File has to let go before anything else can fail.
    // If _fdopen then fails, _close releases both, and the File stays closed, unlike on POSIX.
    handle = -1;
    std::string binary = mode;
    // The mode needs the "b" as well as the descriptor: "w" becomes "wb", while "rb" stays as it
    // is.
    if (binary.find('b') == std::string::npos) binary += 'b';
    std::FILE* stream = ::_fdopen(fd, binary.c_str());
    if (!stream) {
        error = ErrorOf(Fault::Other);
        ::_close(fd);
    }
    return stream;
}

std::optional<FileInfo> InfoOfPath(const std::string& path, Links links, SystemError& error) {
    // Asking only for the attributes works even where the contents may not be read. Backup
    // semantics are required to open a folder, and the reparse flag opens a link instead of its
    // target.
    const HANDLE handle = ::CreateFileW(
        Widen(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return std::nullopt;
    }
    auto info = InfoOfHandle(handle, error);
    ::CloseHandle(handle);
    return info;
}

// Finds out by really opening the file for reading. A folder already fails there, as backup
// semantics are not asked for, and so does a file that another process holds without sharing
// reads.
bool IsReadableFile(const std::string& path) {
    const HANDLE handle = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    SystemError ignored;
    const auto info = InfoOfHandle(handle, ignored);
    ::CloseHandle(handle);
    return info && info->kind == FileKind::Regular;
}

// Deletes files only; a folder is refused. For a link, the link goes and its target stays.
bool RemovePath(const std::string& path, SystemError& error) {
    if (::DeleteFileW(Widen(path).c_str())) return true;
    error = LastError();
    return false;
}

// Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of turning into a copy and
// a delete.
bool RenamePath(const std::string& from, const std::string& to, SystemError& error) {
    if (::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    error = LastError();
    return false;
}

bool MakeFolder(const std::string& path, SystemError& error) {
    if (::CreateDirectoryW(Widen(path).c_str(), nullptr)) return true;
    error = LastError();
    return false;
}

std::string CurrentFolder(SystemError& error) {
    // Sizes here count wide characters, not bytes.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
        if (length == 0) {
            error = LastError();
            return {};
        }
        // Too small a buffer gives the size it needs, its terminator counted.
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        // A path of 300 characters does not fit in 260, so the call returns 301; the next one
        // returns 300, which is below the new size and ends the loop. It is a loop because the
        // current folder may change to a longer one between calls.
        path.resize(length);
    }
}

}  // namespace panelcast::platform
