/*
 * Turns an animated WebP held in memory into a list of frame times and a source that decodes
 * frames on request. The demuxer first gives the canvas size, the frame count and the durations;
 * after the bounds check, a private copy of the bytes goes to an animation decoder. Both then move
 * into the frame source handed over with the list. That source steps forward through the animation
 * and keeps its place between calls, so calls in rising frame order are the cheapest.
 */
#include "converter/picture/webp_animation.h"

#include <webp/demux.h>

#include <algorithm>

namespace panelcast {

namespace {

struct DemuxFree {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct DecoderFree {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxFree>;
using AnimDecoder = std::unique_ptr<WebPAnimDecoder, DecoderFree>;

// The decoder reads bytes in place without copying them, so their buffer must outlive it. Null
// when libwebp refuses the options or the data.
AnimDecoder DecoderOver(const std::string& bytes) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return nullptr;
    options.color_mode = MODE_RGBA;  // not premultiplied, as every decoder's pixels here
    options.use_threads = 0;
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    return AnimDecoder(WebPAnimDecoderNew(&data, &options));
}

class WebPFrames final : public FrameSource {
public:
    WebPFrames(std::string bytes, AnimDecoder decoder, int width, int height)
        : bytes(std::move(bytes)), decoder(std::move(decoder)), width(width), height(height) {}

    std::optional<std::vector<std::uint8_t>> Cut(const FrameInfo&, std::string&) const override {
        return std::nullopt;
    }
    bool CutsGifFrames() const override { return false; }

    // Steps the decoder up to the wanted frame, numbered from 0 in dataAt. Holding frame 5, a call
    // for 7 composes two frames; a call for 2 resets and composes three (0, 1, 2). Asking for the
    // held frame again composes nothing.
    bool Decode(const FrameInfo& frame, PixelRows& rows, std::string& reason) override {
        const auto number = static_cast<std::int64_t>(frame.dataAt);
        // The decoder composes in order: a frame before the one it holds is
        // reached from the first again.
        if (number < current) {
            WebPAnimDecoderReset(decoder.get());
            current = -1;
        }
        while (current < number) {
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
                // Starting over keeps current true to the decoder, so an earlier, intact frame can
                // still be decoded after this failure.
                WebPAnimDecoderReset(decoder.get());
                current = -1;
                reason =
                    "the WebP data of frame " + std::to_string(number + 1) + " or one before it is damaged";
                return false;
            }
            ++current;
        }
        // Not a copy: the canvas belongs to the decoder, and a later Decode may overwrite it.
        rows.bytes = canvas;
        rows.width = width;
        rows.height = height;
        rows.stride = width * 4;
        rows.channels = 4;
        rows.alpha = true;
        return true;
    }

private:
    // Declared before decoder, so that it is destroyed after it.
    std::string bytes;  // what the decoder reads
    AnimDecoder decoder;
    int width;
    int height;
    std::int64_t current = -1;  // the frame the canvas holds
    std::uint8_t* canvas = nullptr;
};

}  // namespace

bool ReadWebPAnimation(const std::uint8_t* data, std::uint32_t size, bool fit, AnimationScan& scan,
                       std::unique_ptr<DecodedPicture>& still, std::string& reason) {
    scan = AnimationScan{};
    // The demuxer reads the chunks only: the canvas is bounded before the
    // animation decoder allocates it.
    const WebPData whole{data, size};
    Demuxer demux(WebPDemux(&whole));
    if (!demux) {
        reason = "the WebP animation is cut short or damaged";
        return false;
    }
    // The cap keeps the unsigned size from turning negative as an int.
    const auto width = static_cast<int>(std::min<std::uint32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH), 1 << 30));
    const auto height = static_cast<int>(std::min<std::uint32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT), 1 << 30));
    const std::uint32_t count = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
    scan.width = width;
    scan.height = height;
    if (!CheckAnimationBounds("its canvas", width, height, count, fit, reason)) return false;
    std::vector<FrameInfo> frames;
    frames.reserve(count);
    WebPIterator frame;
    // libwebp counts frames from 1, while the list counts from 0.
    if (WebPDemuxGetFrame(demux.get(), 1, &frame)) {
        do {
            frames.push_back(WholeScreenFrame(static_cast<std::uint32_t>(frames.size()), width, height,
                                              static_cast<std::uint64_t>(std::max(frame.duration, 0))));
        } while (WebPDemuxNextFrame(&frame));
        WebPDemuxReleaseIterator(&frame);
    }
    demux.reset();
    if (frames.size() != count) {
        reason = "the WebP animation is cut short or damaged";
        return false;
    }

    std::string bytes(reinterpret_cast<const char*>(data), size);
    AnimDecoder decoder = DecoderOver(bytes);
    if (!decoder) {
        reason = "the WebP animation is damaged, or there is not enough memory to decode it";
        return false;
    }
    // Moving a string this long passes on its heap buffer, so the decoder's pointer into it stays
    // good.
    auto source = std::make_unique<WebPFrames>(std::move(bytes), std::move(decoder), width, height);
    return HandOverFrames(std::move(frames), std::move(source), scan, still, reason);
}

}  // namespace panelcast
