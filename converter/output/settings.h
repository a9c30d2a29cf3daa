#pragma once
// A private-profile lookup: "[section]" headers and "key=value" lines, read
// afresh at every call, so an edited file counts from the next lookup on.
#include <cstddef>
#include <string>
#include <string_view>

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
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback,
                              std::size_t limit = kProfileValueLimit,
                              std::string* problem = nullptr);

}  // namespace panelcast
