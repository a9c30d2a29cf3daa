#include "converter/picture/decode_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "converter/picture/picture_decoder.h"
#include "converter/picture/picture_format.h"
#include "converter/picture/scaled_jpeg.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/picture_bytes.h"

namespace panelcast {
namespace {

// Records what a decode asks for and gives back, and what it held when it
// was done.
class RecordingMemory final : public DecodeMemory {
public:
    void Take(std::uint64_t bytes) override {
        taken.push_back(bytes);
        held += bytes;
    }
    void Give(std::uint64_t bytes) override { held -= bytes; }
    std::vector<std::uint64_t> taken;
    std::uint64_t held = 0;
};

// A decode asks for its memory before it takes it, as much as the decoder
// will hold, and gives it back when the picture is made (or refused).
TEST(DecodeMemory, ADecodeAsksForWhatItHoldsAndGivesItBack) {
    using testing_support::JpegShape;
    JpegShape shape;
    shape.width = 640;
    shape.height = 480;
    shape.progressive = true;  // every coefficient kept until the last scan
    const auto jpeg = testing_support::BuildJpeg(
        shape, [](int x, int y, int channel) { return static_cast<std::uint8_t>(x * 3 + y * 5 + channel * 40); });
    ScaledJpeg reader(jpeg.data(), jpeg.size());
    JpegInfo info;
    std::string why;
    ASSERT_TRUE(reader.ReadInfo(info, why)) << why;
    ASSERT_TRUE(info.buffersWholeImage);

    const auto png = testing_support::BuildPng(300, 200, std::vector<std::uint32_t>(300 * 200, 0xFF336699u));
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        int fit;
        std::uint64_t asked;
    };
    const Case cases[] = {
        // Fitted into 64 x 64, it stands 64 x 48.
        {"fitted JPEG", jpeg, 64, ScaledJpegDecodeBytes(info, ScaledJpegDenominator(640, 480, 64, 48))},
        {"whole JPEG", jpeg, 0, ScaledJpegDecodeBytes(info, 1)},
        {"PNG", png, 0, 300 * 200 * 4},
    };
    for (const auto& test : cases) {
        RecordingMemory memory;
        DecodeRequest request;
        request.fitWidth = request.fitHeight = test.fit;
        request.memory = &memory;
        std::string reason;
        const PictureFormat* format = PictureFormatOf(test.bytes.data(), test.bytes.size());
        ASSERT_NE(format, nullptr) << test.name;
        EXPECT_NE(DecodeRasterAs(*format, test.bytes.data(), test.bytes.size(), reason, request), nullptr)
            << test.name << ": " << reason;
        EXPECT_EQ(memory.taken, std::vector<std::uint64_t>{test.asked}) << test.name;
        EXPECT_EQ(memory.held, 0u) << test.name;
    }
}

}  // namespace
}  // namespace panelcast
