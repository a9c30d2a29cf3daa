#pragma once
// A private-profile lookup: "[section]" headers and "key=value" lines, read
// afresh at every call, so an edited file counts from the next lookup on.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "converter/platform/file.h"

namespace panelcast {

// At most this many characters of a value are used.
inline constexpr std::size_t kProfileValueLimit = 9;
// A settings file is a few lines; the lookup reads no more than this of it.
inline constexpr std::size_t kProfileReadLimit = 64 * 1024;

// Section and key match without regard to case; white space around keys and
// values is trimmed; a value in matching quotes loses them; the first match
// wins. A missing file, section or key gives fallback; a key with an empty
// value gives the empty text. Only the first kProfileReadLimit bytes of the
// file are read. A path that is no regular file (a FIFO, a device) is not
// read at all: the fallback is used. When problem is given, it is set to
// what was wrong with the file (refused, unreadable, cut), else cleared.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback, std::size_t limit = kProfileValueLimit,
                              std::string* problem = nullptr);

// The settings file of one run, looked up as ReadProfileString does, afresh
// at every call. A run looks it up for every index line, so when the file is
// missing it remembers that, together with its folder's identity and times:
// a file cannot appear in a folder without changing the folder's
// modification time, so while they stay the same the file is not opened
// again. Times count only when they were already 200 ms old when the file
// was found missing, since a change within the same tick of the file
// system's clock could leave them as they were. Safe to use from several
// threads.
class SettingsFile {
public:
    explicit SettingsFile(std::string path);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& Path() const { return path; }
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                     std::size_t limit = kProfileValueLimit, std::string* problem = nullptr);

    struct FolderState {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        platform::FileTime modified;
        platform::FileTime changed;
    };

private:
    bool KnownMissing();
    void NoteMissing(const FolderState& before);

    const std::string path;
    std::mutex lock;  // guards missing and missingFolder
    bool missing = false;
    FolderState missingFolder;
};

}  // namespace panelcast
