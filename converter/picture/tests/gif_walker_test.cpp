/*
 * Walks hand-built GIF bytes with a GifStream and checks what it finds in them. StreamOver sets a
 * stream on the first block, NextFrame moves it past one frame and fills a FrameInfo, and CutFrame
 * turns that record into a GIF of its own: the header and global table, the frame's blocks and a
 * trailer. CutNext joins the two calls for the tests. The stream reads the caller's bytes in
 * place, so these have to outlive it. The inputs are a two-frame file, spliced variations of it,
 * prefixes of several files and image data divided into other sub-blocks.
 */
#include "converter/picture/gif_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/support/picture_bytes.h"

namespace panelcast {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two frames on a 2 x 2 screen with a global table of two colours.
const Bytes kTwoFrames = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61,                          //  0 GIF89a
    0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00,                    //  6 screen 2 x 2, table of 2
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,                          // 13 global table
    0x21, 0xF9, 0x04, 0x04, 0x0A, 0x00, 0x00, 0x00,              // 19 control: disposal 1, delay 10
    0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,  // 27 image 2 x 2 at 0, 0
    0x02,                                                        // 37 code size
    0x02, 0x44, 0x01, 0x00,                                      // 38 one sub-block, terminator
    0x21, 0xF9, 0x04, 0x08, 0x14, 0x00, 0x00, 0x00,              // 42 control: disposal 2, delay 20
    0x2C, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,  // 50 image 1 x 1 at 1, 1
    0x02, 0x02, 0x44, 0x01, 0x00,                                // 60
    0x3B,                                                        // 65 trailer
};

// Six bytes of signature, seven of screen descriptor and six of global table: 6 + 7 + 6 = 19. A
// cut frame starts with the same 19 bytes.
constexpr std::uint32_t kFirstBlock = 19;

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A stream over data, set up the way the loader sets it up.
GifStream StreamOver(const Bytes& data, std::int32_t tableSize = 6) {
    GifStream stream;
    stream.gifData = data.data();
    stream.gifSize = static_cast<std::uint32_t>(data.size());
    // Handed in, not read from the data: 6 is two colours of three bytes. It is set before the
    // first position is asked for, as the first block follows the table.
    stream.globalColorTableSize = tableSize;
    stream.gifPos = stream.FirstBlockPos();
    return stream;
}

// Takes the stream by value, so the caller's position does not move and the same stream can still
// be cut from the start.
int CountFrames(GifStream stream) {
    int count = 0;
    for (FrameInfo frame; stream.NextFrame(frame);) ++count;
    return count;
}

// The next frame's record and, when it is whole, the frame cut out.
struct Cut {
    bool whole = false;
    FrameInfo frame;
    // Empty when the frame is not whole, and also should CutFrame refuse a whole one, which
    // EveryPrefixWalksInsideTheData checks for.
    std::optional<Bytes> memory;
};

Cut CutNext(GifStream& stream) {
    Cut cut;
    cut.frame.delay = 0x7777;  // overwritten by NextFrame in every case
    cut.whole = stream.NextFrame(cut.frame);
    if (cut.whole) cut.memory = stream.CutFrame(cut.frame);
    return cut;
}

TEST(GifWalker, ClassifiesAndMeasuresTheBlocksOfTheTwoFrameFile) {
    struct Row {
        std::uint32_t pos;
        GifBlockKind kind;
        std::int32_t length;
    };
    // An image block is 10 bytes of descriptor, 1 of code size and 4 of chain, 15 in all. Position
    // 66 is the end of the data and 37 holds a code size, which starts no block: both give None
    // and -1.
    const Row rows[] = {
        {19, GifBlockKind::ControlExtension, 8},
        {27, GifBlockKind::Image, 15},
        {42, GifBlockKind::ControlExtension, 8},
        {50, GifBlockKind::Image, 15},
        {65, GifBlockKind::Trailer, 1},
        {66, GifBlockKind::None, -1},
        {37, GifBlockKind::None, -1},
    };
    GifStream stream = StreamOver(kTwoFrames);
    for (const Row& row : rows) {
        stream.gifPos = row.pos;
        EXPECT_EQ(stream.BlockKind(), row.kind) << "at " << row.pos;
        EXPECT_EQ(stream.BlockLength(), row.length) << "at " << row.pos;
        EXPECT_EQ(stream.gifPos, row.pos);
    }
    EXPECT_EQ(stream.SubBlockChainLength(38), 4);
    EXPECT_EQ(stream.SubBlockChainLength(41), 1);  // the terminator alone
}

TEST(GifWalker, NextFrameDescribesEachFrameAndCutFrameMakesItStandalone) {
    GifStream stream = StreamOver(kTwoFrames);

    Cut first = CutNext(stream);
    ASSERT_TRUE(first.memory);
    EXPECT_EQ(*first.memory, Concat({Slice(kTwoFrames, 0, 19), Slice(kTwoFrames, 19, 42), {0x3B}}));
    EXPECT_EQ(first.frame.dataAt, 19u);
    EXPECT_EQ(first.frame.dataEnd, 42u);
    EXPECT_EQ(first.frame.delay, 10);
    // The disposal sits in bits 2 to 4 of the control's packed byte: 0x04 gives 1, and 0x08 in the
    // second frame gives 2.
    EXPECT_EQ(first.frame.disposal, 1u);
    EXPECT_EQ(first.frame.frameSize.width, 2);
    EXPECT_EQ(first.frame.frameSize.height, 2);
    EXPECT_EQ(first.frame.frameOffset.left, 0);
    EXPECT_EQ(first.frame.frameOffset.top, 0);
    EXPECT_EQ(stream.gifPos, 42u);

    Cut second = CutNext(stream);
    ASSERT_TRUE(second.memory);
    // The second cut carries nothing of the first frame but keeps the 2 x 2 screen, so its offset
    // of 1, 1 still holds.
    EXPECT_EQ(*second.memory, Concat({Slice(kTwoFrames, 0, 19), Slice(kTwoFrames, 42, 65), {0x3B}}));
    EXPECT_EQ(second.frame.delay, 20);
    EXPECT_EQ(second.frame.disposal, 2u);
    EXPECT_EQ(second.frame.frameSize.width, 1);
    EXPECT_EQ(second.frame.frameOffset.left, 1);
    EXPECT_EQ(second.frame.frameOffset.top, 1);
    EXPECT_EQ(stream.gifPos, 65u);

    // At the trailer there is no frame, and the record is a fresh one.
    Cut third = CutNext(stream);
    EXPECT_FALSE(third.whole);
    EXPECT_EQ(third.frame.disposal, 0u);
    EXPECT_EQ(third.frame.delay, kNoDelay);
    EXPECT_EQ(third.frame.frameSize.width, 0);
    EXPECT_EQ(stream.gifPos, 65u);
}

TEST(GifWalker, CutFrameTakesOnlyAFrameInsideTheData) {
    const GifStream stream = StreamOver(kTwoFrames);
    FrameInfo frame;
    for (const auto& [at, end] : {std::pair{19u, 42u}, std::pair{42u, 65u}, std::pair{5u, 42u},
                                  std::pair{42u, 42u}, std::pair{42u, 67u}}) {
        frame.dataAt = at;
        frame.dataEnd = end;
        const auto cut = stream.CutFrame(frame);
        const bool inside = at >= kFirstBlock && end > at && end <= kTwoFrames.size();
        ASSERT_EQ(cut.has_value(), inside) << at << ".." << end;
        if (inside) {
            // The first frame gives 19 + 23 + 1 = 43. The span keeps its length because its image
            // data is already in a single sub-block.
            EXPECT_EQ(cut->size(), kFirstBlock + (end - at) + 1);
        }
    }
}

TEST(GifWalker, WithoutDataNothingMoves) {
    GifStream stream = StreamOver(kTwoFrames);
    // gifSize stays 66, so a check of the position against the size alone would not stop a read
    // through the null pointer.
    stream.gifData = nullptr;
    EXPECT_FALSE(stream.SkipBlock());
    Cut cut = CutNext(stream);
    EXPECT_FALSE(cut.whole);
    FrameInfo first;
    first.dataAt = 19;
    first.dataEnd = 42;
    EXPECT_FALSE(stream.CutFrame(first).has_value());
    EXPECT_EQ(stream.gifPos, kFirstBlock);
}

const Bytes kComment = {0x21, 0xFE, 0x03, 0x61, 0x62, 0x63, 0x00};
const Bytes kApplication = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                            'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};

struct Variation {
    std::string name;
    Bytes data;
    int frames;
    // The first cut; totalSize 0 when it fails.
    std::uint32_t totalSize;
    std::int32_t delay;
    std::uint32_t disposal;
    // Counted from the start of data, and checked for a failed cut too: the stream then stands on
    // the block that ended the walk.
    std::uint32_t posAfterFirstCut;
};

std::ostream& operator<<(std::ostream& out, const Variation& v) { return out << v.name; }

class GifWalkerVariation : public testing::TestWithParam<Variation> {};

TEST_P(GifWalkerVariation, CountsAndCutsAsExpected) {
    const Variation& v = GetParam();
    // An exactly sized copy, so a read past the end is caught by the sanitizer.
    const Bytes data = v.data;
    EXPECT_EQ(CountFrames(StreamOver(data)), v.frames);

    GifStream stream = StreamOver(data);
    Cut cut = CutNext(stream);
    if (v.totalSize == 0) {
        EXPECT_FALSE(cut.whole);
    } else {
        ASSERT_TRUE(cut.memory);
        EXPECT_EQ(cut.memory->size(), v.totalSize);
        EXPECT_EQ(cut.memory->back(), 0x3B);
    }
    // What was seen of the frame is in the record even when it is not whole.
    EXPECT_EQ(cut.frame.delay, v.delay);
    EXPECT_EQ(cut.frame.disposal, v.disposal);
    EXPECT_EQ(stream.gifPos, v.posAfterFirstCut);
}

// Leaves out the two 8-byte control extensions, so the first image runs from 19 to 34 and its cut
// is 19 + 15 + 1 = 35 bytes.
Bytes WithoutControls() {
    return Concat({Slice(kTwoFrames, 0, 19), Slice(kTwoFrames, 27, 42), Slice(kTwoFrames, 50, 66)});
}

// The numbers are frames, cut size, delay, disposal and position. A 7-byte comment between control
// and image belongs to the frame: 43 + 7 = 50, position 42 + 7 = 49. The 19-byte application
// extension before the control is passed over but not cut, so the size stays 43 and the position
// becomes 61. The local table of 12 bytes counts in both, 55 and 54. Where the first frame is not
// whole, the control has already been passed, so the position is 27 and its delay and disposal are
// in the record.
INSTANTIATE_TEST_SUITE_P(
    Table, GifWalkerVariation,
    testing::Values(
        Variation{"Plain", kTwoFrames, 2, 43, 10, 1, 42},
        Variation{"CommentInsideFrame",
                  Concat({Slice(kTwoFrames, 0, 27), kComment, Slice(kTwoFrames, 27, 66)}), 2, 50, 10, 1, 49},
        Variation{"ApplicationBeforeFrame",
                  Concat({Slice(kTwoFrames, 0, 19), kApplication, Slice(kTwoFrames, 19, 66)}), 2, 43, 10, 1,
                  61},
        Variation{"ImagesOnly", WithoutControls(), 2, 35, -1, 0, 34},
        Variation{"ControlBlockSizeNot4",
                  Concat({Slice(kTwoFrames, 0, 21), {0x07}, Slice(kTwoFrames, 22, 66)}), 2, 43, 10, 1, 42},
        Variation{"UnknownLabelEndsTheCount",
                  Concat({Slice(kTwoFrames, 0, 42), {0x21, 0x02}, Slice(kTwoFrames, 44, 66)}), 1, 43, 10, 1,
                  42},
        Variation{"GarbageByteEndsTheCount",
                  Concat({Slice(kTwoFrames, 0, 42), {0x00}, Slice(kTwoFrames, 43, 66)}), 1, 43, 10, 1, 42},
        Variation{"NoTrailer", Slice(kTwoFrames, 0, 65), 2, 43, 10, 1, 42},
        Variation{"ControlFourBytesBeforeTheEnd", Slice(kTwoFrames, 0, 46), 1, 43, 10, 1, 42},
        Variation{"TruncatedInFirstChain", Slice(kTwoFrames, 0, 40), 0, 0, 10, 1, 27},
        Variation{"LabelByteIsLastByte", Concat({Slice(kTwoFrames, 0, 42), {0x21}}), 1, 43, 10, 1, 42},
        Variation{"ControlThenTrailer", Concat({Slice(kTwoFrames, 0, 27), {0x3B}}), 0, 0, 10, 1, 27},
        Variation{"LocalColourTable",
                  Concat({Slice(kTwoFrames, 0, 36), {0x81}, Bytes(12, 0x11), Slice(kTwoFrames, 37, 66)}), 2,
                  55, 10, 1, 54}),
    [](const testing::TestParamInfo<Variation>& info) { return info.param.name; });

TEST(GifWalker, ApplicationExtensionHasItsOwnLength) {
    const Bytes data = Concat({Slice(kTwoFrames, 0, 19), kApplication, Slice(kTwoFrames, 19, 66)});
    GifStream stream = StreamOver(data);
    EXPECT_EQ(stream.BlockKind(), GifBlockKind::AppExtension);
    EXPECT_EQ(stream.BlockLength(), 19);
    Cut cut = CutNext(stream);
    ASSERT_TRUE(cut.memory);
    EXPECT_EQ(*cut.memory, Concat({Slice(kTwoFrames, 0, 19), Slice(kTwoFrames, 19, 42), {0x3B}}));
}

TEST(GifWalker, LocalColourTableOnlyWithBit7) {
    Bytes data = kTwoFrames;
    GifStream stream = StreamOver(data);
    stream.gifPos = 27;
    data[36] = 0x07;  // size bits without the table flag
    EXPECT_EQ(stream.BlockLength(), 15);
    data[36] = 0x81;  // a table of 4 entries: its 12 bytes lie where the chain was
    // Low bits of 1 mean 2 << 1 = 4 colours, 12 bytes from 37, so the code size is read at 49. The
    // 0x2C at 50 announces 44 bytes, past the end at 66. A known block that is cut short gives 0,
    // not the -1 of an unknown one.
    EXPECT_EQ(stream.BlockLength(), 0) << "the chain now starts at 50 with 0x2C and runs off";
}

TEST(GifWalker, PlainTextFrameHasNoSizeOrOffset) {
    const Bytes plainText = {0x21, 0x01, 0x0C, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 0x02, 'h', 'i', 0x00};
    const Bytes data = Concat({Slice(kTwoFrames, 0, 27), plainText, {0x3B}});
    GifStream stream = StreamOver(data);
    EXPECT_EQ(CountFrames(stream), 1);
    Cut cut = CutNext(stream);
    ASSERT_TRUE(cut.memory);
    // 13 bytes of header and a trailer, the global table, the control and the plain text block.
    // The block's own 8 x 8 grid is not taken as a frame size.
    EXPECT_EQ(cut.memory->size(), 14u + 6u + 8u + 19u);
    EXPECT_EQ(cut.frame.delay, 10);
    EXPECT_EQ(cut.frame.frameSize.width, 0);
    EXPECT_EQ(cut.frame.frameOffset.left, 0);
}

// Every prefix of every variation: the walker never reads past the end (the
// sanitizers watch the exactly sized copies), a whole frame always cuts, and
// the walk stops where the data does.
TEST(GifWalker, EveryPrefixWalksInsideTheData) {
    const std::vector<Bytes> files = {
        kTwoFrames,
        Concat({Slice(kTwoFrames, 0, 27), kComment, Slice(kTwoFrames, 27, 66)}),
        Concat({Slice(kTwoFrames, 0, 19), kApplication, Slice(kTwoFrames, 19, 66)}),
        WithoutControls(),
        Concat({Slice(kTwoFrames, 0, 36), {0x81}, Bytes(12, 0x11), Slice(kTwoFrames, 37, 66)}),
    };
    for (const Bytes& file : files) {
        for (std::size_t length = 0; length <= file.size(); ++length) {
            const Bytes data = Slice(file, 0, length);
            GifStream stream = StreamOver(data);
            for (;;) {
                const Cut cut = CutNext(stream);
                ASSERT_EQ(cut.whole, cut.memory.has_value()) << "prefix " << length;
                // A prefix shorter than 19 starts with the position already past its end, so there
                // the limit is the first block.
                ASSERT_LE(stream.gifPos,
                          std::max<std::uint32_t>(static_cast<std::uint32_t>(length), kFirstBlock));
                if (!cut.whole) break;
                ASSERT_EQ(cut.frame.dataEnd, stream.gifPos);
            }
        }
    }
}

// The image data of the frame at frameAt (a control extension, then an
// image without a local table) divided into sub-blocks of length bytes.
Bytes WithSubBlocksOf(const Bytes& gif, std::size_t frameAt, std::size_t length) {
    const std::size_t chainAt = frameAt + 8 + 11;
    Bytes data;
    std::size_t at = chainAt;
    // Steps from length byte to length byte and leaves at on the terminator, which the copy at the
    // end takes along with all that follows. The at() call throws should the chain run off the
    // end.
    for (; gif.at(at) != 0; at += 1 + gif[at])
        data.insert(data.end(), gif.begin() + at + 1, gif.begin() + at + 1 + gif[at]);
    Bytes out = Slice(gif, 0, chainAt);
    // length must be 1 to 255: 0 would never advance, and more would not fit the length byte. The
    // last sub-block takes what is left: 600 bytes by 254 make 254, 254 and 92.
    for (std::size_t k = 0; k < data.size(); k += length) {
        const std::size_t n = std::min(length, data.size() - k);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + k, data.begin() + k + n);
    }
    out.insert(out.end(), gif.begin() + at, gif.end());
    return out;
}

class GifWalkerSubBlocks : public testing::TestWithParam<std::size_t> {};

// However the file divides a frame's image data, the frame is cut out with
// it in sub-blocks of 255 bytes, the same bytes every time: the decoder's
// time grows with sub-blocks times the frame, so a frame of one-byte
// sub-blocks would take minutes.
TEST_P(GifWalkerSubBlocks, CutFrameJoinsThem) {
    std::vector<std::uint8_t> indices(40 * 40);
    for (std::size_t k = 0; k < indices.size(); ++k) indices[k] = static_cast<std::uint8_t>((k * 7 / 5) % 2);
    const Bytes plain = testing_support::BuildGif(40, 40, {0xFFFFFF, 0x000000},
                                                  {testing_support::FrameSpec(0, 0, 40, 40, indices)});
    ASSERT_EQ(plain.at(kFirstBlock), 0x21) << "a control extension first";
    const Bytes divided = WithSubBlocksOf(plain, kFirstBlock, GetParam());
    GifStream plainStream = StreamOver(plain);
    GifStream dividedStream = StreamOver(divided);
    const Cut expected = CutNext(plainStream);
    const Cut cut = CutNext(dividedStream);
    ASSERT_TRUE(expected.whole && cut.whole);
    // Header, table, control, descriptor, code size, terminator and trailer take 40 bytes. That
    // leaves more than 560 for the chain, while two full sub-blocks fill only 512 with their
    // length bytes.
    ASSERT_GT(expected.memory->size(), 600u) << "more than two sub-blocks";
    EXPECT_EQ(*cut.memory, *expected.memory);
    EXPECT_EQ(CountFrames(StreamOver(divided)), 1);
}

// 1 is the costliest division, 255 the most a length byte can hold, and 254 just misses it, so the
// joined sub-blocks start at other bytes than the divided ones.
INSTANTIATE_TEST_SUITE_P(Lengths, GifWalkerSubBlocks, testing::Values(1, 2, 100, 254, 255),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "Of" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace panelcast
