#pragma once
// For the platform files only: what is kept of a script's standard error.
#include <cstddef>
#include <string>

namespace panelcast::platform {

// Enough for the last few lines of any reasonable output.
inline constexpr std::size_t kKeptScriptError = 8192;

// The last lines of text, at most count of them, without the final line feed.
inline std::string LastLines(const std::string& text, std::size_t count) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    std::size_t begin = end;
    for (std::size_t lines = 0; begin > 0 && lines < count; --begin)
        if (text[begin - 1] == '\n' && ++lines == count) break;
    return text.substr(begin, end - begin);
}

}  // namespace panelcast::platform
