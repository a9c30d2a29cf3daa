// The animated PNG reader: the frames it composes are the ones another
// decoder (Pillow, fixtures/apng/make_fixtures.py) composes of the same
// files, whatever order they are asked in; a damaged frame control sequence
// is refused with the reason before a frame is decoded.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

#include "converter/picture/apng_reader.h"
#include "converter/picture/picture_ctrl.h"
#include "converter/picture/tests/picture_fixture.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

using namespace panelcast;
using testing_support::Bytes;

std::string Fixture(const std::string& name) {
    return testing_support::ReadFile(std::string(PANELCAST_APNG_FIXTURES) + "/" + name);
}

// The string is read whole and copied byte for byte, so zero bytes in a PNG come through as they
// are.
Bytes FixtureBytes(const std::string& name) {
    const std::string text = Fixture(name);
    return Bytes(text.begin(), text.end());
}

// A PNG as its chunks, to be changed and put together again.
struct Chunk {
    std::string type;
    // The payload alone. Length and CRC are not kept because PngOf derives both again, so a test
    // may edit or resize data without caring for them.
    Bytes data;
};

// PNG stores its numbers with the high byte first. Each byte is widened to unsigned before its
// shift, so a top byte of 0x80 or more does not run into an int's sign bit. The caller vouches for
// four readable bytes.
std::uint32_t Be32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// Overwrites four bytes in place and never grows the buffer, so at + 4 must lie within it. 300 is
// written as 00 00 01 2C.
void SetBe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
}

// Takes each length field as it stands, so png must be a whole, well-formed file. The 8 bytes of
// signature are skipped here and put back by PngOf.
std::vector<Chunk> ChunksOf(const Bytes& png) {
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = Be32(png.data() + at);
        chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                          Bytes(png.begin() + at + 8, png.begin() + at + 8 + length)});
        // 12 is the length, type and CRC fields of 4 bytes each: from byte 8, a 13-byte IHDR leads
        // to the next chunk at 33.
        at += 12 + length;
    }
    return chunks;
}

// The CRC-32 that PNG prescribes, bit by bit: it starts from all ones, uses the reflected
// polynomial and is inverted at the end. It covers the type and the data but not the length field.
std::uint32_t Crc(const std::string& type, const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    const auto add = [&crc](std::uint8_t byte) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    };
    for (char c : type) add(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : data) add(b);
    return crc ^ 0xFFFFFFFF;
}

// The chunks with their CRCs made afresh, but for the chunk numbered
// keepBadCrc, whose CRC is off by one.
Bytes PngOf(const std::vector<Chunk>& chunks, int badCrc = -1) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        const Chunk& chunk = chunks[k];
        const std::size_t at = png.size();
        png.resize(at + 12 + chunk.data.size());
        SetBe32(png, at, static_cast<std::uint32_t>(chunk.data.size()));
        std::memcpy(png.data() + at + 4, chunk.type.data(), 4);
        std::copy(chunk.data.begin(), chunk.data.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        // The buffer has just been grown to end with this chunk, so its last four bytes are this
        // chunk's CRC. The default badCrc of -1 equals no index and leaves every CRC right.
        SetBe32(png, png.size() - 4, Crc(chunk.type, chunk.data) + (static_cast<int>(k) == badCrc ? 1 : 0));
    }
    return png;
}

// The index of the n-th chunk of type (from 0).
std::size_t Find(const std::vector<Chunk>& chunks, const std::string& type, int n = 0) {
    // n is counted down only when the type matches, since && skips n-- otherwise: with n = 1 the
    // first match makes it 0 and the second is returned.
    for (std::size_t k = 0; k < chunks.size(); ++k)
        if (chunks[k].type == type && n-- == 0) return k;
    // ADD_FAILURE fails the test but does not stop it, so an index must still be returned; 0 is
    // valid in any list that is not empty.
    ADD_FAILURE() << "no " << type;
    return 0;
}

// What the other decoder made of a fixture. Durations are in milliseconds; rgba holds all frames
// one after another, each width x height x 4 bytes with no gaps between rows.
struct Expected {
    int width = 0, height = 0, frames = 0;
    std::vector<int> durations;
    std::string rgba;
};

// The .txt gives width, height and frame count, then one duration for each frame; the pixels are
// in the .rgba of the same name.
Expected ExpectedOf(const std::string& name) {
    Expected expected;
    std::istringstream text(Fixture(name + ".txt"));
    text >> expected.width >> expected.height >> expected.frames;
    for (int k = 0, d = 0; k < expected.frames && text >> d; ++k) expected.durations.push_back(d);
    expected.rgba = Fixture(name + ".rgba");
    return expected;
}

// Rows lie stride bytes apart, which may be more than their pixels take. Copying width x 4 bytes
// of each leaves any padding out, so the result compares directly with a frame of Expected::rgba.
std::string FrameBytes(const PixelRows& rows) {
    std::string out;
    for (int y = 0; y < rows.height; ++y)
        out.append(reinterpret_cast<const char*>(rows.bytes + static_cast<std::size_t>(y) * rows.stride),
                   static_cast<std::size_t>(rows.width) * 4);
    return out;
}

TEST(ApngReader, FramesAreThoseAnotherDecoderComposes) {
    for (const std::string name : {"banner", "hidden"}) {
        SCOPED_TRACE(name);
        const Bytes png = FixtureBytes(name + ".png");
        ASSERT_TRUE(IsAnimatedPng(png.data(), png.size()));
        const Expected expected = ExpectedOf(name);
        AnimationScan scan;
        std::unique_ptr<DecodedPicture> still;
        std::string reason;
        ASSERT_TRUE(ReadPngAnimation(png.data(), static_cast<std::uint32_t>(png.size()), false, scan, still, reason))
            << reason;
        EXPECT_EQ(scan.width, expected.width);
        EXPECT_EQ(scan.height, expected.height);
        ASSERT_EQ(scan.frames.size(), static_cast<std::size_t>(expected.frames));
        const std::size_t frameBytes = static_cast<std::size_t>(expected.width) * expected.height * 4;
        // Checked before the loop because substr throws when it starts past the end, and a short
        // fixture would otherwise look like a wrong frame.
        ASSERT_EQ(expected.rgba.size(), frameBytes * expected.frames);
        // In order, then from the last back to the first: each asks the
        // reader to compose from the start again.
        std::vector<int> order;
        for (int k = 0; k < expected.frames; ++k) order.push_back(k);
        // For banner's 4 frames the order is 0 1 2 3 3 2 1 0, so the turn also asks for one frame
        // twice running.
        for (int k = expected.frames - 1; k >= 0; --k) order.push_back(k);
        for (int k : order) {
            SCOPED_TRACE(k);
            const FrameInfo& frame = scan.frames[static_cast<std::size_t>(k)];
            // The reader's delays are hundredths of a second and the fixture's are milliseconds,
            // hence the 10.
            EXPECT_EQ(frame.delay * 10, expected.durations[static_cast<std::size_t>(k)]);
            EXPECT_EQ(frame.frameSize.width, expected.width) << "every frame is the whole screen";
            PixelRows rows;
            ASSERT_TRUE(scan.source->Decode(frame, rows, reason)) << reason;
            EXPECT_EQ(FrameBytes(rows), expected.rgba.substr(static_cast<std::size_t>(k) * frameBytes, frameBytes));
        }
    }
}

TEST(ApngReader, PngWithoutAnimationControlIsAStill) {
    const Bytes png = testing_support::BuildPng(2, 2, std::vector<std::uint32_t>(4, 0xFF000000));
    EXPECT_FALSE(IsAnimatedPng(png.data(), png.size()));
    // acTL after the pixels does not make an animation either.
    auto chunks = ChunksOf(FixtureBytes("banner.png"));
    // Rotating by one moves chunk 1 to just behind the first IDAT and those between one place
    // forward. Nothing is lost or altered, so only the order can change the answer.
    std::rotate(chunks.begin() + 1, chunks.begin() + 2, chunks.begin() + static_cast<std::ptrdiff_t>(Find(chunks, "IDAT")) + 1);
    const Bytes late = PngOf(chunks);
    EXPECT_FALSE(IsAnimatedPng(late.data(), late.size()));
}

TEST(ApngReader, OneFrameIsAStillPicture) {
    auto chunks = ChunksOf(FixtureBytes("banner.png"));
    // acTL says one frame; everything after the picture itself goes.
    SetBe32(chunks[Find(chunks, "acTL")].data, 0, 1);
    // Erases from the second frame's fcTL up to the last chunk, which stays to close the file. The
    // count in acTL had to become 1 as well, since a count that differs from the frames present is
    // refused.
    chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(Find(chunks, "fcTL", 1)), chunks.end() - 1);
    const Bytes png = PngOf(chunks);
    AnimationScan scan;
    std::unique_ptr<DecodedPicture> still;
    std::string reason;
    ASSERT_TRUE(ReadPngAnimation(png.data(), static_cast<std::uint32_t>(png.size()), false, scan, still, reason))
        << reason;
    // A single frame comes back through still, and the scan lists no frames.
    ASSERT_TRUE(still);
    EXPECT_TRUE(scan.frames.empty());
    const Expected expected = ExpectedOf("banner");
    const std::uint32_t pixel = still->pixels[0];
    // The pixel holds alpha in its top byte and red in the next, while the fixture has red at byte
    // 0 and alpha at byte 3. The cast keeps a char of 0xFF from being compared as -1.
    EXPECT_EQ(pixel >> 16 & 0xFF, static_cast<std::uint8_t>(expected.rgba[0]));
    EXPECT_EQ(pixel >> 24, static_cast<std::uint8_t>(expected.rgba[3]));
}

TEST(ApngReader, DamagedSequenceIsRefusedWithTheReason) {
    const Bytes banner = FixtureBytes("banner.png");
    const auto chunks = ChunksOf(banner);
    const std::size_t second = Find(chunks, "fcTL", 1);
    // Each case damages its own copy, so second stays a valid index for all of them. PngOf makes
    // the CRCs afresh, so the reader meets the intended damage and not a CRC mismatch, unless
    // badCrc asks for one.
    const auto changed = [&](auto change, int badCrc = -1) {
        auto copy = chunks;
        change(copy);
        return PngOf(copy, badCrc);
    };
    // Offsets into an fcTL's data: 0 is the sequence number, 12 the x offset and 24 the dispose
    // operation, which runs from 0 to 2. An acTL's data begins with the frame count.
    const struct {
        const char* name;
        Bytes png;
        const char* reason;
    } cases[] = {
        {"NumberOutOfOrder", changed([&](auto& c) { SetBe32(c[second].data, 0, 2); }),
         "its frame control sequence is broken: fcTL at byte 146 has number 2 where 1 is due"},
        {"FrameOutsideTheCanvas", changed([&](auto& c) { SetBe32(c[second].data, 12, 1); }),
         "its frame control sequence is broken: frame 2 (8 x 6 at 1, 0) does not lie inside the canvas"},
        {"MoreFramesDeclared", changed([&](auto& c) { SetBe32(c[Find(c, "acTL")].data, 0, 5); }),
         "its frame control sequence is broken: its acTL chunk says 5 frames, and 4 are there"},
        {"NoSuchDispose", changed([&](auto& c) { c[second].data[24] = 3; }),
         "frame 2 has a dispose or blend operation that does not exist"},
        {"FrameWithoutData",
         changed([&](auto& c) {
             // Its fdAT gone, and the numbers after it one less.
             c.erase(c.begin() + static_cast<std::ptrdiff_t>(second) + 1);
             // fcTL and fdAT share one run of numbers. With number 2 erased, the following 3 must
             // become 2, or the gap would be reported before the missing data.
             for (std::size_t k = second + 1; k < c.size(); ++k)
                 if (c[k].type == "fcTL" || c[k].type == "fdAT") SetBe32(c[k].data, 0, Be32(c[k].data.data()) - 1);
         }),
         "its frame control sequence is broken: frame 2 has no data"},
        {"ControlChunkOffItsCrc", changed([](auto&) {}, static_cast<int>(second)),
         "the animated PNG is damaged: its fcTL chunk at byte 146 does not match its CRC"},
        {"CutShort", Bytes(banner.begin(), banner.end() - 30), "the animated PNG is damaged: it ends inside a chunk"},
        {"CanvasOver255",
         [] {
             // Of an APNG whose picture itself is no frame: the frames stay inside.
             auto c = ChunksOf(FixtureBytes("hidden.png"));
             // IHDR's data begins with the width; the height after it stays 6, as the expected
             // message shows.
             SetBe32(c[0].data, 0, 300);
             return PngOf(c);
         }(),
         "its canvas is 300 x 6 pixels, and a DOB image holds at most 255 x 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
        AnimationScan scan;
        std::unique_ptr<DecodedPicture> still;
        std::string reason;
        EXPECT_FALSE(ReadPngAnimation(c.png.data(), static_cast<std::uint32_t>(c.png.size()), false, scan, still, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(ApngReader, HugeCanvasIsRefusedBeforeItIsMade) {
    auto chunks = ChunksOf(FixtureBytes("hidden.png"));
    // IHDR holds the width at 0 and the height at 4. At 4 bytes a pixel such a canvas would take
    // about 17 GB.
    SetBe32(chunks[0].data, 0, 65535);
    SetBe32(chunks[0].data, 4, 65535);
    const Bytes png = PngOf(chunks);
    AnimationScan scan;
    std::unique_ptr<DecodedPicture> still;
    std::string reason;
    // Passes true where the 255 x 255 case passes false, and expects the limit on drawing instead
    // of the DOB image's.
    EXPECT_FALSE(ReadPngAnimation(png.data(), static_cast<std::uint32_t>(png.size()), true, scan, still, reason));
    EXPECT_EQ(reason, "its canvas is 65535 x 65535 pixels, too large to be drawn");
}

// A frame whose data does not decode is found as it plays: the whole
// animation is left out, with the frame named.
TEST(ApngReader, DamagedFrameDataLeavesTheAnimationOut) {
    auto chunks = ChunksOf(FixtureBytes("banner.png"));
    // Frame 1 is in IDAT and frame 2 in the first fdAT, so the second fdAT is frame 3.
    Bytes& data = chunks[Find(chunks, "fdAT", 1)].data;
    // The first 6 bytes stay: 4 of sequence number, so the sequence check passes, and 2 of zlib
    // header. The 0xFF after them gives deflate block type 3, which does not exist, so inflating
    // fails.
    for (std::size_t k = 6; k < data.size(); ++k) data[k] = 0xFF;
    testing_support::PictureTest run;
    // Load still succeeds, because the chunks, numbers and CRCs are all in order.
    ASSERT_EQ(run.control.Load(run.Source("b.png", PngOf(chunks))), 1);
    run.control.Draw();
    // The damage is reported during playback, so the problems and the output may be looked at only
    // once it has ended.
    run.control.WaitForPlayback();
    const auto problems = run.reporter.Problems();
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().message.find("frame 3 cannot be read again: the PNG data of frame 3 is damaged"),
              std::string::npos)
        << problems.front().message;
    EXPECT_EQ(run.Index(), "");
    // Frames 1 and 2 are undamaged, yet no file of theirs may remain.
    EXPECT_FALSE(std::filesystem::exists(run.Output("b-01.dob")));
}

}  // namespace
