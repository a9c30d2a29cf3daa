#pragma once
// A private-profile lookup: "[section]" headers and "key=value" lines.
#include <cstddef>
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

// The settings file as a run sees it, looked up as ReadProfileString does.
// A run looks it up for every index line that takes one of its times, and
// every line of one run gets what the first lookup found: the file is read
// once a run, so a run's items all see the same file, and an edit counts
// from the next run on (NewRun). A problem with the file (or with one of its
// values) is told once, and not again in a later run while the file stays
// the same (its identity, length and times). Safe to use from several
// threads.
class SettingsFile {
public:
    explicit SettingsFile(std::string path);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& Path() const { return path; }
    // Begins another run: the next lookup reads the file again.
    void NewRun();
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                     std::size_t limit = kProfileValueLimit, std::string* problem = nullptr);
    // A display time for an index line: its first kProfileValueLimit
    // characters, copied into the line as they are. A value holding a
    // carriage return, a line feed, a NUL or a comma would break the line,
    // so it is no display time: the fallback is used and *problem says so.
    std::string ReadDisplayTime(std::string_view section, std::string_view key, std::string_view fallback,
                                std::string* problem = nullptr);

private:
    // Reads the file for the run; with lock held.
    void Look();
    // problem, unless it was told already while the file stays as seen;
    // with lock held.
    std::string Tell(std::string problem);

    const std::string path;
    std::mutex lock;  // guards all below
    bool looked = false;  // the run has read the file
    // What the run read: the text (none: the defaults), and what was wrong
    // with the file.
    std::optional<std::string> text;
    bool more = false;  // the file goes on past what was read
    std::string textProblem;
    // The file as read last, and the problems told since it was as it is.
    std::optional<platform::FileInfo> seen;
    std::set<std::string> told;
};

}  // namespace panelcast
