#include "converter/picture/picture_stream.h"

#include <cstring>

namespace panelcast {

namespace {

std::uint32_t Be32At(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t Be16At(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }

constexpr std::size_t kPngSignatureLength = 8;

// JPEG markers that stand alone, without a length and a segment.
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kTemporary = 0x01;

bool StandsAlone(std::uint8_t marker) {
    return IsJpegRestart(marker) || marker == kStartOfImage || marker == kTemporary;
}

}  // namespace

std::size_t NextJpegMarker(const std::uint8_t* data, std::size_t size, std::size_t from) {
    std::size_t at = from;
    while (at < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at);
        if (found == nullptr) return size;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data) + 1;
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) return size;
        if (data[at] != 0x00) return at;
        ++at;  // a stuffed zero: the 0xFF was data
    }
    return size;
}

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
    // marker ends them. Restart markers stand alone, as the start of the
    // image does, so one walk takes segments and scans alike.
    PictureStream stream;
    std::size_t at = 2;  // after the start-of-image marker
    for (;;) {
        // Bytes before a marker are skipped, as the decoder skips them.
        const std::size_t code = NextJpegMarker(data, size, at);
        if (code >= size) break;
        const std::uint8_t marker = data[code];
        at = code + 1;
        if (marker == kJpegEndOfImage) return stream;
        if (StandsAlone(marker)) continue;
        if (size < at + 2) break;
        const std::uint32_t length = Be16At(data + at);
        if (length < 2) return stream;
        at += length;
        if (at > size) break;
        if (marker != kJpegStartOfScan) continue;
        if (++stream.scans > kMaxJpegScans) return stream;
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
