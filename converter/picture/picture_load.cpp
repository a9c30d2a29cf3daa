#include "converter/picture/picture_load.h"

#include <algorithm>
#include <cmath>

#include "converter/output/dob.h"
#include "converter/picture/decoder_common.h"
#include "converter/picture/animation_load.h"
#include "converter/picture/fit.h"
#include "converter/picture/gif_scan.h"
#include "converter/picture/memory_picture.h"

namespace panelcast {

namespace {

// A single frame as a picture of the logical screen, transparent around it.
std::unique_ptr<DecodedPicture> PlaceOnScreen(const DecodedPicture& source, const FrameInfo& frame, int width,
                                              int height) {
    auto screen = std::make_unique<DecodedPicture>();
    screen->width = width;
    screen->height = height;
    screen->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // Copied as it is, alpha and all: a transparent pixel stays one.
    for (int y = 0; y < source.height; ++y) {
        const long sy = long{frame.frameOffset.top} + y;
        if (sy < 0 || sy >= height) continue;
        for (int x = 0; x < source.width; ++x) {
            const long sx = long{frame.frameOffset.left} + x;
            if (sx < 0 || sx >= width) continue;
            screen->pixels[static_cast<std::size_t>(sy) * width + sx] =
                source.pixels[static_cast<std::size_t>(y) * source.width + x];
        }
    }
    return screen;
}

// A single frame on a logical screen of more pixels than a picture may have
// (kMaxPicturePixels), which only fitting lets through: the screen is never
// made at its size. The part of the frame on it, drawn over the white that
// fitting shows around a frame, is scaled as the screen would be and put
// where it would land on the fitted screen, transparent around it. Null when
// there is not the memory to scale it.
std::unique_ptr<DecodedPicture> FitOnScreen(const DecodedPicture& source, const FrameInfo& frame, int width,
                                            int height, PictureSize box) {
    const PictureSize fitted = FittedSize({width, height}, box);
    auto screen = std::make_unique<DecodedPicture>();
    screen->width = fitted.width;
    screen->height = fitted.height;
    screen->pixels.assign(static_cast<std::size_t>(fitted.width) * static_cast<std::size_t>(fitted.height), 0);
    const long left = std::max(0L, long{frame.frameOffset.left});
    const long top = std::max(0L, long{frame.frameOffset.top});
    const long right = std::min(long{width}, long{frame.frameOffset.left} + source.width);
    const long bottom = std::min(long{height}, long{frame.frameOffset.top} + source.height);
    if (right <= left || bottom <= top) return screen;
    MemoryPicture part(static_cast<int>(right - left), static_cast<int>(bottom - top), kWhiteColor);
    part.Render(source, static_cast<int>(frame.frameOffset.left - left), static_cast<int>(frame.frameOffset.top - top));
    // The part's edges on the fitted screen, each side at least a pixel.
    const double scaleX = static_cast<double>(fitted.width) / width;
    const double scaleY = static_cast<double>(fitted.height) / height;
    const auto edge = [](long at, double scale, int limit) {
        return std::clamp(static_cast<int>(std::floor(static_cast<double>(at) * scale)), 0, limit);
    };
    const int x0 = std::min(edge(left, scaleX, fitted.width), fitted.width - 1);
    const int y0 = std::min(edge(top, scaleY, fitted.height), fitted.height - 1);
    const int x1 = std::max(edge(right, scaleX, fitted.width), x0 + 1);
    const int y1 = std::max(edge(bottom, scaleY, fitted.height), y0 + 1);
    Bitmap scaled;
    if (!FitBitmap(part.Copy(Rect{0, 0, part.Width(), part.Height()}), {x1 - x0, y1 - y0}, scaled)) return nullptr;
    for (int y = 0; y < scaled.height && y0 + y < fitted.height; ++y)
        for (int x = 0; x < scaled.width && x0 + x < fitted.width; ++x)
            screen->pixels[static_cast<std::size_t>(y0 + y) * fitted.width + static_cast<std::size_t>(x0 + x)] =
                0xFF000000u | scaled.pixels[static_cast<std::size_t>(y) * scaled.width + static_cast<std::size_t>(x)];
    return screen;
}

// The frame of a one-frame GIF, by giflib when it is sound.
std::unique_ptr<DecodedPicture> DecodeStill(std::vector<std::uint8_t> frameMemory, std::string& reason) {
    FramePixels pixels;
    if (DecodeSoundGifFrame(frameMemory, pixels)) return decoding::PixelsOf(pixels.rows);
    return DecodeGifFrame(std::move(frameMemory), reason);
}

// What an animation's frames are read from while it plays: the open file
// when there is one (a long animation does not hold the file's length in
// memory), else a copy of the bytes.
std::unique_ptr<FrameSource> SourceOf(const std::uint8_t* data, std::uint32_t size,
                                      std::unique_ptr<InputFile>* file, const GifScan& scan) {
    if (file && *file)
        return FramesFromFile(
            std::move(*file),
            std::string(reinterpret_cast<const char*>(data), std::min(scan.HeadLength(), size)),
            scan.globalColorTableSize);
    return FramesFromMemory(std::string(reinterpret_cast<const char*>(data), size),
                            scan.globalColorTableSize);
}

}  // namespace

bool LoadPicture(const PictureFormat& format, const std::uint8_t* data, std::uint32_t size,
                 std::unique_ptr<InputFile>* file, const PictureOptions& options, LoadedPicture& loaded,
                 std::string& reason) {
    loaded = LoadedPicture{};
    const bool fit = options.fit;
    if (IsOtherAnimation(format, data, size)) return LoadOtherAnimation(format, data, size, options, loaded, reason);
    if (!IsGifData(data, size)) {
        // Upright with or without fitting: the panel shows what every
        // viewer shows.
        DecodeRequest request{true};
        request.processors = options.processors;
        request.memory = options.memory;
        if (fit) request.fitWidth = options.fitWidth, request.fitHeight = options.fitHeight;
        // Unfitted, a picture is written as it is, and a DOB image holds no
        // larger one.
        if (!fit) request.maxSide = kMaxDobSide;
        loaded.raster = DecodeRasterAs(format, data, size, reason, request);
        if (!loaded.raster) return false;
        loaded.width = loaded.raster->Width();
        loaded.height = loaded.raster->Height();
        return true;
    }

    loaded.isGif = true;
    GifScan scan;
    const bool scanned = ScanGif(data, size, fit, scan, reason);
    loaded.width = scan.screenWidth;
    loaded.height = scan.screenHeight;
    if (!scanned) return false;
    const auto found = static_cast<std::uint32_t>(scan.frames.size());
    loaded.framesFound = found;
    loaded.frameShowTime = FrameShowTimeOf(scan.frames.back().delay);
    if (scan.readAsPlayed) {
        // Cut out of such a GIF, a frame decodes to the pixels the decoder
        // gives it in the whole file (the fuzzer compares the two), so no
        // frame is decoded before it plays; one that should not decode then
        // is not drawn.
        loaded.source = SourceOf(data, size, file, scan);
        loaded.frames = std::move(scan.frames);
        return true;
    }
    // Otherwise each frame is decoded on its own: once here, to know which
    // frames there are, and again when it is played.
    GifStream stream;
    stream.gifData = data;
    stream.gifSize = size;
    stream.globalColorTableSize = scan.globalColorTableSize;
    std::string frameReason;
    std::unique_ptr<DecodedPicture> still;
    for (const FrameInfo& frame : scan.frames) {
        auto frameMemory = stream.CutFrame(frame);
        if (!frameMemory) continue;
        if (found == 1) {
            still = DecodeStill(std::move(*frameMemory), frameReason);
            if (!still) continue;
        } else if (!DecodeGifFrameRaster(std::move(*frameMemory), frameReason)) {
            continue;
        }
        loaded.frames.push_back(frame);
    }
    if (loaded.frames.empty()) {
        reason = found == 1
                     ? frameReason
                     : "none of its " + std::to_string(found) + " frames can be decoded: " + frameReason;
        return false;
    }
    if (found == 1) {
        // One frame found (a file whose later frames are cut short or
        // damaged included) is a still picture: the frame on its logical
        // screen, transparent around it.
        if (std::int64_t{loaded.width} * loaded.height <= kMaxPicturePixels) {
            loaded.picture = PlaceOnScreen(*still, loaded.frames.front(), loaded.width, loaded.height);
        } else if (!fit) {
            reason = "its logical screen is too large to be drawn";  // the scan refuses it first
            return false;
        } else {
            // A few bytes may declare a screen of 65535 x 65535.
            loaded.picture = FitOnScreen(*still, loaded.frames.front(), loaded.width, loaded.height,
                                         {options.fitWidth, options.fitHeight});
            if (!loaded.picture) {
                reason = "there is not enough memory to fit the picture to the panel";
                return false;
            }
            loaded.width = loaded.picture->width;
            loaded.height = loaded.picture->height;
        }
        loaded.frames.clear();
        return true;
    }
    loaded.source = SourceOf(data, size, file, scan);
    return true;
}

bool DecodeFrame(const LoadedPicture& loaded, const FrameInfo& frame, FramePixels& pixels,
                 std::string& reason) {
    // An animation of another kind composes its whole-screen frames itself.
    if (!loaded.source->CutsGifFrames()) {
        if (loaded.source->Decode(frame, pixels.rows, reason)) return true;
        if (reason.empty()) reason = "it does not decode";
        return false;
    }
    auto frameMemory = loaded.source->Cut(frame, reason);
    if (!frameMemory) return false;
    if (DecodeSoundGifFrame(*frameMemory, pixels)) return true;
    // A frame that no longer decodes is not drawn, and is no fault to
    // report: reason stays empty.
    std::string decoderReason;
    pixels.raster = DecodeGifFrameRaster(std::move(*frameMemory), decoderReason);
    if (!pixels.raster) return false;
    pixels.rows = pixels.raster->Rows();
    return true;
}

}  // namespace panelcast
