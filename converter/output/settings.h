#pragma once
// A private-profile lookup: "[section]" headers and "key=value" lines; an
// edited file counts from the next lookup on.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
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
// value gives the empty text. The file is UTF-8 (with or without a
// byte-order mark) or UTF-16 with a byte-order mark. Only the first
// kProfileReadLimit bytes of the file are read. A path that is no regular
// file (a FIFO, a device) is not read at all: the fallback is used. When
// problem is given, it is set to what was wrong with the file (refused,
// unreadable, cut, or holding no line that opens section), else cleared.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback, std::size_t limit = kProfileValueLimit,
                              std::string* problem = nullptr);

// The warning for a display time of the settings that is not a whole number
// of milliseconds ("StaticGifPlayTime=5 s is not a whole number of
// milliseconds; the index gets it as it is"); empty for a whole number.
std::string TimeSettingWarning(std::string_view key, std::string_view value);

// The settings file of one run, looked up as ReadProfileString does. A run
// looks it up for every index line, so it remembers what it read of the
// file, together with the file's identity, length and times: while they
// stay the same, the file is not read again, and a problem with it (or with
// one of its values) is told once. When the file is missing it remembers
// that, together with its folder's identity and times: a file cannot appear
// in a folder without changing the folder's modification time. Times count
// only when they were already 200 ms old when the file was read (or found
// missing), since a change within the same tick of the file system's clock
// could leave them as they were. Safe to use from several threads.
class SettingsFile {
public:
    explicit SettingsFile(std::string path);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& Path() const { return path; }
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                     std::size_t limit = kProfileValueLimit, std::string* problem = nullptr);
    // A display time for an index line: its first kProfileValueLimit
    // characters, copied into the line as they are. A value holding a
    // carriage return, a line feed, a NUL or a comma would break the line,
    // so it is no display time: the fallback is used and *problem says so.
    std::string ReadDisplayTime(std::string_view section, std::string_view key, std::string_view fallback,
                                std::string* problem = nullptr);

    struct FolderState {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        platform::FileTime modified;
        platform::FileTime changed;
    };

private:
    bool KnownMissing();
    void NoteMissing(const FolderState& before);
    // problem, unless it was told already while the file stays as seen.
    std::string Tell(std::string problem);

    const std::string path;
    std::mutex lock;  // guards all below
    bool missing = false;
    FolderState missingFolder;
    // The file as last looked at, what was read of it then (when its times
    // had settled), and the problems told since.
    std::optional<platform::FileInfo> seen;
    std::optional<std::string> text;
    std::string textProblem;  // what was wrong with the read that gave text
    std::set<std::string> told;
};

}  // namespace panelcast
