/*
 * Reads an animated PNG by rebuilding each frame as a small PNG of its own and composing the
 * decoded frames on one RGBA canvas. WalkApng checks the chunk sequence and records the header,
 * the shared chunks and the place of each frame's data; ReadPngAnimation applies the bounds and
 * gives the bytes and that layout to an ApngFrames source. Decode then moves the canvas forward to
 * the frame asked for, or starts over when asked to go back.
 */
#include "converter/picture/apng_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "converter/picture/picture_format.h"
#ifndef _WIN32
#include "converter/picture/png_reader.h"
#endif

namespace panelcast {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// These are the values stored in an fcTL chunk. WalkApng refuses larger ones, so the composing
// code needs no case for an unknown operation.
constexpr std::uint8_t kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2;
constexpr std::uint8_t kBlendOver = 1;

std::uint32_t Be32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}
std::uint16_t Be16(const std::uint8_t* at) { return static_cast<std::uint16_t>((at[0] << 8) | at[1]); }

void PutBe32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The CRC-32 of PNG chunks (ISO 3309), over the type and the data.
std::uint32_t Crc(const std::uint8_t* bytes, std::size_t length, std::uint32_t crc = 0xFFFFFFFFu) {
    // One entry for each byte value, for the reflected polynomial 0xEDB88320; built on the first
    // call and kept for later ones.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (std::size_t k = 0; k < length; ++k) crc = table[(crc ^ bytes[k]) & 0xFF] ^ (crc >> 8);
    // Returned without the final inversion, so callers xor the result with 0xFFFFFFFF before they
    // store or compare it.
    return crc;
}

void PutChunk(std::string& out, const char* type, const std::uint8_t* data, std::size_t length) {
    PutBe32(out, static_cast<std::uint32_t>(length));
    const std::size_t at = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), length);
    // Computed over the copy in out, where type and data lie side by side. The length field before
    // at is not part of the CRC, though the 4 type bytes are, hence length + 4.
    PutBe32(out, Crc(reinterpret_cast<const std::uint8_t*>(out.data() + at), length + 4) ^ 0xFFFFFFFFu);
}

bool TypeIs(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

std::string At(std::size_t offset) { return " at byte " + std::to_string(offset); }

// Frame frame of layout as a PNG of its own: the signature, IHDR with the
// frame's size, the chunks every frame keeps, its data as one IDAT, IEND.
std::string FramePng(const std::uint8_t* data, const ApngLayout& layout, const ApngFrame& frame) {
    std::string png(reinterpret_cast<const char*>(kPngSignature), sizeof kPngSignature);
    std::string header = layout.header;
    std::string size;
    PutBe32(size, frame.width);
    PutBe32(size, frame.height);
    // IHDR opens with width and height, 4 bytes each. The other 5 bytes (bit depth, colour type,
    // compression, filter, interlace) stay as they are, since the frames' data is encoded by the
    // same settings.
    header.replace(0, 8, size);
    PutChunk(png, "IHDR", reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
    // These are whole chunks, copied with their lengths and CRCs, so they need no PutChunk. They
    // must precede IDAT, where PNG wants the palette and transparency.
    png += layout.chunks;
    std::size_t length = 0;
    for (const auto& piece : frame.data) length += piece.second;
    std::string pixels;
    pixels.reserve(length);
    // The pieces of an fdAT frame were recorded without their sequence numbers, so joined in order
    // they form the one compressed stream an IDAT holds.
    for (const auto& piece : frame.data) pixels.append(reinterpret_cast<const char*>(data + piece.first), piece.second);
    PutChunk(png, "IDAT", reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size());
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

#ifndef _WIN32
// Collects the rows of a PNG into one buffer without gaps. Begin has to come before Row, since it
// sets the size and makes the room; DecodeFramePng reads width, height and channels afterwards.
class FrameRows final : public RowSink {
public:
    explicit FrameRows(std::vector<std::uint8_t>& out) : out(out) {}
    bool Begin(int w, int h, int c) override {
        width = w, height = h, channels = c;
        out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(c));
        return true;
    }
    void Row(const std::uint8_t* row) override {
        // Rows beyond the height given to Begin are dropped, because the buffer has no room for
        // them.
        if (y >= height) return;
        const std::size_t length = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
        std::memcpy(out.data() + static_cast<std::size_t>(y++) * length, row, length);
    }
    int width = 0, height = 0, channels = 0, y = 0;

private:
    std::vector<std::uint8_t>& out;
};
#endif

// Decodes png, one frame, into 8-bit pixels of channels bytes (3 or 4).
bool DecodeFramePng(const std::string& png, std::vector<std::uint8_t>& pixels, int& width, int& height,
                    int& channels, std::string& reason) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.data());
#ifndef _WIN32
    // libpng row by row, the pixels GdkPixbuf's loader gives; interlaced
    // rows come in passes and go through the loader itself.
    if (!IsInterlacedPng(bytes, png.size())) {
        FrameRows rows(pixels);
        if (!ReadPngRows(bytes, png.size(), rows, reason)) return false;
        width = rows.width, height = rows.height, channels = rows.channels;
        return true;
    }
#endif
    // Reached for interlaced frames, and on Windows for all frames.
    const PictureFormat* format = PictureFormatOf(bytes, png.size());
    if (format == nullptr) {
        reason = "the PNG data is damaged";
        return false;
    }
    auto raster = DecodeRasterAs(*format, bytes, png.size(), reason, DecodeRequest{false});
    if (!raster) return false;
    const PixelRows rows = raster->Rows();
    width = rows.width, height = rows.height, channels = rows.alpha ? 4 : 3;
    // Copied pixel by pixel because the raster's rows may be padded and its pixels may carry a
    // fourth byte that is not alpha. With 4 channels and no alpha, 3 of every 4 bytes are kept.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(&pixels[(static_cast<std::size_t>(y) * width + x) * channels],
                        rows.bytes + static_cast<std::size_t>(y) * rows.stride + static_cast<std::size_t>(x) * rows.channels,
                        static_cast<std::size_t>(channels));
    return true;
}

// Composes the frames in playing order on one canvas. Between calls the canvas shows frame current
// before its dispose operation has been applied; -1 stands for a cleared canvas with no frame
// drawn. The rows handed out point into the canvas, so a later Decode can change them.
class ApngFrames final : public FrameSource {
public:
    // The canvas is sized from this->layout because the parameter of that name has been moved from
    // by then. This relies on layout being declared before canvas, as members are initialised in
    // the order of declaration.
    ApngFrames(std::string bytes, ApngLayout layout)
        : bytes(std::move(bytes)), layout(std::move(layout)),
          canvas(static_cast<std::size_t>(this->layout.width) * this->layout.height * 4, 0) {}

    std::optional<std::vector<std::uint8_t>> Cut(const FrameInfo&, std::string&) const override {
        return std::nullopt;
    }
    bool CutsGifFrames() const override { return false; }

    bool Decode(const FrameInfo& frame, PixelRows& rows, std::string& reason) override {
        const auto number = static_cast<std::int64_t>(frame.dataAt);
        // A frame can depend on all those before it, so going back means composing again from the
        // first. With current at 4, asking for 6 composes 5 and 6, asking for 4 does no work, and
        // asking for 2 clears the canvas and composes 0, 1 and 2.
        if (number < current) Restart();
        while (current < number) {
            // Disposal waits until the next frame is needed; done right after composing, it would
            // remove the frame before the caller had seen it.
            if (current >= 0) Dispose(layout.frames[static_cast<std::size_t>(current)]);
            if (!Compose(layout.frames[static_cast<std::size_t>(current + 1)], reason)) {
                // The frame that failed has index current + 1, so its number counted from 1 is
                // current + 2.
                reason = "the PNG data of frame " + std::to_string(current + 2) + " is damaged: " + reason;
                // The canvas has already been disposed for the next frame while current still
                // names the old one. Starting over brings the two back in step for the next call.
                Restart();
                return false;
            }
            ++current;
        }
        rows.bytes = canvas.data();
        rows.width = static_cast<int>(layout.width);
        rows.height = static_cast<int>(layout.height);
        rows.stride = rows.width * 4;
        rows.channels = 4;
        rows.alpha = true;
        return true;
    }

private:
    void Restart() {
        std::fill(canvas.begin(), canvas.end(), 0);
        current = -1;
    }

    // Does no range check: WalkApng has refused frames that reach outside the canvas. On a canvas
    // 10 wide, pixel (3, 2) lies at byte (2 * 10 + 3) * 4 = 92.
    std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) {
        return canvas.data() + (static_cast<std::size_t>(y) * layout.width + x) * 4;
    }

    // After frame has shown: its area cleared to transparent black, or put
    // back as it was before the frame.
    void Dispose(const ApngFrame& frame) {
        if (frame.dispose == kDisposeNone) return;
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            std::uint8_t* row = Pixel(frame.left, frame.top + y);
            const std::size_t length = std::size_t{frame.width} * 4;
            // For the previous-picture case, saved still holds what Compose kept for this same
            // frame, in rows of the frame's width. Composing another frame first could overwrite
            // it.
            if (frame.dispose == kDisposeBackground)
                std::memset(row, 0, length);
            else
                std::memcpy(row, saved.data() + y * length, length);
        }
    }

    bool Compose(const ApngFrame& frame, std::string& reason) {
        const std::size_t length = std::size_t{frame.width} * 4;
        // Taken before anything is drawn; later, Dispose would put back the frame's own pixels.
        if (frame.dispose == kDisposePrevious) {
            saved.resize(length * frame.height);
            for (std::uint32_t y = 0; y < frame.height; ++y)
                std::memcpy(saved.data() + y * length, Pixel(frame.left, frame.top + y), length);
        }
        int width = 0, height = 0, channels = 0;
        if (!DecodeFramePng(FramePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), layout, frame),
                            pixels, width, height, channels, reason))
            return false;
        // The loops below step through pixels by the frame's recorded size, so the decoded size
        // has to agree with it.
        if (static_cast<std::uint32_t>(width) != frame.width || static_cast<std::uint32_t>(height) != frame.height ||
            (channels != 3 && channels != 4)) {
            reason = "it decodes to another size than its frame control chunk says";
            return false;
        }
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            const std::uint8_t* in = pixels.data() + static_cast<std::size_t>(y) * frame.width * channels;
            std::uint8_t* out = Pixel(frame.left, frame.top + y);
            for (std::uint32_t x = 0; x < frame.width; ++x, in += channels, out += 4) {
                const std::uint32_t a = channels == 4 ? in[3] : 255;
                // Without blending, the frame's pixel replaces the canvas, alpha included. An
                // opaque pixel, or one over a fully transparent place, does the same, since
                // nothing under it shows through.
                if (frame.blend != kBlendOver || a == 255 || out[3] == 0) {
                    out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = static_cast<std::uint8_t>(a);
                    continue;
                }
                // Leaves the canvas as it is. Past this line a is 1 to 254, so sum cannot be 0 in
                // the division.
                if (a == 0) continue;
                // Over, with neither side premultiplied: the weights of the
                // frame's colour and of what lies under it, in 255ths of 255ths.
                const std::uint32_t top = a * 255, under = out[3] * (255 - a), sum = top + under;
                // Colour 200 with alpha 128 over an opaque 100: top is 32640, under 32385 and sum
                // 65025, which gives 150. Adding sum / 2 rounds to nearest.
                for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((in[c] * top + out[c] * under + sum / 2) / sum);
                // Brings the alpha back from 255ths of 255ths: 128 over 128 has the sum 32640 +
                // 16256 = 48896 and gives 192.
                out[3] = static_cast<std::uint8_t>((sum + 127) / 255);
            }
        }
        return true;
    }

    std::string bytes;
    ApngLayout layout;
    std::vector<std::uint8_t> canvas;  // R, G, B, alpha, as composed so far
    std::vector<std::uint8_t> saved;   // the area under a frame disposed to the previous picture
    std::vector<std::uint8_t> pixels;  // the frame decoded last
    std::int64_t current = -1;         // the frame the canvas shows
};

}  // namespace

// Looks only for an acTL chunk ahead of the first IDAT and checks no CRC or order. A damaged
// animation can therefore still give true, and WalkApng then finds the reason.
bool IsAnimatedPng(const std::uint8_t* data, std::size_t size) {
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0) return false;
    for (std::size_t at = 8; at + 8 <= size;) {
        const std::uint32_t length = Be32(data + at);
        if (TypeIs(data + at + 4, "acTL")) return true;
        if (TypeIs(data + at + 4, "IDAT") || TypeIs(data + at + 4, "IEND")) return false;
        // Length, type and CRC take 12 bytes beside the data: an IHDR at byte 8 with 13 bytes of
        // data puts the next chunk at 33.
        at += 12 + std::uint64_t{length};
    }
    return false;
}

// Goes through the chunks once and stops at the first fault it finds, so layout may be partly
// filled when this returns false. Frame data is recorded as offsets from data, which hold just as
// well for a copy of the bytes.
bool WalkApng(const std::uint8_t* data, std::size_t size, ApngLayout& layout, std::string& reason) {
    layout = ApngLayout{};
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0) {
        reason = "the PNG data is damaged: it has no PNG signature";
        return false;
    }
    std::uint32_t sequence = 0;      // the number the next fcTL or fdAT must have
    std::uint64_t declared = 0;      // frames, by acTL
    bool animated = false, seenData = false, dataEnded = false, ended = false;
    // This and broken set the reason and return false, so a check can report and leave in one
    // statement.
    const auto damaged = [&](const std::string& why) {
        reason = "the animated PNG is damaged: " + why;
        return false;
    };
    const auto broken = [&](const std::string& why) {
        reason = "its frame control sequence is broken: " + why;
        return false;
    };
    std::size_t at = 8;
    for (; at + 12 <= size && !ended;) {
        const std::uint32_t length = Be32(data + at);
        // The loop condition ensures at + 12 <= size, so the subtraction cannot wrap. Leaving the
        // loop here keeps ended false, which leads to the message about ending inside a chunk.
        if (length > 0x7FFFFFFFu || length > size - at - 12) break;
        const std::uint8_t* type = data + at + 4;
        const std::uint8_t* body = data + at + 8;
        const bool control = TypeIs(type, "acTL") || TypeIs(type, "fcTL") || TypeIs(type, "fdAT");
        // The xor of the computed and the stored CRC is nonzero exactly when they differ. Only the
        // three animation chunk types are checked here.
        if (control && Crc(type, length + 4) ^ 0xFFFFFFFFu ^ Be32(body + length))
            return damaged("its " + std::string(reinterpret_cast<const char*>(type), 4) + " chunk" + At(at) +
                           " does not match its CRC");
        const bool isData = TypeIs(type, "IDAT");
        // The first other chunk after an IDAT closes the run; an IDAT that comes later is refused.
        if (seenData && !isData) dataEnded = true;
        if (at == 8) {
            if (!TypeIs(type, "IHDR") || length != 13) return damaged("it does not start with its IHDR chunk");
            layout.header.assign(reinterpret_cast<const char*>(body), 13);
            layout.width = Be32(body);
            layout.height = Be32(body + 4);
        } else if (TypeIs(type, "acTL")) {
            if (seenData || animated || length != 8) return damaged("its acTL chunk" + At(at) + " is out of place");
            animated = true;
            declared = Be32(body);
        } else if (TypeIs(type, "fcTL")) {
            if (length != 26) return damaged("its fcTL chunk" + At(at) + " is " + std::to_string(length) + " bytes, not 26");
            // fcTL and fdAT share one count from 0. With the picture itself as first frame and one
            // more after it, the numbers run fcTL 0, fcTL 1, fdAT 2.
            if (Be32(body) != sequence)
                return broken("fcTL" + At(at) + " has number " + std::to_string(Be32(body)) + " where " +
                              std::to_string(sequence) + " is due");
            ++sequence;
            // A new fcTL ends the frame before it, which must have its data by now. The last frame
            // has no successor and is checked after the loop.
            if (!layout.frames.empty() && layout.frames.back().data.empty())
                return broken("frame " + std::to_string(layout.frames.size()) + " has no data");
            ApngFrame frame;
            frame.width = Be32(body + 4);
            frame.height = Be32(body + 8);
            frame.left = Be32(body + 12);
            frame.top = Be32(body + 16);
            const std::uint16_t numerator = Be16(body + 20), denominator = Be16(body + 22);
            // The delay is a fraction of a second, and a denominator of 0 counts as 100: 1/30
            // gives 33 ms, 5/0 gives 50 ms.
            frame.milliseconds = std::uint64_t{numerator} * 1000 / (denominator == 0 ? 100 : denominator);
            frame.dispose = body[24];
            frame.blend = body[25];
            // An fcTL ahead of the IDAT makes the picture itself a frame, fed by IDAT; one after
            // it takes its data from fdAT.
            frame.defaultImage = !seenData;
            const std::string number = "frame " + std::to_string(layout.frames.size() + 1);
            // Added in 64 bits, so a large offset plus width cannot wrap round to a small sum and
            // pass.
            if (frame.width == 0 || frame.height == 0 || std::uint64_t{frame.left} + frame.width > layout.width ||
                std::uint64_t{frame.top} + frame.height > layout.height)
                return broken(number + " (" + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                              " at " + std::to_string(frame.left) + ", " + std::to_string(frame.top) +
                              ") does not lie inside the canvas");
            if (frame.defaultImage && (frame.left != 0 || frame.top != 0 || frame.width != layout.width ||
                                       frame.height != layout.height))
                return broken(number + ", the picture itself, is not the whole canvas");
            if (frame.dispose > kDisposePrevious || frame.blend > kBlendOver)
                return broken(number + " has a dispose or blend operation that does not exist");
            // Nothing but transparent black lies under the first frame, so clearing its area gives
            // the same result without a saved copy.
            if (layout.frames.empty() && frame.dispose == kDisposePrevious) frame.dispose = kDisposeBackground;
            if (dataEnded && frame.defaultImage) return damaged("its IDAT chunks are not together");
            layout.frames.push_back(std::move(frame));
        } else if (isData) {
            if (dataEnded) return damaged("its IDAT chunks are not together");
            seenData = true;
            // With no fcTL ahead of it, the picture is not part of the animation, and its data is
            // not recorded.
            if (!layout.frames.empty() && layout.frames.back().defaultImage)
                layout.frames.back().data.emplace_back(static_cast<std::uint32_t>(at + 8), length);
        } else if (TypeIs(type, "fdAT")) {
            if (length < 4) return damaged("its fdAT chunk" + At(at) + " is too short");
            if (Be32(body) != sequence)
                return broken("fdAT" + At(at) + " has number " + std::to_string(Be32(body)) + " where " +
                              std::to_string(sequence) + " is due");
            ++sequence;
            if (!seenData || layout.frames.empty() || layout.frames.back().defaultImage)
                return broken("fdAT" + At(at) + " belongs to no frame");
            // Skips the 8 bytes of length and type and the 4 of the sequence number: a chunk at
            // 100 with length 54 gives offset 112 and 50 bytes.
            layout.frames.back().data.emplace_back(static_cast<std::uint32_t>(at + 12), length - 4);
        } else if (TypeIs(type, "IEND")) {
            ended = true;
        } else if (!seenData) {
            // What the decoder needs of the header (PLTE, tRNS, gAMA, ...).
            layout.chunks.append(reinterpret_cast<const char*>(data + at), 12 + std::size_t{length});
        }
        at += 12 + std::size_t{length};
    }
    if (!ended) return damaged("it ends inside a chunk" + At(at) + ", before its IEND chunk");
    if (!animated) return damaged("it has no acTL chunk");
    if (!seenData) return damaged("it has no IDAT chunk");
    if (layout.frames.empty()) return broken("it has no fcTL chunk");
    if (layout.frames.back().data.empty()) return broken("frame " + std::to_string(layout.frames.size()) + " has no data");
    // Compared only at the end, as the frames actually found are known once the whole file has
    // been walked.
    if (declared != layout.frames.size())
        return broken("its acTL chunk says " + std::to_string(declared) + " frames, and " +
                      std::to_string(layout.frames.size()) + " are there");
    return true;
}

bool ReadPngAnimation(const std::uint8_t* data, std::uint32_t size, bool fit, AnimationScan& scan,
                      std::unique_ptr<DecodedPicture>& still, std::string& reason) {
    scan = AnimationScan{};
    ApngLayout layout;
    if (!WalkApng(data, size, layout, reason)) return false;
    // The sides are unsigned 32-bit values. Capped at 2^30 they stay positive as int, so a huge
    // canvas reaches the bounds check as a large number and not a negative one.
    const auto width = static_cast<int>(std::min<std::uint32_t>(layout.width, 1u << 30));
    const auto height = static_cast<int>(std::min<std::uint32_t>(layout.height, 1u << 30));
    scan.width = width;
    scan.height = height;
    if (!CheckAnimationBounds("its canvas", width, height, layout.frames.size(), fit, reason)) return false;
    std::vector<FrameInfo> frames;
    for (std::size_t k = 0; k < layout.frames.size(); ++k)
        frames.push_back(WholeScreenFrame(static_cast<std::uint32_t>(k), width, height, layout.frames[k].milliseconds));
    // Made after the bounds check, since the constructor allocates the whole canvas, and after the
    // loop above, since layout is moved away here. The source keeps its own copy of the bytes
    // because frames are decoded after this function has returned.
    auto source = std::make_unique<ApngFrames>(std::string(reinterpret_cast<const char*>(data), size), std::move(layout));
    return HandOverFrames(std::move(frames), std::move(source), scan, still, reason);
}

}  // namespace panelcast
