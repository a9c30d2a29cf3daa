// The sizes read from pictures' headers before a decoder sees them.
#include "converter/picture/picture_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/picture/picture_decoder.h"
#include "tests/support/picture_bytes.h"

namespace panelcast {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBe32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutLe32(Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// An ISO base media box: its size, its type, its contents.
Bytes IsoBox(const char* type, const Bytes& body) {
    // Room for all from the start: GCC 12 at -O3 (Release) warns falsely of
    // writes out of bounds (-Wstringop-overflow) as the vector grows.
    Bytes out;
    out.reserve(8 + body.size());
    PutBe32(out, static_cast<std::uint32_t>(8 + body.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A full box: version and flags, then its fields.
Bytes FullBox(const char* type, std::uint8_t version, std::uint32_t flags, const Bytes& fields) {
    Bytes body = {version, static_cast<std::uint8_t>(flags >> 16), static_cast<std::uint8_t>(flags >> 8),
                  static_cast<std::uint8_t>(flags)};
    body.insert(body.end(), fields.begin(), fields.end());
    return IsoBox(type, body);
}

Bytes Ispe(std::uint32_t width, std::uint32_t height) {
    Bytes fields;
    PutBe32(fields, width);
    PutBe32(fields, height);
    return FullBox("ispe", 0, 0, fields);
}

// A HEIF whose item 2 is primary: a thumbnail of 64 x 48 (item 1, the first
// ispe) and the primary picture of width x height (the second), their
// properties associated by one ipma box with 7-bit or 15-bit indexes.
Bytes Heif(std::uint32_t width, std::uint32_t height, bool wideIndex = false, std::uint8_t pitmVersion = 0) {
    const Bytes ftyp = IsoBox("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'});
    const Bytes hdlr = FullBox("hdlr", 0, 0, {0, 0, 0, 0, 'p', 'i', 'c', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes pitmFields = pitmVersion == 0 ? Bytes{0, 2} : Bytes{0, 0, 0, 2};
    const Bytes pitm = FullBox("pitm", pitmVersion, 0, pitmFields);
    const Bytes ipco = IsoBox("ipco", Concat({IsoBox("hvcC", {1, 2, 3}), Ispe(64, 48), Ispe(width, height)}));
    // Property 1 (hvcC) belongs to both items; 2 to the thumbnail, 3 to the
    // primary picture, each marked essential.
    Bytes entries;
    PutBe32(entries, 2);
    for (std::uint8_t item : {1, 2}) {
        entries.insert(entries.end(), {0, item, 2});
        const std::uint8_t own = item == 1 ? 2 : 3;
        if (wideIndex)
            entries.insert(entries.end(), {0x80, 1, 0x80, own});
        else
            entries.insert(entries.end(), {0x81, static_cast<std::uint8_t>(0x80 | own)});
    }
    const Bytes ipma = FullBox("ipma", 0, wideIndex ? 1 : 0, entries);
    const Bytes meta = FullBox("meta", 0, 0, Concat({hdlr, pitm, IsoBox("iprp", Concat({ipco, ipma}))}));
    return Concat({ftyp, meta, IsoBox("mdat", {0, 0, 0, 0})});
}

// A RIFF container holding one chunk.
Bytes Riff(const char* type, const Bytes& data) {
    Bytes chunk(type, type + 4);
    PutLe32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), data.begin(), data.end());
    if (data.size() % 2) chunk.push_back(0);
    Bytes out = {'R', 'I', 'F', 'F'};
    PutLe32(out, static_cast<std::uint32_t>(4 + chunk.size()));
    out.insert(out.end(), {'W', 'E', 'B', 'P'});
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

// A lossless bitstream of width x height in one colour: five prefix codes
// of one symbol each, so that no pixel takes a bit.
Bytes Vp8l(std::uint32_t width, std::uint32_t height) {
    std::uint64_t bits = 0;
    int count = 0;
    Bytes out;
    auto put = [&](std::uint32_t value, int n) {
        bits |= std::uint64_t{value} << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    put(0x2F, 8);
    put(width - 1, 14);
    put(height - 1, 14);
    put(0, 4);  // no alpha, version 0
    put(0, 3);  // no transform, no colour cache, no meta prefix codes
    for (std::uint32_t symbol : {128u, 128u, 128u, 255u, 0u}) put(1 | (1 << 2) | (symbol << 3), 11);
    put(0, 7);
    return out;
}

Bytes Vp8(std::uint32_t width, std::uint32_t height) {
    return {0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
}

Bytes Vp8x(std::uint32_t width, std::uint32_t height) {
    Bytes data = {0x10, 0, 0, 0};
    for (std::uint32_t side : {width - 1, height - 1})
        data.insert(data.end(), {static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(side >> 8),
                                 static_cast<std::uint8_t>(side >> 16)});
    return data;
}

Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes Flip(Bytes bytes, std::size_t at) {
    bytes.at(at) ^= 0x01;
    return bytes;
}

struct HeaderCase {
    const char* name;
    const char* format;
    Bytes bytes;
    HeaderRead read;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class DeclaredSizes : public testing::TestWithParam<HeaderCase> {};

TEST_P(DeclaredSizes, ReadsTheSizeFieldsOrSaysWhyNot) {
    const HeaderCase& c = GetParam();
    const PictureFormat* format = PictureFormatOf(c.bytes.data(), c.bytes.size());
    ASSERT_NE(format, nullptr);
    ASSERT_STREQ(format->name, c.format);
    const DeclaredSize size = DeclaredSizeOf(*format, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(size.read, c.read);
    if (c.read == HeaderRead::Size) {
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

const Bytes kPng = testing_support::BuildPngWithoutPixels(30000, 20000);
const Bytes kHeif = Heif(16000, 12000);
const Bytes kVp8l = Riff("VP8L", Vp8l(16383, 300));

INSTANTIATE_TEST_SUITE_P(
    Formats, DeclaredSizes,
    testing::Values(
        HeaderCase{"PngHeader", "PNG", kPng, HeaderRead::Size, 30000, 20000},
        HeaderCase{"PngCutInItsHeader", "PNG", Cut(kPng, 32), HeaderRead::EndsEarly},
        // Its checksum no longer holds: the decoder says it is damaged.
        HeaderCase{"PngHeaderOfAnotherChecksum", "PNG", Flip(kPng, 17), HeaderRead::Wrong},
        HeaderCase{"PngFirstChunkNoHeader", "PNG", Flip(kPng, 12), HeaderRead::Wrong},
        HeaderCase{"WebPLossless", "WebP", kVp8l, HeaderRead::Size, 16383, 300},
        HeaderCase{"WebPLossy", "WebP", Riff("VP8 ", Vp8(16383, 0xC000 | 200)), HeaderRead::Size, 16383, 200},
        HeaderCase{"WebPExtendedCanvas", "WebP", Riff("VP8X", Vp8x(1 << 24, 3)), HeaderRead::Size, 1 << 24, 3},
        HeaderCase{"WebPCutInItsBitstreamHeader", "WebP", Cut(kVp8l, 23), HeaderRead::EndsEarly},
        HeaderCase{"WebPLossyWithoutStartCode", "WebP", Flip(Riff("VP8 ", Vp8(20, 20)), 23), HeaderRead::Wrong},
        HeaderCase{"WebPLosslessWithoutSignature", "WebP", Flip(kVp8l, 20), HeaderRead::Wrong},
        HeaderCase{"WebPOfAnotherChunk", "WebP", Riff("ALPH", Vp8(20, 20)), HeaderRead::Wrong},
        // The primary item's extents, not the thumbnail's that come first.
        HeaderCase{"HeifPrimaryItem", "HEIF", kHeif, HeaderRead::Size, 16000, 12000},
        HeaderCase{"HeifWideIndexes", "HEIF", Heif(300, 200, true), HeaderRead::Size, 300, 200},
        HeaderCase{"HeifPrimaryItemVersion1", "HEIF", Heif(300, 200, false, 1), HeaderRead::Size, 300, 200},
        HeaderCase{"HeifCutInItsMetaBox", "HEIF", Cut(kHeif, 100), HeaderRead::EndsEarly},
        // The meta box's size says 3 bytes, fewer than its own header.
        HeaderCase{"HeifBoxSmallerThanItsHeader", "HEIF",
                   [] {
                       Bytes b = kHeif;
                       b.at(27) = 3;
                       return b;
                   }(),
                   HeaderRead::Wrong},
        // The primary item is a third, whose entry the ipma box says it
        // holds but ends before.
        HeaderCase{"HeifAssociationsCut", "HEIF",
                   [] {
                       Bytes b = kHeif;
                       const std::string text(b.begin(), b.end());
                       b.at(text.find("pitm") + 9) = 3;
                       b.at(text.find("ipma") + 11) = 3;
                       return b;
                   }(),
                   HeaderRead::EndsEarly},
        HeaderCase{"HeifWithoutPrimaryItem", "HEIF",
                   [] {
                       Bytes b = kHeif;
                       const std::size_t pitm = std::string(b.begin(), b.end()).find("pitm");
                       b.at(pitm) = 'q';
                       return b;
                   }(),
                   HeaderRead::Wrong},
        HeaderCase{"AvifPrimaryItem", "AVIF",
                   [] {
                       Bytes b = kHeif;
                       std::copy_n("avif", 4, b.begin() + 8);
                       return b;
                   }(),
                   HeaderRead::Size, 16000, 12000},
        HeaderCase{"GifNotReadHere", "GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, HeaderRead::NotRead}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

#ifndef _WIN32
// A loader that decodes before it tells the size never sees these: each is
// refused by the size its header declares, however little data follows.
TEST(PictureDecoder, RefusesWhatTheHeaderDeclaresBeforeTheLoader) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool fit;
        const char* reason;
    };
    const Case cases[] = {
        // The WebP loader decodes all 16383 x 16383 pixels first (1 GB).
        {"WebP", Riff("VP8L", Vp8l(16383, 16383)), true,
         "the picture is 16383 x 16383 pixels, and decoding it would take 1024 MB"},
        {"WebP canvas", Riff("VP8X", Vp8x(5000, 4000)), false, "5000 x 4000 pixels, more than the 16777216"},
        // The HEIF loader decodes the picture's bitstream whatever the
        // header says.
        {"HEIF", kHeif, true, "16000 x 12000 pixels, and decoding it would take 733 MB"},
        {"HEIF side", Heif(300, 200), false, "300 x 200 pixels, and a DOB image holds at most 255 x 255"},
    };
    for (const Case& c : cases) {
        const PictureFormat* format = PictureFormatOf(c.bytes.data(), c.bytes.size());
        ASSERT_NE(format, nullptr) << c.name;
        DecodeRequest request;
        if (c.fit) request.fitWidth = request.fitHeight = 255;
        request.maxSide = c.fit ? 0 : 255;
        std::string reason;
        EXPECT_FALSE(DecodeRasterAs(*format, c.bytes.data(), c.bytes.size(), reason, request)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}
#endif

}  // namespace
}  // namespace panelcast
