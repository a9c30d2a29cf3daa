// Decodes arbitrary bytes as a JPEG scaled down, once by one decoder and
// once in bands side by side (at restart markers): the two must give the
// same pixels, or fail with the same reason.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "converter/picture/scaled_jpeg.h"
#include "fuzz/fuzz_support.h"

namespace {

// Enough for bands of a few hundred rows; larger pictures only cost time.
constexpr std::uint64_t kMaxBytes = std::uint64_t{16} << 20;

struct Decoded {
    std::vector<std::uint8_t> rgb;  // packed rows
    bool done = false;
    std::string reason;
    unsigned bands = 0;
};

bool Decode(const std::uint8_t* data, std::size_t size, int denom, unsigned bands, Decoded& out) {
    panelcast::ScaledJpeg jpeg(data, size);
    panelcast::JpegInfo info;
    if (!jpeg.ReadInfo(info, out.reason)) return false;
    if (!info.rgbOutput || panelcast::ScaledJpegDecodeBytes(info, denom) > kMaxBytes) return false;
    const panelcast::JpegSize scaled = panelcast::ScaledJpegSize(info, denom);
    const std::size_t stride = std::size_t(scaled.width) * 3;
    out.rgb.assign(stride * std::size_t(scaled.height), 0);
    out.done =
        jpeg.Decode(denom, panelcast::JpegTarget{out.rgb.data(), stride}, kMaxBytes, out.reason, bands);
    out.bands = jpeg.BandsDecoded();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The scale from the last byte, so that the fuzzer tries them all.
    const int denom = size ? 1 << (data[size - 1] & 3) : 1;
    Decoded serial, banded;
    const bool decoded = Decode(data, size, denom, 1, serial);
    FUZZ_CHECK(Decode(data, size, denom, 4, banded) == decoded);
    if (!decoded) return 0;
    FUZZ_CHECK(serial.done == banded.done);
    FUZZ_CHECK(serial.reason == banded.reason);
    FUZZ_CHECK(serial.bands == 1);
    if (serial.done) FUZZ_CHECK(serial.rgb == banded.rgb);
    return 0;
}
