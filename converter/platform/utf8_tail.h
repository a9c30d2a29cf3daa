#pragma once
// For the platform files only: where UTF-8 written in pieces can be cut.
#include <cstddef>
#include <string_view>

namespace panelcast::platform {

// The length of text without a character cut short at its end: a lead byte
// whose sequence the text does not finish, and its continuation bytes, are
// left for the next piece. Bytes that are no UTF-8 at all are not held back.
inline std::size_t WholeUtf8Length(std::string_view text) {
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

}  // namespace panelcast::platform
