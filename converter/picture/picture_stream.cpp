#include "converter/picture/picture_stream.h"

#include <cstring>

namespace panelcast {

namespace {

std::uint32_t Be32At(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t Be16At(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

constexpr std::size_t kPngSignatureLength = 8;

// JPEG markers (each after one or more 0xFF bytes).
constexpr std::uint8_t kStuffed = 0x00;  // in entropy-coded data: a data byte 0xFF
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kLastRestart = 0xD7;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kTemporary = 0x01;

bool StandsAlone(std::uint8_t marker) {
    return (marker >= kFirstRestart && marker <= kLastRestart) || marker == kStartOfImage ||
           marker == kTemporary;
}

}  // namespace

PictureStream WalkPng(const std::uint8_t* data, std::size_t size) {
    // Each chunk: +0 data length (32 bits, big-endian, at most 2^31 - 1),
    // +4 type, +8 data, +8+length CRC (4 bytes).
    PictureStream stream;
    std::size_t at = kPngSignatureLength;
    for (;;) {
        if (size < at + 8) {
            stream.endsEarly = true;
            return stream;
        }
        const std::uint32_t length = Be32At(data + at);
        if (length > 0x7FFFFFFFu) return stream;
        const std::uint64_t next = std::uint64_t{at} + 12 + length;
        if (next > size) {
            stream.endsEarly = true;
            return stream;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return stream;
        at = static_cast<std::size_t>(next);
    }
}

PictureStream WalkJpeg(const std::uint8_t* data, std::size_t size) {
    // A marker segment: +0 0xFF (more may pad it), +1 marker, +2 length of
    // the segment from here (16 bits, big-endian, at least 2). After the
    // start-of-scan segment come the scan's entropy-coded bytes, in which
    // 0xFF is followed by 0x00 (a data byte) or a restart marker; any other
    // marker ends them.
    PictureStream stream;
    std::size_t at = 2;  // after the start-of-image marker
    for (;;) {
        // Bytes before a marker are skipped, as the decoder skips them.
        const void* found = at < size ? std::memchr(data + at, 0xFF, size - at) : nullptr;
        if (found == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size) break;
        const std::uint8_t marker = data[at++];
        if (marker == kEndOfImage) return stream;
        if (StandsAlone(marker) || marker == kStuffed) continue;
        if (size < at + 2) break;
        const std::uint32_t length = Be16At(data + at);
        if (length < 2) return stream;
        at += length;
        if (at > size) break;
        if (marker != kStartOfScan) continue;
        if (++stream.scans > kMaxJpegScans) return stream;
        // The entropy-coded data, up to the marker that ends it.
        for (;;) {
            const void* next = at < size ? std::memchr(data + at, 0xFF, size - at) : nullptr;
            if (next == nullptr) {
                at = size;
                break;
            }
            at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - data);
            if (at + 1 >= size) {
                at = size;
                break;
            }
            const std::uint8_t after = data[at + 1];
            if (after == kStuffed || (after >= kFirstRestart && after <= kLastRestart)) {
                at += 2;
                continue;
            }
            if (after == 0xFF) {
                ++at;  // padding before a marker
                continue;
            }
            break;  // the marker at `at` is read by the walk above
        }
    }
    stream.endsEarly = true;
    return stream;
}

bool IsAnimatedWebP(const std::uint8_t* data, std::size_t size) {
    // +0 "RIFF", +4 length, +8 "WEBP", then chunks: +0 type, +4 length (32
    // bits, little-endian), +8 data, padded to an even length. VP8X data: +0
    // flags (bit 1: animation).
    std::uint64_t at = 12;
    while (at + 8 <= size) {
        const std::uint8_t* chunk = data + at;
        const std::uint32_t length = std::uint32_t{chunk[4]} | (std::uint32_t{chunk[5]} << 8) |
                                     (std::uint32_t{chunk[6]} << 16) | (std::uint32_t{chunk[7]} << 24);
        if (std::memcmp(chunk, "ANIM", 4) == 0 || std::memcmp(chunk, "ANMF", 4) == 0) return true;
        if (std::memcmp(chunk, "VP8X", 4) == 0 && at + 9 <= size && (chunk[8] & 0x02) != 0) return true;
        at += 8 + std::uint64_t{length} + (length & 1);
    }
    return false;
}

}  // namespace panelcast
