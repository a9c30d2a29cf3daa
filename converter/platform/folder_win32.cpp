/*
 * Does on Windows what openat and its kin do on POSIX: OpenIn has NtCreateFile open a name
 * relative to the folder's handle, and the methods for files, folders, renames and listings build
 * on it. It opens a link as itself, so callers that must not have one go through RefuseLink,
 * directly or by way of FileFrom. Where a path is needed (the parent, the target of a link, the
 * lock file), FinalPath asks for the folder's present one. A Folder owns its handle and, once Lock
 * has opened it, that of the lock file; both move and close together.
 */
#include <winternl.h>
#include "converter/platform/win32_util.h"  // first: it includes windows.h and tames its macros

#include <utility>
#include <vector>

#include "converter/platform/folder.h"

namespace panelcast::platform {
namespace {

// Sharing delete as well lets others rename or remove what is held open here; a narrower mode
// would make such opens fail with a sharing violation.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ULONG kNoWait = FILE_SYNCHRONOUS_IO_NONALERT;

void CloseIfOpen(std::intptr_t handle) {
    if (handle >= 0) ::CloseHandle(AsHandle(handle));
}

// Opens name relative to the folder handle, as openat does: the folder may
// have been renamed since, and a link or junction named name is opened as
// itself, never followed.
// A whole path given as the name is taken as it stands, as openat takes one.
HANDLE OpenIn(std::intptr_t folder, const std::string& name, ACCESS_MASK access, ULONG disposition,
              ULONG options, SystemError& error) {
    std::wstring wide = Widen(name);
    // NtCreateFile takes only the backslash as a separator, without the conversion Win32 calls do,
    // so a/b has to become a\b first.
    for (auto& c : wide)
        if (c == L'/') c = L'\\';
    HANDLE root = AsHandle(folder);
    if (wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\') {
        wide = L"\\??\\" + wide;
        root = nullptr;
    } else if (wide.size() >= 2 && wide[0] == L'\\' && wide[1] == L'\\') {
        wide = L"\\??\\UNC" + wide.substr(1);
        root = nullptr;
    }
    UNICODE_STRING objectName;
    objectName.Buffer = wide.data();
    // Counted in bytes and without a terminator: for abc it is 6. Buffer points into wide, which
    // therefore has to outlive the call.
    objectName.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    const NTSTATUS status =
        ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                       kShareAll, disposition, options | kNoWait | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (status < 0) {
        error = ErrorFromStatus(status);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// The whole path of what handle holds, as the system names it now; none,
// with the error, when it cannot be had.
std::optional<std::wstring> FinalPath(std::intptr_t handle, SystemError& error) {
    constexpr DWORD kLongest = 32768;
    std::wstring path(kLongest, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(AsHandle(handle), path.data(), kLongest, FILE_NAME_NORMALIZED);
    // On success the length leaves out the terminator; for too small a buffer it is the size
    // needed. So kLongest or more means that path was not filled.
    if (length == 0 || length >= kLongest) {
        error = LastError();
        return std::nullopt;
    }
    path.resize(length);
    return path;
}

// A link met where none is followed is refused as itself.
bool RefuseLink(HANDLE handle, SystemError& error) {
    // The handle is closed only when the result is true; on false the caller still owns it, also
    // when its kind could not be found out.
    SystemError ignored;
    const auto info = InfoOfHandle(handle, ignored);
    if (info && info->kind == FileKind::Link) {
        ::CloseHandle(handle);
        error = ErrorOf(Fault::Link);
        return true;
    }
    return false;
}

// Takes over the handle, which ends up in the File or is closed by RefuseLink. For
// INVALID_HANDLE_VALUE the OpenIn before it has already set error.
std::optional<File> FileFrom(HANDLE handle, bool refuseLink, SystemError& error,
                             File (*make)(std::intptr_t)) {
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    if (refuseLink && RefuseLink(handle, error)) return std::nullopt;
    return make(FromHandle(handle));
}

// Closes the handle in either case, and reads the error first because CloseHandle may change it.
// The name goes when the last handle to the file is closed, which is this one unless somebody else
// has it open.
bool MarkForDeletion(HANDLE handle, SystemError& error) {
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    const bool marked = ::SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
    if (!marked) error = LastError();
    ::CloseHandle(handle);
    return marked;
}

}  // namespace

Folder::~Folder() {
    CloseIfOpen(lockFile);
    CloseIfOpen(handle);
}

Folder::Folder(Folder&& other) noexcept
    : handle(std::exchange(other.handle, -1)), lockFile(std::exchange(other.lockFile, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        CloseIfOpen(lockFile);
        CloseIfOpen(handle);
        handle = std::exchange(other.handle, -1);
        lockFile = std::exchange(other.lockFile, -1);
    }
    return *this;
}

std::optional<Folder> Folder::Open(const std::string& path, Links links, SystemError& error) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. It opens plain files as
    // well, so the kind is checked below; with Links::Refuse a link is opened as itself and that
    // check turns it down.
    const HANDLE handle = ::CreateFileW(
        Widen(path).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return std::nullopt;
    }
    SystemError ignored;
    const auto info = InfoOfHandle(handle, ignored);
    if (!info || info->kind != FileKind::Folder) {
        ::CloseHandle(handle);
        error = ErrorOf(info && info->kind == FileKind::Link ? Fault::Link : Fault::NotFolder);
        return std::nullopt;
    }
    return Folder(FromHandle(handle));
}

std::optional<Folder> Folder::OpenFolder(const std::string& name, SystemError& error) const {
    // FILE_DIRECTORY_FILE refuses plain files, but a junction or a link to a folder gets through,
    // opened as itself, and is left for RefuseLink to catch.
    const HANDLE opened = OpenIn(handle, name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                 FILE_OPEN, FILE_DIRECTORY_FILE, error);
    if (opened == INVALID_HANDLE_VALUE || RefuseLink(opened, error)) return std::nullopt;
    return Folder(FromHandle(opened));
}

std::optional<Folder> Folder::OpenParent(SystemError& error) const {
    // NtCreateFile takes no ".." relative to a handle: the folder's own path
    // as the system has it now, less its last part.
    auto found = FinalPath(handle, error);
    if (!found) return std::nullopt;
    std::wstring& path = *found;
    const auto cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 == path.size()) {
        error = ErrorOf(Fault::NotFound);
        return std::nullopt;
    }
    path.resize(cut);
    return Open(Narrow(path), Links::Refuse, error);
}

std::optional<FileInfo> Folder::Info(SystemError& error) const {
    return InfoOfHandle(AsHandle(handle), error);
}

std::optional<std::uint64_t> Folder::MountId(SystemError&) const {
    // A volume mounted in a folder has a serial number of its own, which
    // is the device already.
    return 0;
}

std::optional<FileInfo> Folder::InfoOf(const std::string& name, Links links, SystemError& error) const {
    // A link is opened as itself, which already answers Links::Refuse; only Follow needs the
    // second look by path below.
    HANDLE opened = OpenIn(handle, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0, error);
    if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
    auto info = InfoOfHandle(opened, error);
    ::CloseHandle(opened);
    if (info && info->kind == FileKind::Link && links == Links::Follow) {
        // What the link names, reached by its whole path.
        const auto path = FinalPath(handle, error);
        if (!path) return std::nullopt;
        return InfoOfPath(Narrow(*path) + "\\" + name, Links::Follow, error);
    }
    return info;
}

std::optional<File> Folder::CreateFile(const std::string& name, SystemError& error) const {
    // FILE_CREATE fails when the name is taken, so what comes back is new and needs no check for a
    // link.
    return FileFrom(OpenIn(handle, name, GENERIC_WRITE, FILE_CREATE, FILE_NON_DIRECTORY_FILE, error), false,
                    error, [](std::intptr_t h) { return File(h); });
}

std::optional<File> Folder::OpenForAppending(const std::string& name, SystemError& error) const {
    // Append data alone: every write goes to the end, as O_APPEND's do.
    return FileFrom(OpenIn(handle, name, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_OPEN_IF,
                           FILE_NON_DIRECTORY_FILE, error),
                    true, error, [](std::intptr_t h) { return File(h); });
}

std::optional<File> Folder::OpenForWriting(const std::string& name, SystemError& error) const {
    return FileFrom(OpenIn(handle, name, GENERIC_WRITE, FILE_OPEN, FILE_NON_DIRECTORY_FILE, error), true,
                    error, [](std::intptr_t h) { return File(h); });
}

bool Folder::Remove(const std::string& name, SystemError& error) const {
    const HANDLE opened = OpenIn(handle, name, DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE, error);
    return opened != INVALID_HANDLE_VALUE && MarkForDeletion(opened, error);
}

bool Folder::RemoveFolder(const std::string& name, SystemError& error) const {
    // A folder that still has entries can be opened but not marked for deletion, so that error
    // comes from MarkForDeletion.
    const HANDLE opened = OpenIn(handle, name, DELETE, FILE_OPEN, FILE_DIRECTORY_FILE, error);
    return opened != INVALID_HANDLE_VALUE && MarkForDeletion(opened, error);
}

namespace {

// Gives what from names in folder a new name there, by rename or by link:
// FILE_RENAME_INFORMATION and FILE_LINK_INFORMATION are laid out alike.
bool NameAgain(std::intptr_t folder, const std::string& from, const std::string& to, bool replace,
               FILE_INFORMATION_CLASS how, ACCESS_MASK access, SystemError& error) {
    // What the handle holds is what gets the name: a link at from is opened, and so renamed or
    // linked, as itself.
    const HANDLE opened = OpenIn(folder, from, access, FILE_OPEN, 0, error);
    if (opened == INVALID_HANDLE_VALUE) return false;
    const std::wstring target = Widen(to);
    // The structure already counts one character of the name, so the buffer is slightly longer
    // than needed. The name goes in by its length in bytes, without a terminator.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + target.size() * sizeof(wchar_t));
    auto* name = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    name->ReplaceIfExists = replace;
    name->RootDirectory = AsHandle(folder);  // the new name is relative to the folder too
    name->FileNameLength = static_cast<ULONG>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), name->FileName);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtSetInformationFile(opened, &io, name, static_cast<ULONG>(buffer.size()), how);
    ::CloseHandle(opened);
    if (status >= 0) return true;
    error = ErrorFromStatus(status);
    return false;
}

constexpr auto kFileLinkInformation = static_cast<FILE_INFORMATION_CLASS>(11);

}  // namespace

bool Folder::Rename(const std::string& from, const std::string& to, SystemError& error) const {
    // A rename takes the old name away, for which the handle needs DELETE access; Link only adds a
    // name and asks for less.
    return NameAgain(handle, from, to, true, FileRenameInformation, DELETE, error);
}

bool Folder::Link(const std::string& name, const std::string& also, SystemError& error) const {
    return NameAgain(handle, name, also, false, kFileLinkInformation, FILE_READ_ATTRIBUTES, error);
}

bool Folder::List(const std::function<bool(const std::string& name)>& each, SystemError& error) const {
    return ListWithKinds([&](const std::string& name, FileKind) { return each(name); }, error);
}

bool Folder::ListWithKinds(const std::function<bool(const std::string& name, FileKind kind)>& each,
                           SystemError& error) const {
    // A handle of its own, so that every listing starts from the first entry.
    const HANDLE own = OpenIn(handle, "", FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE, error);
    if (own == INVALID_HANDLE_VALUE) return false;
    std::vector<unsigned char> buffer(64 * 1024);
    bool more = true;
    for (auto kind = FileFullDirectoryRestartInfo; more; kind = FileFullDirectoryInfo) {
        // Each call fills the buffer with as many whole entries as fit. The first starts at the
        // beginning, the later ones go on from there, and ERROR_NO_MORE_FILES is the ordinary end.
        if (!::GetFileInformationByHandleEx(own, kind, buffer.data(), static_cast<DWORD>(buffer.size()))) {
            const DWORD code = ::GetLastError();
            ::CloseHandle(own);
            if (code == ERROR_NO_MORE_FILES) return true;
            error = ErrorFromWin32(code);
            return false;
        }
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer.data() + at);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            // A reparse point (a symbolic link, a junction) is never followed.
            const DWORD attributes = entry->FileAttributes;
            // The reparse bit is tested first because a junction or a link to a folder has the
            // directory bit as well.
            const FileKind what = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? FileKind::Link
                                  : (attributes & FILE_ATTRIBUTE_DIRECTORY)  ? FileKind::Folder
                                                                             : FileKind::Regular;
            if (name != L"." && name != L".." && !each(Narrow(name), what)) {
                // Ends the outer loop too; the break alone would leave this buffer and fetch the
                // next.
                more = false;
                break;
            }
            if (entry->NextEntryOffset == 0) break;
            // Offsets count from the current entry: 96 and then 104 lead to bytes 96 and 200 of
            // the buffer.
            at += entry->NextEntryOffset;
        }
    }
    ::CloseHandle(own);
    return true;
}

Folder::LockResult Folder::Lock(bool wait, SystemError& error) const {
    // LockFileEx takes no folder handle: the lock is held on FOLDER.lock
    // beside the folder, which stays there for the next run.
    if (lockFile < 0) {
        // The path matters only until the file is open: a folder at \\?\C:\out gets
        // \\?\C:\out.lock, and later calls use the handle kept in lockFile, even if the folder was
        // renamed since.
        const auto folder = FinalPath(handle, error);
        if (!folder) return LockResult::Failed;
        const std::wstring path = *folder + L".lock";
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = LastError();
            return LockResult::Failed;
        }
        lockFile = FromHandle(file);
    }
    // All zero, so the range starts at offset 0, and it is one byte long. A lock may lie past the
    // end of a file, so an empty one will do.
    OVERLAPPED whole{};
    if (::LockFileEx(AsHandle(lockFile), LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY), 0,
                     1, 0, &whole))
        return LockResult::Taken;
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockResult::Busy;
    error = ErrorFromWin32(code);
    return LockResult::Failed;
}

}  // namespace panelcast::platform
