/*
 * Translates between Windows failures and the Fault vocabulary, and between UTF-8 and the UTF-16
 * that Windows calls take. A failure comes in as a Win32 code or as an NTSTATUS and leaves as a
 * SystemError holding both kind and number; ErrorOf goes the other way, from a kind to a fitting
 * number. Describe then turns the pair into words, from a fixed table first and from the system's
 * own messages where the table has no entry. The functions share no changing state and can be
 * called in any order.
 */
#include <winternl.h>
#include "converter/platform/win32_util.h"  // first: it includes windows.h and tames its macros

#ifndef ERROR_STOPPED_ON_SYMLINK
// Defined here for SDK headers that lack it, since both the switch and the sentence table below
// need it.
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif

namespace panelcast::platform {

// Calls the converter twice, first without a buffer to learn the length, then to fill a string of
// that length. The size is passed explicitly, so no terminator is counted: the two bytes of "é"
// give a length of 1. Malformed UTF-8 does not fail; it turns into replacement characters.
std::wstring Widen(std::string_view utf8) {
    // The converter rejects a size of 0 as an invalid parameter, so empty input has to be answered
    // here.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// The reverse of Widen, with the same two calls and the same early return for empty input. The
// last two arguments must stay null, because Windows refuses a default character for UTF-8.
std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// Sorts a failure code into a kind and keeps the number as it came, so Describe can still be exact
// when the kind is Other: access denied, for one, is Other here. Call it only for a failure, since
// 0 gives Other too, not None.
SystemError ErrorFromWin32(DWORD code) {
    Fault fault = Fault::Other;
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: fault = Fault::NotFound; break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: fault = Fault::Exists; break;
        case ERROR_CANT_RESOLVE_FILENAME:
        case ERROR_STOPPED_ON_SYMLINK: fault = Fault::Link; break;
        case ERROR_DIRECTORY: fault = Fault::NotFolder; break;
        case ERROR_PIPE_NOT_CONNECTED:
        case ERROR_NO_DATA: fault = Fault::NoReader; break;
        case ERROR_LOCK_VIOLATION:
        case ERROR_SHARING_VIOLATION: fault = Fault::WouldBlock; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: fault = Fault::NoSpace; break;
        case ERROR_INVALID_HANDLE: fault = Fault::Closed; break;
        default: break;
    }
    return {fault, static_cast<int>(code)};
}

// Picks the kind from the status itself where it can, because the Win32 number may be less exact:
// a folder in a file's place becomes plain "access denied". Statuses not listed take the kind of
// their translated number.
SystemError ErrorFromStatus(long status) {
    const auto code = static_cast<int>(::RtlNtStatusToDosError(static_cast<NTSTATUS>(status)));
    switch (static_cast<unsigned long>(status)) {
        case 0xC0000034UL:  // the name is not there
        case 0xC000003AUL:  // a folder on the way is not there
            return {Fault::NotFound, code};
        case 0xC0000035UL: return {Fault::Exists, code};     // the name is taken
        case 0xC0000103UL: return {Fault::NotFolder, code};  // no folder
        case 0xC00000BAUL: return {Fault::IsFolder, code};   // a folder where a file was asked for
        case 0xC000007FUL: return {Fault::NoSpace, code};    // the disk is full
        default: return ErrorFromWin32(static_cast<DWORD>(code));
    }
}

namespace {

// The sentence the C library on Linux gives the same failure (glibc's
// strerror), so that a message names a fault in the same words on both
// systems: "No such file or directory", not "The system cannot find the
// path specified". A code without a counterpart there keeps Windows' own.
struct CodeSentence {
    DWORD code;
    const char* sentence;
};
// Searched from the top by number alone. A code added to the switch in ErrorFromWin32 needs a row
// here too if its message is to match the one on Linux.
constexpr CodeSentence kSentences[] = {
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_INVALID_NAME, "No such file or directory"},
    {ERROR_BAD_NETPATH, "No such file or directory"},
    {ERROR_INVALID_DRIVE, "No such file or directory"},
    {ERROR_FILE_EXISTS, "File exists"},
    {ERROR_ALREADY_EXISTS, "File exists"},
    {ERROR_CANT_RESOLVE_FILENAME, "Too many levels of symbolic links"},
    {ERROR_STOPPED_ON_SYMLINK, "Too many levels of symbolic links"},
    {ERROR_DIRECTORY, "Not a directory"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_WRITE_PROTECT, "Read-only file system"},
    {ERROR_PIPE_NOT_CONNECTED, "No such device or address"},
    {ERROR_NO_DATA, "Broken pipe"},
    {ERROR_BROKEN_PIPE, "Broken pipe"},
    {ERROR_LOCK_VIOLATION, "Resource temporarily unavailable"},
    {ERROR_SHARING_VIOLATION, "Resource temporarily unavailable"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
    {ERROR_INVALID_HANDLE, "Bad file descriptor"},
    {ERROR_DIR_NOT_EMPTY, "Directory not empty"},
    {ERROR_NOT_SAME_DEVICE, "Invalid cross-device link"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
    {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, "Cannot allocate memory"},
    {ERROR_INVALID_PARAMETER, "Invalid argument"},
    {ERROR_BUSY, "Device or resource busy"},
    {ERROR_GEN_FAILURE, "Input/output error"},
};

}  // namespace

std::string Describe(const SystemError& error) {
    // A folder where a file was asked for comes back from Windows as
    // "access denied": the kind says more.
    if (error.fault == Fault::IsFolder) return "Is a directory";
    for (const auto& entry : kSentences)
        if (entry.code == static_cast<DWORD>(error.code)) return entry.sentence;
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence the cast of &text; it must be released with LocalFree.
    // Ignoring inserts matters because no arguments are passed for placeholders such as %1.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error.code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string sentence;
    if (length > 0 && text) sentence = Narrow(std::wstring_view(text, length));
    if (text) ::LocalFree(text);
    // System messages usually end in a full stop and a line break, which would spoil a sentence
    // set inside a longer message.
    while (!sentence.empty() && (sentence.back() == '\n' || sentence.back() == '\r' ||
                                 sentence.back() == ' ' || sentence.back() == '.'))
        sentence.pop_back();
    return sentence.empty() ? "Error " + std::to_string(error.code) : sentence;
}

// Apart from None and IsFolder, each number maps back to the same kind through ErrorFromWin32.
// IsFolder carries "access denied", which alone would read as Other, so Describe looks at that
// kind before the number.
SystemError ErrorOf(Fault fault) {
    switch (fault) {
        case Fault::None: return {};
        case Fault::NotFound: return {fault, ERROR_FILE_NOT_FOUND};
        case Fault::Exists: return {fault, ERROR_FILE_EXISTS};
        case Fault::Link: return {fault, ERROR_CANT_RESOLVE_FILENAME};
        case Fault::NotFolder: return {fault, ERROR_DIRECTORY};
        case Fault::IsFolder: return {fault, ERROR_ACCESS_DENIED};
        case Fault::NoReader: return {fault, ERROR_PIPE_NOT_CONNECTED};
        case Fault::WouldBlock: return {fault, ERROR_LOCK_VIOLATION};
        case Fault::NoSpace: return {fault, ERROR_DISK_FULL};
        case Fault::Closed: return {fault, ERROR_INVALID_HANDLE};
        case Fault::Other: break;
    }
    return {Fault::Other, ERROR_GEN_FAILURE};
}

}  // namespace panelcast::platform
