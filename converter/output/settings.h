#pragma once
// A private-profile lookup: "[section]" headers and "key=value" lines, read
// afresh at every call, so an edited file counts from the next lookup on.
#include <cstddef>
#include <string>
#include <string_view>

namespace panelcast {

// At most this many characters of a value are used.
inline constexpr std::size_t kProfileValueLimit = 9;

// Section and key match without regard to case; white space around keys and
// values is trimmed; a value in matching quotes loses them; the first match
// wins. A missing file, section or key gives fallback; a key with an empty
// value gives the empty text.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback,
                              std::size_t limit = kProfileValueLimit);

}  // namespace panelcast
