#include "converter/picture/picture_load.h"

#include <algorithm>

#include "converter/output/dob.h"
#include "converter/picture/gif_scan.h"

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
    if (!IsGifData(data, size)) {
        DecodeRequest request{fit};
        request.processors = options.processors;
        if (fit) request.fitWidth = options.fitWidth, request.fitHeight = options.fitHeight;
        // Unfitted, a picture is written as it is, and a DOB image holds no
        // larger one.
        if (!fit) request.maxSide = kMaxDobSide;
        loaded.raster = DecodeRasterAs(format, data, size, &reason, request);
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
            still = DecodeGifFrame(std::move(*frameMemory), &frameReason);
            if (!still) continue;
        } else if (!DecodeGifFrameRaster(std::move(*frameMemory), &frameReason)) {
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
        loaded.picture = PlaceOnScreen(*still, loaded.frames.front(), loaded.width, loaded.height);
        loaded.frames.clear();
        return true;
    }
    loaded.source = SourceOf(data, size, file, scan);
    return true;
}

std::unique_ptr<RasterPicture> DecodeFrame(const LoadedPicture& loaded, const FrameInfo& frame,
                                           std::string& why) {
    auto frameMemory = loaded.source->Cut(frame, why);
    if (!frameMemory) return nullptr;
    return DecodeGifFrameRaster(std::move(*frameMemory));
}

}  // namespace panelcast
