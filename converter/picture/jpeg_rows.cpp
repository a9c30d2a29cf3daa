#include "converter/picture/jpeg_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace panelcast::jpeg {

namespace {

// Codes of up to this many bits are decoded by one look in a table.
constexpr unsigned kLookBits = 10;
constexpr std::uint64_t kNoPosition = std::numeric_limits<std::uint64_t>::max();

std::uint64_t BigEndian64(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

bool HasFF(std::uint64_t word) {
    const std::uint64_t inverse = ~word;
    return ((inverse - 0x0101010101010101ull) & ~inverse & 0x8080808080808080ull) != 0;
}

// The bits of the entropy-coded data from a byte on, most significant
// first, read as libjpeg reads them: 0xFF followed by 0x00 is a data byte
// 0xFF (fill bytes 0xFF before it are dropped); 0xFF followed by anything
// else is a marker, where the data ends and zeros follow.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t from, std::size_t end, std::size_t watch)
        : data(data), at(from), end(end), watch(watch) {}

    // Bits taken so far.
    std::uint64_t Position() const { return loaded - count; }
    // The next bits, most significant first; at least 32 after Need.
    std::uint64_t Window() const { return window; }
    void Need() {
        if (count < 32) Fill();
    }
    void Drop(unsigned bits) {
        window <<= bits;
        count -= bits;
    }
    bool MarkerSeen() const { return markerBits != kNoPosition; }
    // Where the data ended, in bits; kNoPosition while it goes on.
    std::uint64_t MarkerBits() const { return markerBits; }
    // The position of the first bit of the byte at watch, once read.
    std::uint64_t WatchBits() const { return watchBits; }

private:
    void Fill() {
        while (count <= 56) {
            if (markerBits == kNoPosition && end - at >= 8) {
                const std::uint64_t word = BigEndian64(data + at);
                if (!HasFF(word)) {
                    const unsigned take = (64 - count) / 8;
                    const std::uint64_t bytes = take == 8 ? word : word >> (64 - 8 * take);
                    window |= bytes << (64 - count - 8 * take);
                    if (watch >= at && watch - at < take) watchBits = loaded + 8 * (watch - at);
                    at += take;
                    loaded += 8 * take;
                    count += 8 * take;
                    continue;
                }
            }
            std::uint8_t byte = 0;
            if (markerBits == kNoPosition) {
                if (at >= end) {
                    markerBits = loaded;
                } else if (data[at] != 0xFF) {
                    if (at == watch) watchBits = loaded;
                    byte = data[at++];
                } else {
                    std::size_t next = at + 1;
                    while (next < end && data[next] == 0xFF) ++next;
                    if (next < end && data[next] == 0) {
                        if (at == watch) watchBits = loaded;
                        byte = 0xFF;
                        at = next + 1;
                    } else {
                        markerBits = loaded;
                    }
                }
            }
            window |= std::uint64_t{byte} << (56 - count);
            count += 8;
            loaded += 8;
        }
    }

    const std::uint8_t* data;
    std::size_t at;
    std::size_t end;
    std::size_t watch;
    std::uint64_t window = 0;
    unsigned count = 0;
    std::uint64_t loaded = 0;
    std::uint64_t markerBits = kNoPosition;
    std::uint64_t watchBits = kNoPosition;
};

// A Huffman table made ready for decoding, refused as libjpeg refuses it.
struct DecodeTable {
    // Indexed by the next kLookBits bits, for codes that fit: the code's
    // length in bits 0-7 and its symbol in bits 8-15; 0 for longer codes.
    std::array<std::uint16_t, 1u << kLookBits> look{};
    // The same for AC tables with the symbol worked out: bits 0-7 the bits
    // taken (code and value), bits 8-15 how far the coefficient index moves
    // (0 at the end of the block).
    std::array<std::uint16_t, 1u << kLookBits> acLook{};
    std::array<std::int32_t, 18> maxCode{};  // -1 when no code has that length
    std::array<std::int32_t, 17> valueOffset{};
    std::array<std::uint8_t, 256> symbols{};

    bool Build(const HuffmanTable& table, bool dc) {
        std::array<std::uint8_t, 257> sizes{};
        std::array<std::uint32_t, 257> codes{};
        unsigned n = 0;
        for (unsigned length = 1; length <= 16; ++length) {
            if (n + table.counts[length] > 256) return false;
            for (unsigned k = 0; k < table.counts[length]; ++k) sizes[n++] = static_cast<std::uint8_t>(length);
        }
        std::uint32_t code = 0;
        unsigned size = sizes[0];
        for (unsigned p = 0; sizes[p] != 0;) {
            while (sizes[p] == size) codes[p++] = code++;
            if (code >= (1u << size)) return false;
            code <<= 1;
            ++size;
        }
        for (unsigned p = 0, length = 1; length <= 16; ++length) {
            if (table.counts[length] == 0) {
                maxCode[length] = -1;
                continue;
            }
            valueOffset[length] = static_cast<std::int32_t>(p) - static_cast<std::int32_t>(codes[p]);
            p += table.counts[length];
            maxCode[length] = static_cast<std::int32_t>(codes[p - 1]);
        }
        maxCode[17] = std::numeric_limits<std::int32_t>::max();
        symbols = table.symbols;
        for (unsigned p = 0; p < n; ++p) {
            if (dc && symbols[p] > 15) return false;
            if (sizes[p] > kLookBits) continue;
            const unsigned spare = kLookBits - sizes[p];
            const unsigned symbol = symbols[p];
            const unsigned value = symbol & 15, run = symbol >> 4;
            const unsigned moves = value ? run + 1 : run == 15 ? 16 : 0;
            for (unsigned fill = 0; fill < (1u << spare); ++fill) {
                const unsigned index = (codes[p] << spare) | fill;
                look[index] = static_cast<std::uint16_t>(sizes[p] | symbol << 8);
                acLook[index] = static_cast<std::uint16_t>((sizes[p] + value) | moves << 8);
            }
        }
        return true;
    }

    // A code longer than kLookBits, as libjpeg decodes it: a bad code takes
    // 17 bits and is symbol 0. Gives the symbol; length is the code's.
    unsigned Slow(std::uint64_t window, unsigned& length) const {
        unsigned l = kLookBits + 1;
        while (l <= 16 && static_cast<std::int32_t>(window >> (64 - l)) > maxCode[l]) ++l;
        length = l;
        if (l > 16) return 0;
        return symbols[static_cast<std::size_t>(static_cast<std::int32_t>(window >> (64 - l)) + valueOffset[l]) &
                       0xFF];
    }
};

struct Tables {
    std::vector<unsigned> blockComponents;
    std::vector<DecodeTable> dc, ac;
};

struct McuMark {
    std::uint64_t bit = 0;
    std::uint64_t mcu = 0;
    std::array<std::int64_t, kMaxScanComponents> dc{};
};

// A decoder of MCUs that keeps only what finding rows needs: where each
// MCU begins, how many there were and the DC predictions.
class McuDecoder {
public:
    McuDecoder(const Tables& tables, const std::uint8_t* data, std::size_t from, std::size_t end, std::size_t watch)
        : tables(&tables), reader(data, from, end, watch) {}

    McuMark Mark() const { return McuMark{reader.Position(), mcu, dc}; }
    const BitReader& Reader() const { return reader; }
    // Far past the end of the data: what follows is made of zeros only.
    bool RanOff() const { return reader.MarkerSeen() && reader.Position() > reader.MarkerBits() + 4096; }

    void Decode() {
        const std::size_t blocks = tables->blockComponents.size();
        for (std::size_t b = 0; b < blocks; ++b) {
            const unsigned component = tables->blockComponents[b];
            const DecodeTable& dcTable = tables->dc[component];
            const DecodeTable& acTable = tables->ac[component];
            reader.Need();
            unsigned length = 0, size = 0;
            const std::uint16_t entry = dcTable.look[reader.Window() >> (64 - kLookBits)];
            if (entry != 0) {
                length = entry & 0xFF;
                size = entry >> 8;
            } else {
                size = dcTable.Slow(reader.Window(), length);
            }
            reader.Drop(length);
            if (size != 0) {
                const auto bits = static_cast<std::int64_t>(reader.Window() >> (64 - size));
                dc[component] += bits < (std::int64_t{1} << (size - 1)) ? bits - (std::int64_t{1} << size) + 1 : bits;
                reader.Drop(size);
            }
            for (unsigned k = 1; k < 64;) {
                reader.Need();
                const std::uint16_t ac = acTable.acLook[reader.Window() >> (64 - kLookBits)];
                if (ac != 0) {
                    reader.Drop(ac & 0xFF);
                    const unsigned moves = ac >> 8;
                    if (moves == 0) break;
                    k += moves;
                    continue;
                }
                const unsigned symbol = acTable.Slow(reader.Window(), length);
                reader.Drop(length);
                const unsigned value = symbol & 15, run = symbol >> 4;
                if (value != 0) {
                    reader.Drop(value);
                    k += run + 1;
                } else if (run == 15) {
                    k += 16;
                } else {
                    break;
                }
            }
        }
        ++mcu;
    }

private:
    const Tables* tables;
    BitReader reader;
    std::uint64_t mcu = 0;
    std::array<std::int64_t, kMaxScanComponents> dc{};
};

// MCUs a piece's decoder records from its start, to be met by the decoder
// of the piece before, and then a row of MCUs more to find the row it
// starts; and the MCUs the decoder before records past its end at first.
constexpr std::uint64_t kFallInStep = 512;
constexpr std::uint64_t kPastEnd = 32;

struct Piece {
    std::size_t from = 0;
    std::size_t to = 0;  // the next piece's from
    McuDecoder decoder;
    std::vector<McuMark> head{};  // from its start
    std::vector<McuMark> tail{};  // from its end on
    // No marker before its end (the last: the scan ends in an end of image).
    bool sound = true;
    // Where its decoder is known to be in step; its marks before are not
    // the true decoding's.
    std::uint64_t inStepAt = 0;
};

void DecodeHead(Piece& piece, std::uint64_t marks) {
    piece.head.reserve(marks);
    while (piece.head.size() < marks && !piece.decoder.RanOff()) {
        piece.head.push_back(piece.decoder.Mark());
        piece.decoder.Decode();
    }
}

// A piece before the last: its head, then on to its end, then a few MCUs
// past it.
void DecodePiece(Piece& piece, std::uint64_t headMarks) {
    DecodeHead(piece, headMarks);
    McuDecoder& decoder = piece.decoder;
    while (decoder.Reader().Position() < decoder.Reader().WatchBits() && !decoder.RanOff()) decoder.Decode();
    if (decoder.Reader().WatchBits() == kNoPosition) {
        piece.sound = false;  // the data ends inside it
        return;
    }
    while (piece.tail.size() < kPastEnd && !decoder.RanOff()) {
        piece.tail.push_back(decoder.Mark());
        decoder.Decode();
    }
}

// Whether the first marker from from on is an end of image.
bool EndsInEndOfImage(const std::uint8_t* data, std::size_t from, std::size_t end) {
    for (std::size_t at = from; at < end;) {
        const void* found = std::memchr(data + at, 0xFF, end - at);
        if (found == nullptr) return false;
        std::size_t code = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data) + 1;
        while (code < end && data[code] == 0xFF) ++code;
        if (code >= end) return false;
        if (data[code] != 0) return data[code] == 0xD9;
        at = code + 1;
    }
    return false;
}

bool MakeTables(const ScanLayout& layout, Tables& tables) {
    if (layout.blockComponents.empty() || layout.dcTables.size() != layout.acTables.size() ||
        layout.dcTables.size() > kMaxScanComponents)
        return false;
    for (unsigned component : layout.blockComponents)
        if (component >= layout.dcTables.size()) return false;
    tables.blockComponents = layout.blockComponents;
    tables.dc.resize(layout.dcTables.size());
    tables.ac.resize(layout.acTables.size());
    for (std::size_t c = 0; c < layout.dcTables.size(); ++c)
        if (!tables.dc[c].Build(layout.dcTables[c], true) || !tables.ac[c].Build(layout.acTables[c], false))
            return false;
    return true;
}

}  // namespace

std::vector<RowStart> FindRowStarts(const ScanLayout& layout, const std::uint8_t* data, std::size_t begin,
                                    std::size_t end, unsigned pieceCount) {
    Tables tables;
    if (pieceCount < 2 || begin >= end || layout.mcusPerRow == 0 || !MakeTables(layout, tables)) return {};
    const std::uint64_t headMarks = kFallInStep + layout.mcusPerRow + 1;
    std::vector<std::size_t> froms{begin};
    for (unsigned p = 1; p < pieceCount; ++p) {
        std::size_t from = begin + (end - begin) * p / pieceCount;
        // A piece begins at a byte that begins a data byte: not after 0xFF
        // (a stuffed zero, or a fill byte before one).
        while (from < end && data[from - 1] == 0xFF) ++from;
        if (from <= froms.back() || from >= end) return {};
        froms.push_back(from);
    }
    std::vector<Piece> pieces;
    pieces.reserve(pieceCount);
    for (std::size_t p = 0; p < froms.size(); ++p) {
        const std::size_t to = p + 1 < froms.size() ? froms[p + 1] : end;
        pieces.push_back(Piece{froms[p], to, McuDecoder(tables, data, froms[p], end, to)});
    }

    // Every piece but the last goes to its end; the last only needs its
    // head, and its scan must end in an end of image. Piece 0 is decoded
    // here, the others on threads of their own.
    auto decode = [&](std::size_t p) {
        Piece& piece = pieces[p];
        try {
            if (p + 1 < pieces.size()) {
                DecodePiece(piece, headMarks);
            } else {
                DecodeHead(piece, headMarks);
                piece.sound = EndsInEndOfImage(data, piece.from, end);
            }
        } catch (const std::bad_alloc&) {
            piece.sound = false;  // no memory for its marks: not cut
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(pieces.size() - 1);
    std::size_t started = 1;
    try {
        for (; started < pieces.size(); ++started) threads.emplace_back(decode, started);
    } catch (const std::system_error&) {
        // No thread to be had: the rest is decoded here.
    }
    decode(0);
    for (std::size_t p = started; p < pieces.size(); ++p) decode(p);
    for (std::thread& thread : threads) thread.join();
    for (const Piece& piece : pieces)
        if (!piece.sound) return {};

    // Piece 0 starts in step. Each next piece's offsets (its true MCU count
    // and predictions less its own) come from the first bit where the
    // decoder before, going on past its end, begins an MCU where this
    // piece's began one.
    std::vector<RowStart> starts;
    std::uint64_t mcuOffset = 0;
    std::array<std::int64_t, kMaxScanComponents> dcOffset{};
    unsigned lastRow = 0;
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        Piece& before = pieces[p - 1];
        Piece& piece = pieces[p];
        if (piece.head.empty()) break;
        const std::uint64_t watch = before.decoder.Reader().WatchBits();
        std::optional<McuMark> met;
        std::size_t metAt = 0;
        auto meets = [&](const McuMark& mark) {
            if (mark.bit < watch || mark.bit < before.inStepAt) return false;
            const std::uint64_t bit = mark.bit - watch;
            const auto found = std::lower_bound(piece.head.begin(), piece.head.end(), bit,
                                                [](const McuMark& m, std::uint64_t b) { return m.bit < b; });
            if (found == piece.head.end() || found->bit != bit) return false;
            met = mark;
            metAt = static_cast<std::size_t>(found - piece.head.begin());
            return true;
        };
        bool beyond = false;  // past the piece's head: it cannot be met
        for (const McuMark& mark : before.head)
            if (meets(mark)) break;
        for (std::size_t k = 0; !met && k < before.tail.size(); ++k) meets(before.tail[k]);
        // Not yet in step after the few MCUs past the end: the decoder
        // before goes on, while the piece's head lasts.
        while (!met && !beyond && !before.decoder.RanOff()) {
            const McuMark mark = before.decoder.Mark();
            if (mark.bit >= watch && mark.bit - watch > piece.head.back().bit) beyond = true;
            else if (!meets(mark)) before.decoder.Decode();
        }
        if (!met) break;
        const McuMark& own = piece.head[metAt];
        piece.inStepAt = own.bit;
        mcuOffset = met->mcu + mcuOffset - own.mcu;
        for (unsigned c = 0; c < kMaxScanComponents; ++c) dcOffset[c] = met->dc[c] + dcOffset[c] - own.dc[c];
        for (std::size_t k = metAt; k < piece.head.size(); ++k) {
            const std::uint64_t mcu = piece.head[k].mcu + mcuOffset;
            if (mcu % layout.mcusPerRow != 0) continue;
            const std::uint64_t row = mcu / layout.mcusPerRow;
            if (row >= layout.mcuRows || row <= lastRow) break;
            RowStart start;
            start.row = static_cast<unsigned>(row);
            start.from = piece.from;
            start.bits = piece.head[k].bit;
            for (unsigned c = 0; c < kMaxScanComponents; ++c) start.dc[c] = piece.head[k].dc[c] + dcOffset[c];
            starts.push_back(start);
            lastRow = start.row;
            break;
        }
    }
    return starts;
}

namespace {

// The codes of a table, to write with: code and length of each symbol; 0
// length when it has none.
struct EncodeTable {
    std::array<std::uint16_t, 256> code{};
    std::array<std::uint8_t, 256> length{};

    void Build(const HuffmanTable& table) {
        std::uint32_t next = 0;
        unsigned p = 0;
        for (unsigned l = 1; l <= 16; ++l) {
            for (unsigned k = 0; k < table.counts[l] && p < 256; ++k, ++p) {
                const std::uint8_t symbol = table.symbols[p];
                if (length[symbol] == 0) {
                    code[symbol] = static_cast<std::uint16_t>(next);
                    length[symbol] = static_cast<std::uint8_t>(l);
                }
                ++next;
            }
            next <<= 1;
        }
    }
};

unsigned SizeOf(std::int64_t value) {
    const std::uint64_t magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    return static_cast<unsigned>(std::bit_width(magnitude));
}

// The next DC difference on the way to remaining, of a size the table has
// a code for; 0 when remaining is reached.
std::int64_t NextDifference(std::int64_t remaining, const EncodeTable& table) {
    if (remaining == 0) return 0;
    const std::int64_t magnitude = remaining < 0 ? -remaining : remaining;
    const std::int64_t sign = remaining < 0 ? -1 : 1;
    for (unsigned size = std::min(15u, SizeOf(magnitude)); size >= 1; --size)
        if (table.length[size] != 0) return sign * std::min(magnitude, (std::int64_t{1} << size) - 1);
    // Only sizes larger than what is left: overshoot by the smallest.
    for (unsigned size = 1; size <= 15; ++size)
        if (table.length[size] != 0) return sign * (std::int64_t{1} << (size - 1));
    return 0;
}

}  // namespace

void BandData::Put(std::uint32_t value, unsigned count) {
    pending = (pending << count) | (value & ((std::uint64_t{1} << count) - 1));
    pendingCount += count;
    while (pendingCount >= 8) {
        pendingCount -= 8;
        const auto byte = static_cast<std::uint8_t>(pending >> pendingCount);
        head.push_back(byte);
        if (byte == 0xFF) head.push_back(0);
    }
}

BandData::BandData(const ScanLayout& layout, const std::uint8_t* data, std::size_t end, const RowStart& start)
    : data(data), end(end), at(start.from) {
    if (layout.mcusPerRow == 0 || layout.dcTables.size() != layout.acTables.size() ||
        layout.dcTables.size() > kMaxScanComponents)
        return;
    for (unsigned component : layout.blockComponents)
        if (component >= layout.dcTables.size()) return;
    std::vector<EncodeTable> dc(layout.dcTables.size()), ac(layout.acTables.size());
    for (std::size_t c = 0; c < dc.size(); ++c) {
        dc[c].Build(layout.dcTables[c]);
        ac[c].Build(layout.acTables[c]);
        // Blocks that change nothing more need a difference of 0, and every
        // block an end of block.
        if (dc[c].length[0] == 0 || ac[c].length[0] == 0) return;
    }
    std::array<std::int64_t, kMaxScanComponents> remaining = start.dc;
    for (std::int64_t value : remaining)
        if (value > std::numeric_limits<std::int32_t>::max() / 2 || value < std::numeric_limits<std::int32_t>::min() / 2)
            return;
    for (unsigned mcu = 0; mcu < layout.mcusPerRow; ++mcu) {
        for (unsigned component : layout.blockComponents) {
            const std::int64_t difference = NextDifference(remaining[component], dc[component]);
            remaining[component] -= difference;
            const unsigned size = SizeOf(difference);
            Put(dc[component].code[size], dc[component].length[size]);
            if (size != 0) {
                const std::int64_t bits = difference < 0 ? difference + (std::int64_t{1} << size) - 1 : difference;
                Put(static_cast<std::uint32_t>(bits), size);
            }
            Put(ac[component].code[0], ac[component].length[0]);
        }
    }
    for (std::int64_t value : remaining)
        if (value != 0) return;

    // The file's data from the row's first bit: whole bytes skipped, then
    // the rest of the byte it is in.
    std::uint64_t skip = start.bits / 8;
    while (skip > 0 && at < end) {
        if (data[at] != 0xFF) {
            const void* found = std::memchr(data + at, 0xFF, static_cast<std::size_t>(
                                                                 std::min<std::uint64_t>(end - at, skip)));
            const std::size_t plain = found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) -
                                                                       (data + at))
                                            : static_cast<std::size_t>(std::min<std::uint64_t>(end - at, skip));
            at += plain;
            skip -= plain;
            continue;
        }
        std::size_t next = at + 1;
        while (next < end && data[next] == 0xFF) ++next;
        if (next >= end || data[next] != 0) return;  // a marker before the row
        at = next + 1;
        --skip;
    }
    if (skip != 0) return;
    if (const unsigned used = static_cast<unsigned>(start.bits % 8); used != 0) {
        int byte = -1;
        if (at < end && data[at] != 0xFF) {
            byte = data[at++];
        } else if (at < end) {
            std::size_t next = at + 1;
            while (next < end && data[next] == 0xFF) ++next;
            if (next < end && data[next] == 0) {
                byte = 0xFF;
                at = next + 1;
            }
        }
        if (byte < 0) return;
        Put(static_cast<std::uint32_t>(byte), 8 - used);
    }
    ready = true;
}

std::size_t BandData::Read(std::uint8_t* target, std::size_t capacity) {
    std::size_t given = 0;
    while (given < capacity) {
        if (headGiven < head.size()) {
            const std::size_t n = std::min(capacity - given, head.size() - headGiven);
            std::memcpy(target + given, head.data() + headGiven, n);
            given += n;
            headGiven += n;
            continue;
        }
        if (finished) break;
        head.clear();
        headGiven = 0;
        // Up to 16 KiB of the file's data at a time, shifted: eight bytes at
        // once while none of them is 0xFF.
        for (std::size_t n = 0; n < 16384 && !finished; ++n) {
            if (end - at >= 8) {
                const std::uint64_t word = BigEndian64(data + at);
                if (!HasFF(word)) {
                    const std::uint64_t kept = (std::uint64_t{1} << pendingCount) - 1;
                    const std::uint64_t shifted =
                        pendingCount ? (pending & kept) << (64 - pendingCount) | word >> pendingCount : word;
                    pending = word & kept;
                    at += 8;
                    n += 7;
                    if (!HasFF(shifted)) {
                        std::uint8_t bytes[8];
                        for (int k = 0; k < 8; ++k) bytes[k] = static_cast<std::uint8_t>(shifted >> (56 - 8 * k));
                        head.insert(head.end(), bytes, bytes + 8);
                    } else {
                        for (int k = 0; k < 8; ++k) {
                            const auto byte = static_cast<std::uint8_t>(shifted >> (56 - 8 * k));
                            head.push_back(byte);
                            if (byte == 0xFF) head.push_back(0);
                        }
                    }
                    continue;
                }
            }
            if (at < end && data[at] != 0xFF) {
                Put(data[at++], 8);
                continue;
            }
            std::size_t next = at + 1;
            while (next < end && data[next] == 0xFF) ++next;
            if (at < end && next < end && data[next] == 0) {
                Put(0xFF, 8);
                at = next + 1;
                continue;
            }
            // The scan ends: the last byte filled up with ones, then the
            // end of the image.
            if (pendingCount != 0) Put(0xFF, 8 - pendingCount);
            head.push_back(0xFF);
            head.push_back(0xD9);
            finished = true;
        }
    }
    return given;
}

}  // namespace panelcast::jpeg
