#pragma once
// Little-endian numbers in file bytes (GIF, BMP, UTF-16LE text). The caller
// has checked that the bytes are there.
#include <cstdint>

namespace panelcast {

inline std::uint16_t Le16At(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline std::uint16_t Le16At(const char* at) { return Le16At(reinterpret_cast<const std::uint8_t*>(at)); }

inline std::uint32_t Le32At(const std::uint8_t* at) {
    return std::uint32_t{Le16At(at)} | (std::uint32_t{Le16At(at + 2)} << 16);
}

}  // namespace panelcast
