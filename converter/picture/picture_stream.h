#pragma once
// What a PNG's or a JPEG's byte stream says before a pixel of it is
// decoded: whether it reaches the format's end mark, and how many scans a
// JPEG has. GdkPixbuf's loaders draw what there is of a picture cut short
// without a word, and decode a progressive JPEG once more for every scan,
// so both are found here instead.
#include <cstddef>
#include <cstdint>

namespace panelcast {

// A progressive JPEG has about ten scans; each costs a pass over the whole
// picture, so one of more than this many is refused before it is decoded.
inline constexpr std::uint32_t kMaxJpegScans = 256;

struct PictureStream {
    // The data stops before the end mark (PNG: the IEND chunk whole; JPEG:
    // the EOI marker).
    bool endsEarly = false;
    // A JPEG's scans, counted up to kMaxJpegScans + 1.
    std::uint32_t scans = 0;
};

// The chunks of a PNG walked from its signature on. A chunk length no PNG
// has stops the walk with nothing found: the decoder then says what is wrong.
PictureStream WalkPng(const std::uint8_t* data, std::size_t size);

// The markers of a JPEG walked from its start-of-image on, over the
// entropy-coded data of each scan. A segment length no JPEG has stops the
// walk as for a PNG.
PictureStream WalkJpeg(const std::uint8_t* data, std::size_t size);

// JPEG markers: 0xFF, any number of fill bytes 0xFF, then the marker's
// code. In entropy-coded data 0xFF 0x00 is a data byte 0xFF (the zero is
// stuffed), not a marker.
inline constexpr std::uint8_t kJpegFirstRestart = 0xD0;  // RST0 to RST7, in a scan's data
inline constexpr std::uint8_t kJpegLastRestart = 0xD7;
inline constexpr std::uint8_t kJpegEndOfImage = 0xD9;
inline constexpr std::uint8_t kJpegStartOfScan = 0xDA;

inline bool IsJpegRestart(std::uint8_t code) { return code >= kJpegFirstRestart && code <= kJpegLastRestart; }

// Where the code of the first marker at or after from is (the byte after
// its 0xFF and fill bytes), passing over whatever is no marker: the
// entropy-coded data with its stuffed zeros, or bytes strewn between
// segments, as a decoder passes over them. size when the data ends first.
// The one reading of "0xFF, fill bytes, then 0x00 or a marker" for every
// walk over a JPEG's scans.
std::size_t NextJpegMarker(const std::uint8_t* data, std::size_t size, std::size_t from);

// Whether a WebP is an animation (the animation flag of its VP8X chunk, or
// an animation chunk). GdkPixbuf's WebP loader decodes all of an
// animation's frames at once, whatever they cost, so none is handed to it.
bool IsAnimatedWebP(const std::uint8_t* data, std::size_t size);

}  // namespace panelcast
