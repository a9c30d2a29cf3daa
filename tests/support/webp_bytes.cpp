/*
 * Makes animated WebP files in memory and rearranges their frames. One function feeds whole
 * canvases to libwebp's animation encoder, turning durations into running timestamps. The other
 * works on finished bytes without decoding: it splits the file into chunks, puts the frame chunks
 * out in the order asked for and corrects the length in the file header.
 */
#include "tests/support/webp_bytes.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

std::uint32_t Le32(const std::uint8_t* at) {
    // Each byte is widened before the shift; as a promoted int, a high byte of 0x80 or more would
    // reach the sign bit.
    return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
           (std::uint32_t{at[3]} << 24);
}

// Overwrites four bytes already in out; it does not grow it.
void PutLe32(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
}

}  // namespace

Bytes BuildAnimatedWebP(int width, int height, const std::vector<WebPFrameSpec>& frames) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) throw std::runtime_error("libwebp's version");
    options.allow_mixed = 0;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    // Keeps the colour values under fully transparent pixels, which the encoder may otherwise
    // change.
    config.exact = 1;
    int timestamp = 0;
    for (const WebPFrameSpec& frame : frames) {
        std::vector<std::uint8_t> rgba;
        // libwebp's import reads bytes in R, G, B, A order: 0x80112233 becomes 11 22 33 80.
        for (std::uint32_t pixel : frame.pixels)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                     static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 24)});
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        WebPPictureImportRGBA(&picture, rgba.data(), width * 4);
        const bool added = WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        if (!added) throw std::runtime_error("WebPAnimEncoderAdd");
        timestamp += frame.duration;
    }
    // Timestamps are start times, so a closing call without a picture gives the last frame its
    // length: durations 100 and 50 start at 0 and 100 and end at 150.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder, &data)) throw std::runtime_error("WebPAnimEncoderAssemble");
    Bytes out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

Bytes WebPWithFrames(const Bytes& webp, const std::vector<int>& frames) {
    // +0 "RIFF", +4 length, +8 "WEBP", then chunks: type, length, data
    // padded to an even length.
    Bytes head(webp.begin(), webp.begin() + 12);
    std::vector<Bytes> anmf;
    Bytes before, after;
    for (std::size_t at = 12; at + 8 <= webp.size();) {
        const std::uint32_t length = Le32(webp.data() + at + 4);
        // An odd length has a padding byte: 5 bytes of data take 8 + 5 + 1 = 14.
        const std::size_t end = std::min(webp.size(), at + 8 + length + (length & 1));
        Bytes chunk(webp.begin() + static_cast<std::ptrdiff_t>(at), webp.begin() + static_cast<std::ptrdiff_t>(end));
        if (std::memcmp(chunk.data(), "ANMF", 4) == 0)
            anmf.push_back(std::move(chunk));
        else
            (anmf.empty() ? before : after).insert((anmf.empty() ? before : after).end(), chunk.begin(), chunk.end());
        at = end;
    }
    Bytes out = head;
    out.insert(out.end(), before.begin(), before.end());
    // Numbers may repeat or be left out; one without a frame makes at() throw.
    for (int k : frames) out.insert(out.end(), anmf.at(static_cast<std::size_t>(k)).begin(), anmf.at(static_cast<std::size_t>(k)).end());
    out.insert(out.end(), after.begin(), after.end());
    // The length leaves out the first 8 bytes: a 100-byte file stores 92.
    PutLe32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
    return out;
}

}  // namespace testing_support
