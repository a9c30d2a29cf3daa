#include "converter/picture/picture_header.h"

#include <cstring>

#include "converter/output/little_endian.h"

namespace panelcast {

namespace {

std::uint32_t Be16(const std::uint8_t* at) { return (std::uint32_t{at[0]} << 8) | at[1]; }
std::uint32_t Be32(const std::uint8_t* at) { return (Be16(at) << 16) | Be16(at + 2); }
std::uint64_t Be64(const std::uint8_t* at) { return (std::uint64_t{Be32(at)} << 32) | Be32(at + 4); }
std::uint32_t Le24(const std::uint8_t* at) { return Le16At(at) | (std::uint32_t{at[2]} << 16); }

// The CRC-32 of PNG chunks, bit by bit: it is taken of 17 bytes only.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

bool TypeIs(const std::uint8_t* at, const char* type) { return std::memcmp(at, type, 4) == 0; }

DeclaredSize Read(HeaderRead read) { return DeclaredSize{read, 0, 0}; }

DeclaredSize Found(std::int64_t width, std::int64_t height) { return DeclaredSize{HeaderRead::Size, width, height}; }

// One box of an ISO base media file, found in [at, end) of data.
struct Box {
    const std::uint8_t* type = nullptr;
    std::size_t body = 0;  // where its contents start
    std::size_t end = 0;   // one past its last byte
};

// The box at at, which must end by end. A box: +0 size (32 bits; 1: the
// size follows at +8 in 64 bits; 0: the box runs to end), +4 type, then its
// contents.
HeaderRead ReadBox(const std::uint8_t* data, std::size_t at, std::size_t end, Box& box) {
    if (end - at < 8) return HeaderRead::EndsEarly;
    std::uint64_t length = Be32(data + at);
    std::size_t header = 8;
    if (length == 1) {
        if (end - at < 16) return HeaderRead::EndsEarly;
        length = Be64(data + at + 8);
        header = 16;
    } else if (length == 0) {
        length = end - at;
    }
    if (length < header) return HeaderRead::Wrong;
    if (length > end - at) return HeaderRead::EndsEarly;
    box.type = data + at + 4;
    box.body = at + header;
    box.end = at + static_cast<std::size_t>(length);
    return HeaderRead::Size;
}

// The first box of type among those that fill [at, end); Size when found.
HeaderRead FindBox(const std::uint8_t* data, std::size_t at, std::size_t end, const char* type, Box& found) {
    while (at < end) {
        Box box;
        if (const HeaderRead read = ReadBox(data, at, end, box); read != HeaderRead::Size) return read;
        if (TypeIs(box.type, type)) {
            found = box;
            return HeaderRead::Size;
        }
        at = box.end;
    }
    return HeaderRead::Wrong;
}

// The property numbered index (from 1) of the property container, or
// false.
bool PropertyAt(const std::uint8_t* data, const Box& container, std::uint32_t index, Box& property) {
    std::size_t at = container.body;
    for (std::uint32_t k = 1; at < container.end; ++k) {
        if (ReadBox(data, at, container.end, property) != HeaderRead::Size) return false;
        if (k == index) return true;
        at = property.end;
    }
    return false;
}

// The extents of the first ispe property that an item property association
// box gives item.
DeclaredSize ItemExtents(const std::uint8_t* data, const Box& associations, const Box& properties,
                         std::uint32_t item) {
    // A full box: +0 version, +1 flags (bit 0: 15-bit property indexes),
    // +4 entry count (32 bits). Each entry: item ID (16 bits, 32 from
    // version 1), association count (8 bits), then each association: the
    // essential bit and the property index (7 or 15 bits; 0 for none).
    std::size_t at = associations.body;
    const std::size_t end = associations.end;
    if (end - at < 8) return Read(HeaderRead::EndsEarly);
    const std::uint8_t version = data[at];
    const bool wideIndex = (data[at + 3] & 1) != 0;
    const std::uint32_t entries = Be32(data + at + 4);
    at += 8;
    const std::size_t idBytes = version < 1 ? 2 : 4;
    const std::size_t indexBytes = wideIndex ? 2 : 1;
    for (std::uint32_t e = 0; e < entries; ++e) {
        if (end - at < idBytes + 1) return Read(HeaderRead::EndsEarly);
        const std::uint32_t id = idBytes == 2 ? Be16(data + at) : Be32(data + at);
        const std::size_t count = data[at + idBytes];
        at += idBytes + 1;
        if (end - at < count * indexBytes) return Read(HeaderRead::EndsEarly);
        if (id == item) {
            for (std::size_t a = 0; a < count; ++a) {
                const std::uint8_t* entry = data + at + a * indexBytes;
                const std::uint32_t index = wideIndex ? Be16(entry) & 0x7FFF : entry[0] & 0x7F;
                Box property;
                if (index == 0 || !PropertyAt(data, properties, index, property) || !TypeIs(property.type, "ispe"))
                    continue;
                // ispe, a full box: +0 version and flags, +4 width, +8
                // height (32 bits each).
                if (property.end - property.body < 12) return Read(HeaderRead::EndsEarly);
                return Found(Be32(data + property.body + 4), Be32(data + property.body + 8));
            }
        }
        at += count * indexBytes;
    }
    return Read(HeaderRead::Wrong);
}

}  // namespace

DeclaredSize PngDeclaredSize(const std::uint8_t* data, std::size_t size) {
    // +0 the signature (8 bytes), then the IHDR chunk: +8 data length (13),
    // +12 "IHDR", +16 width, +20 height (32 bits each, big-endian), +24 bit
    // depth, colour type, compression, filter and interlace (a byte each),
    // +29 the CRC of type and data.
    constexpr std::size_t kHeaderEnd = 33;
    if (size < kHeaderEnd) return Read(HeaderRead::EndsEarly);
    if (std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 || Be32(data + 8) != 13 || !TypeIs(data + 12, "IHDR"))
        return Read(HeaderRead::Wrong);
    // A header whose CRC fails gives no size: the decoder refuses it as
    // damaged.
    if (Crc32(data + 12, 17) != Be32(data + 29)) return Read(HeaderRead::Wrong);
    return Found(Be32(data + 16), Be32(data + 20));
}

DeclaredSize WebPDeclaredSize(const std::uint8_t* data, std::size_t size) {
    // +0 "RIFF", +4 length, +8 "WEBP", +12 the first chunk: +12 type, +16
    // length (32 bits, little-endian), +20 its data.
    constexpr std::size_t kChunkData = 20;
    if (size < kChunkData) return Read(HeaderRead::EndsEarly);
    if (!TypeIs(data, "RIFF") || !TypeIs(data + 8, "WEBP")) return Read(HeaderRead::Wrong);
    const std::uint8_t* chunk = data + kChunkData;
    const std::size_t left = size - kChunkData;
    if (TypeIs(data + 12, "VP8X")) {
        // +0 flags, +1 reserved (3 bytes), +4 canvas width - 1, +7 canvas
        // height - 1 (24 bits each).
        if (left < 10) return Read(HeaderRead::EndsEarly);
        return Found(std::int64_t{Le24(chunk + 4)} + 1, std::int64_t{Le24(chunk + 7)} + 1);
    }
    if (TypeIs(data + 12, "VP8 ")) {
        // +0 frame tag (3 bytes), +3 start code 9D 01 2A, +6 width, +8
        // height (14 bits each, little-endian, under 2 bits of scaling).
        if (left < 10) return Read(HeaderRead::EndsEarly);
        if (chunk[3] != 0x9D || chunk[4] != 0x01 || chunk[5] != 0x2A) return Read(HeaderRead::Wrong);
        return Found(Le16At(chunk + 6) & 0x3FFF, Le16At(chunk + 8) & 0x3FFF);
    }
    if (TypeIs(data + 12, "VP8L")) {
        // +0 signature 0x2F, +1 width - 1 and height - 1 (14 bits each,
        // from the lowest bit up), then the alpha bit and the version.
        if (left < 5) return Read(HeaderRead::EndsEarly);
        if (chunk[0] != 0x2F) return Read(HeaderRead::Wrong);
        const std::uint32_t bits = Le32At(chunk + 1);
        return Found(std::int64_t{bits & 0x3FFF} + 1, std::int64_t{(bits >> 14) & 0x3FFF} + 1);
    }
    return Read(HeaderRead::Wrong);
}

DeclaredSize HeifDeclaredSize(const std::uint8_t* data, std::size_t size) {
    // The top-level meta box (a full box: +0 version and flags, then boxes)
    // holds the primary item (pitm) and the item properties (iprp: the
    // property container ipco and the associations ipma).
    Box meta, primary, properties, container;
    if (const HeaderRead read = FindBox(data, 0, size, "meta", meta); read != HeaderRead::Size) return Read(read);
    if (meta.end - meta.body < 4) return Read(HeaderRead::EndsEarly);
    const std::size_t children = meta.body + 4;
    if (const HeaderRead read = FindBox(data, children, meta.end, "pitm", primary); read != HeaderRead::Size)
        return Read(read);
    if (const HeaderRead read = FindBox(data, children, meta.end, "iprp", properties); read != HeaderRead::Size)
        return Read(read);
    if (const HeaderRead read = FindBox(data, properties.body, properties.end, "ipco", container);
        read != HeaderRead::Size)
        return Read(read);
    // pitm, a full box: +0 version, +1 flags, +4 item ID (16 bits, 32 from
    // version 1).
    const std::size_t idBytes = primary.end - primary.body >= 1 && data[primary.body] >= 1 ? 4 : 2;
    if (primary.end - primary.body < 4 + idBytes) return Read(HeaderRead::EndsEarly);
    const std::uint8_t* id = data + primary.body + 4;
    const std::uint32_t item = idBytes == 2 ? Be16(id) : Be32(id);
    // Associations may be spread over several ipma boxes.
    for (std::size_t at = properties.body; at < properties.end;) {
        Box box;
        if (const HeaderRead read = ReadBox(data, at, properties.end, box); read != HeaderRead::Size)
            return Read(read);
        if (TypeIs(box.type, "ipma")) {
            const DeclaredSize extents = ItemExtents(data, box, container, item);
            if (extents.read != HeaderRead::Wrong) return extents;
        }
        at = box.end;
    }
    return Read(HeaderRead::Wrong);
}

DeclaredSize DeclaredSizeOf(const PictureFormat& format, const std::uint8_t* data, std::size_t size) {
    if (IsFormat(&format, "PNG")) return PngDeclaredSize(data, size);
    if (IsFormat(&format, "WebP")) return WebPDeclaredSize(data, size);
    if (IsFormat(&format, "HEIF") || IsFormat(&format, "AVIF")) return HeifDeclaredSize(data, size);
    return Read(HeaderRead::NotRead);
}

}  // namespace panelcast
