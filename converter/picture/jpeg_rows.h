#pragma once
// Where the rows of MCUs begin in the entropy-coded data of a JPEG without
// restart markers, found by decoding pieces of the data side by side, and
// the data of a band of rows made into data a decoder can start with.
//
// The Huffman codes of a JPEG carry no marks: a decoder that starts in the
// middle of the data knows neither which bit begins a code nor which block
// and coefficient it is at. Started anywhere as if at an MCU, it soon falls
// into step with the true decoding: the moment it begins an MCU at a bit
// where a decoder that is in step begins one, the two decode alike from
// there on. So each piece is decoded from its first byte on, and the
// decoder of the piece before (in step, by the same reasoning one piece
// earlier) goes on past its end until it begins an MCU at a bit where this
// piece's decoder began one. From there this piece's MCU count and DC
// predictions are known, and with them the first row of MCUs it starts.
//
// The decoding follows libjpeg's exactly, bad codes included (17 bits read,
// symbol 0), so a row start found here is the one libjpeg reaches; what is
// damaged is left for libjpeg's decoders to find and report.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace panelcast::jpeg {

// A Huffman table as a JPEG stores it.
struct HuffmanTable {
    std::array<std::uint8_t, 17> counts{};  // counts[l]: the codes of l bits, l from 1 to 16
    std::array<std::uint8_t, 256> symbols{};
};

constexpr unsigned kMaxScanComponents = 4;

// A single scan of Huffman-coded blocks, all components interleaved.
struct ScanLayout {
    unsigned mcusPerRow = 0;
    unsigned mcuRows = 0;
    // For each block of an MCU, in order, the component of the scan it
    // belongs to (at most 10 blocks, at most 4 components).
    std::vector<unsigned> blockComponents;
    std::vector<HuffmanTable> dcTables;  // one for each component of the scan
    std::vector<HuffmanTable> acTables;
};

// A row of MCUs begins this many bits of data after the byte at from (bits
// of data: a stuffed zero after 0xFF is not counted), with these DC
// predictions, one for each component of the scan.
struct RowStart {
    unsigned row = 0;
    std::size_t from = 0;
    std::uint64_t bits = 0;
    std::array<std::int64_t, kMaxScanComponents> dc{};
};

// The data runs from begin to the end of the scan, which must be an end of
// image marker before end. Decodes the data in up to pieces pieces side by
// side, on as many threads, and gives the rows after row 0 where they start,
// in order (each later than the one before), about evenly spread. Empty when
// the data cannot be cut: its tables are unusable, the scan does not end in
// an end of image marker, or no piece fell into step.
std::vector<RowStart> FindRowStarts(const ScanLayout& layout, const std::uint8_t* data, std::size_t begin,
                                    std::size_t end, unsigned pieces);

// The entropy-coded data for a decoder that begins at start: one row of
// MCUs of its own whose DC differences set the predictions to start.dc (its
// pixels are thrown away), then the file's data from start on, shifted to
// follow it, with zeros stuffed after 0xFF as the format wants, ending
// with an end of image marker where the file's scan ends.
class BandData {
public:
    BandData(const ScanLayout& layout, const std::uint8_t* data, std::size_t end, const RowStart& start);
    // False when the row of MCUs cannot be written with the file's tables
    // (a DC size or the end of block has no code).
    bool Ready() const { return ready; }
    // Up to capacity bytes more; 0 when all is given.
    std::size_t Read(std::uint8_t* out, std::size_t capacity);

private:
    void Put(std::uint32_t value, unsigned count);

    const std::uint8_t* data;
    std::size_t end;
    std::size_t at;  // the file's next byte
    bool ready = false;
    bool finished = false;
    std::vector<std::uint8_t> head;  // made and not yet given, stuffed
    std::size_t headGiven = 0;
    std::uint64_t pending = 0;  // bits not yet a byte
    unsigned pendingCount = 0;
};

}  // namespace panelcast::jpeg
