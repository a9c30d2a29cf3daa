// The frames giflib decodes as they play: the system's decoder's pixels for
// every sound frame, and none at all (the frame left to the system's
// decoder) for data the two would read differently.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "converter/picture/gif_frame_decoder.h"
#include "tests/support/picture_bytes.h"

namespace panelcast {
namespace {

using testing_support::Bytes;

struct GifSpec {
    const char* name;
    int width, height;
    int colors;               // entries of the colour table, a power of two
    bool local = false;       // the table is the image's own, no global one
    bool interlaced = false;
    int transparent = -1;     // the index that is see-through, -1 for none
    int pattern = 0;          // 0: noise, 1: long runs
};

int WriteBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + length);
    return length;
}

// A one-frame GIF as giflib's encoder writes it: its LZW table fills and is
// cleared on long images, as in most files.
Bytes EncodeWithGiflib(const GifSpec& shape) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteBytes, &error);
    EXPECT_NE(gif, nullptr);
    std::mt19937 random(static_cast<unsigned>(shape.width * 31 + shape.colors));
    ColorMapObject* map = GifMakeMapObject(shape.colors, nullptr);
    for (int k = 0; k < shape.colors; ++k)
        map->Colors[k] = {static_cast<GifByteType>(random()), static_cast<GifByteType>(random()),
                          static_cast<GifByteType>(random())};
    EXPECT_EQ(EGifPutScreenDesc(gif, shape.width, shape.height, 8, 0, shape.local ? nullptr : map), GIF_OK);
    if (shape.transparent >= 0) {
        const GifByteType control[4] = {1, 10, 0, static_cast<GifByteType>(shape.transparent)};
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
    }
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, shape.width, shape.height, shape.interlaced, shape.local ? map : nullptr),
              GIF_OK);
    std::vector<std::vector<GifPixelType>> rows(static_cast<std::size_t>(shape.height));
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            rows[static_cast<std::size_t>(y)].push_back(static_cast<GifPixelType>(
                shape.pattern == 0 ? random() % static_cast<unsigned>(shape.colors) : (x / 9 + y / 7) % shape.colors));
    std::vector<int> order;
    if (shape.interlaced) {
        for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = first; y < shape.height; y += step) order.push_back(y);
    } else {
        for (int y = 0; y < shape.height; ++y) order.push_back(y);
    }
    for (const int y : order) EXPECT_EQ(EGifPutLine(gif, rows[static_cast<std::size_t>(y)].data(), shape.width), GIF_OK);
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    return out;
}

TEST(GifFrame, SoundFramesGiveTheSystemDecodersPixels) {
    const GifSpec frameList[] = {
        {"noise of 256 colours", 61, 47, 256},
        {"runs of 4 colours: codes of 12 bits", 300, 200, 4, false, false, -1, 1},
        {"interlaced", 13, 27, 16, false, true},
        {"interlaced, fewer rows than a pass", 5, 3, 16, false, true},
        {"a transparent index", 40, 30, 16, false, false, 3},
        {"a local table only", 33, 9, 32, true},
        {"two colours", 17, 5, 2},
    };
    for (const GifSpec& shape : frameList) {
        const Bytes gif = EncodeWithGiflib(shape);
        FramePixels pixels;
        ASSERT_TRUE(DecodeSoundGifFrame(gif, pixels)) << shape.name;
        std::string reason;
        const auto reference = DecodeGifFrameRaster(gif, reason);
        ASSERT_TRUE(reference) << shape.name << ": " << reason;
        const PixelRows want = reference->Rows();
        ASSERT_EQ(pixels.rows.width, want.width) << shape.name;
        ASSERT_EQ(pixels.rows.height, want.height) << shape.name;
        EXPECT_EQ(pixels.rows.alpha, shape.transparent >= 0) << shape.name;
        int differing = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x) {
                const std::uint8_t* a = pixels.rows.bytes + y * pixels.rows.stride + x * pixels.rows.channels;
                const std::uint8_t* b = want.bytes + y * want.stride + x * want.channels;
                const int alphaA = pixels.rows.alpha ? a[3] : 255, alphaB = want.alpha ? b[3] : 255;
                // Under a see-through pixel the colour is never drawn.
                differing += alphaA != alphaB || (alphaA != 0 && (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]));
            }
        EXPECT_EQ(differing, 0) << shape.name;
    }
}

// Codes packed as the format packs them, the first in the lowest bits, each
// of its own width, in sub-blocks of up to 255 bytes behind the minimum code
// size.
Bytes LzwData(int minimum, const std::vector<std::pair<unsigned, int>>& codes, bool terminated = true) {
    Bytes packed;
    std::uint32_t bits = 0;
    int held = 0;
    for (const auto& [code, width] : codes) {
        bits |= code << held;
        held += width;
        while (held >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            held -= 8;
        }
    }
    if (held > 0) packed.push_back(static_cast<std::uint8_t>(bits));
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(minimum));
    out.push_back(static_cast<std::uint8_t>(packed.size()));
    for (const std::uint8_t byte : packed) out.push_back(byte);
    if (terminated) out.push_back(0);
    return out;
}

// A 4 x 1 GIF of a table of tableEntries (2 or 4) around image data.
Bytes GifAround(const Bytes& data, int tableEntries = 4, const Bytes& control = {}) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 1, 0, static_cast<std::uint8_t>(tableEntries == 2 ? 0x80 : 0x81), 0, 0};
    for (int k = 0; k < tableEntries; ++k) out.insert(out.end(), {static_cast<std::uint8_t>(60 * k), 0, 0});
    out.insert(out.end(), control.begin(), control.end());
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0});
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0x3B);
    return out;
}

TEST(GifFrame, DataTheDecodersReadDifferentlyIsLeftToTheSystemDecoder) {
    // Minimum code size 2: clear 4, end 5, the first free entry 6; codes of
    // 3 bits until the table holds 8 entries.
    const Bytes sound = GifAround(LzwData(2, {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {5, 4}}));
    FramePixels pixels;
    ASSERT_TRUE(DecodeSoundGifFrame(sound, pixels)) << "0, 1, then entry 6 (0, 1): four pixels";
    EXPECT_EQ(pixels.rows.width, 4);
    const struct {
        const char* what;
        Bytes gif;
    } cases[] = {
        {"a code past the table", GifAround(LzwData(2, {{4, 3}, {0, 3}, {7, 3}, {1, 3}, {5, 4}}))},
        {"a table code right after a clear", GifAround(LzwData(2, {{4, 3}, {6, 3}, {0, 3}, {1, 3}, {5, 3}}))},
        {"an index past a table of two", GifAround(LzwData(2, {{4, 3}, {3, 3}, {0, 3}, {1, 3}, {1, 4}, {5, 4}}), 2)},
        {"fewer pixels than the image has", GifAround(LzwData(2, {{4, 3}, {0, 3}, {1, 3}, {5, 3}}))},
        {"data that stops inside the image", GifAround(LzwData(2, {{4, 3}, {0, 3}}, false))},
        {"a minimum code size of 1", GifAround(LzwData(1, {{2, 2}, {0, 2}, {1, 2}, {0, 2}, {1, 2}, {3, 2}}), 2)},
        {"a minimum code size of 9", GifAround(LzwData(9, {{512, 10}, {0, 10}, {1, 10}, {0, 10}, {1, 10}, {513, 10}}))},
        {"a control extension of 5 bytes",
         GifAround(LzwData(2, {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {5, 4}}), 4, {0x21, 0xF9, 5, 1, 0, 0, 2, 0, 0})},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeSoundGifFrame(c.gif, pixels)) << c.what;
}

}  // namespace
}  // namespace panelcast
