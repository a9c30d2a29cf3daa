// Loading: reading the file, telling a GIF from other pictures, cutting an
// animation into its frames, and preparing the memory picture.
#include "converter/picture/picture_ctrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "converter/output/input_file.h"
#include "converter/output/little_endian.h"
#include "converter/output/package.h"
#include "converter/picture/fit.h"
#include "converter/picture/picture_file.h"
#include "converter/picture/tiff_reader.h"

namespace panelcast {

namespace {

// Offsets in the GIF header.
constexpr std::uint32_t kScreenWidthAt = 6;
constexpr std::uint32_t kScreenHeightAt = 8;
constexpr std::uint32_t kScreenPackedAt = 10;

// A frame of an animation stays on screen at least this long.
constexpr std::uint32_t kMinFrameShowTime = 500;

bool IsGifData(const std::uint8_t* data, std::uint32_t size) {
    return size >= 6 && std::memcmp(data, "GIF", 3) == 0 &&
           (std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0);
}

// Whether the decoder reads the GIF as the walker does, so that the
// animation it composes is the one made of the walker's frames: every block
// of the size the walker takes it to have (an application extension's 11
// bytes, a control extension's 4 and its terminator), at most one control
// extension before each image and, once one frame has one, one before every
// frame (the decoder carries the last one's settings over to a frame
// without), a colour table for every image with its transparent index
// inside it, an LZW code size a GIF may have, and the trailer after the last
// image. Anything else is cut into frames, each decoded on its own.
//   application: +2 block size (11)
//   control:     +2 block size (4), +3 packed (bit 0: transparent),
//                +6 transparent index, +7 terminator (0)
//   image:       +9 packed (bit 7: local table, bits 0-2: its size),
//                +10 local table, then the LZW minimum code size
bool DecoderReadsAsWalked(const std::uint8_t* data, std::uint32_t size, std::int32_t globalTableBytes) {
    GifStream gif;
    gif.gifData = data;
    gif.gifSize = size;
    gif.globalColorTableSize = globalTableBytes;
    gif.gifPos = gif.FirstBlockPos();
    int controls = 0;  // before the next image
    bool anyControl = false;
    int transparent = -1;
    for (;;) {
        const GifBlockKind kind = gif.BlockKind();
        const std::uint64_t at = gif.gifPos;
        switch (kind) {
            case GifBlockKind::Trailer: return true;
            case GifBlockKind::AppExtension:
                if (at + 3 > size || data[at + 2] != 11) return false;
                break;
            case GifBlockKind::CommentExtension: break;
            case GifBlockKind::ControlExtension:
                if (++controls > 1 || at + 8 > size || data[at + 2] != 4 || data[at + 7] != 0) return false;
                transparent = (data[at + 3] & 1) ? data[at + 6] : -1;
                anyControl = true;
                break;
            case GifBlockKind::Image: {
                if (at + 10 > size || (anyControl && controls == 0)) return false;
                const std::uint8_t packed = data[at + 9];
                const std::uint32_t local = (packed & 0x80) ? 3u * (2u << (packed & 7)) : 0u;
                const std::uint32_t entries =
                    (local ? local : static_cast<std::uint32_t>(globalTableBytes)) / 3;
                if (entries == 0 || transparent >= static_cast<int>(entries)) return false;
                if (at + 10 + local >= size) return false;
                const std::uint8_t codeSize = data[at + 10 + local];
                if (codeSize < 2 || codeSize > 8) return false;
                controls = 0;
                transparent = -1;
                break;
            }
            default: return false;
        }
        if (!gif.SkipBlock()) return false;
    }
}

}  // namespace

PictureCtrl::PictureCtrl(std::string currentDir, Reporter& reporter, PackageWriter* writer)
    : currentDir(std::move(currentDir)),
      reporter(reporter),
      ownWriter(writer ? nullptr
                       : std::make_unique<OutputFolderWriter>(this->currentDir,
                                                              OutputFolderWriter::Opening::PerItem)),
      writer(writer ? writer : ownWriter.get()) {
    outputDir = OutputDirOf(this->currentDir);
}

PictureCtrl::~PictureCtrl() { Unload(); }

void PictureCtrl::SetWindow(PictureWindow* newWindow) { window.store(newWindow); }

void PictureCtrl::ExtractBaseName(const std::string& path) { baseName = PictureNameOf(path); }

int PictureCtrl::Load(const std::string& path) {
    // A playing animation names its frames after baseName and writes while
    // isConverting is set, so it ends before either changes.
    Stop();
    isConverting = true;
    unreadablePicture = false;
    ExtractBaseName(path);

    // Its kind is known from its first bytes and its name before it is read
    // whole; a picture that cannot be read is reported here and is no text.
    // A file that could not be read at all leaves the picture before.
    PictureFile read;
    switch (ReadPictureFile(path, read)) {
        case PictureFileRead::NotAPicture:
            if (read.read) Unload();
            return 0;
        case PictureFileRead::Refused:
            Unload();
            sourcePath = path;
            unreadablePicture = true;
            reporter.Report(Problem{sourcePath, "not a picture that can be read: " + read.reason});
            return 0;
        case PictureFileRead::Picture: break;
    }
    sourcePath = path;
    return LoadFromMemory(read.bytes.get(), read.size, &read.file);
}

int PictureCtrl::LoadFromMemory(const std::uint8_t* memory, std::uint32_t size) {
    return LoadFromMemory(memory, size, nullptr);
}

int PictureCtrl::LoadFromMemory(const std::uint8_t* memory, std::uint32_t size,
                                std::unique_ptr<InputFile>* file) {
    Unload();
    unreadablePicture = false;
    if (memory == nullptr || size == 0) return 0;
    // A file is a picture by its signature or, in a format without one, by
    // its name (known only when it was loaded from a file); anything else is
    // left to the text pager without a word.
    format = PictureFormatOf(file ? std::string_view(sourcePath) : std::string_view(), memory, size);
    if (format == nullptr) return 0;
    std::string reason;
    if (!LoadRaster(memory, size, file, reason)) {
        gifData = nullptr;
        unreadablePicture = true;
        reporter.Report(Problem{sourcePath, "not a picture that can be read: " + reason});
        return 0;
    }
    gifData = nullptr;
    if (PrepareMemoryPicture(pictureWidth, pictureHeight)) return 1;
    // Reported by PrepareMemoryPicture; the file is still no text.
    unreadablePicture = true;
    return 0;
}

bool PictureCtrl::KeepGifSource(const std::uint8_t* memory, std::uint32_t size,
                                std::unique_ptr<InputFile>* file) {
    try {
        if (file && *file) {
            // A frame is read again when it plays, so the file's length in
            // memory is not held for the whole of a long animation.
            gifHead.assign(reinterpret_cast<const char*>(memory), std::min(FirstBlockPos(), size));
            gifFile = std::move(*file);
        } else {
            gifBytes.assign(reinterpret_cast<const char*>(memory), size);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PictureCtrl::LoadRaster(const std::uint8_t* memory, std::uint32_t size, std::unique_ptr<InputFile>* file,
                             std::string& reason) {
    if (!IsGifData(memory, size)) {
        DecodeRequest request{options.fit};
        if (options.fit) request.fitWidth = options.fitWidth, request.fitHeight = options.fitHeight;
        raster = DecodeRasterAs(*format, memory, size, &reason, request);
        if (!raster) return false;
        pictureWidth = raster->Width();
        pictureHeight = raster->Height();
        if (IsFormat(format, "TIFF")) {
            if (const std::uint32_t pages = TiffPageCount(memory, size); pages > 1)
                reporter.Report(Problem{sourcePath, "only its first page of " + std::to_string(pages) + " is converted",
                                        ProblemKind::Warning});
        }
        return true;
    }

    isGif = true;
    if (size < kGifHeaderLength) {
        reason = "the GIF ends inside its header";
        return false;
    }
    const std::uint8_t packed = memory[kScreenPackedAt];
    if (packed & 0x80) globalColorTableSize = 3 * (2 << (packed & 7));
    pictureWidth = Le16At(memory + kScreenWidthAt);
    pictureHeight = Le16At(memory + kScreenHeightAt);
    // Every frame is captured as the whole logical screen, so the screen is
    // the size of every DOB image. A screen of 0 in a side shows nothing and
    // one over 255 gives no DOB image at all: both are refused before a frame
    // is decoded.
    const std::string screen = "its logical screen is " + std::to_string(pictureWidth) + " x " +
                               std::to_string(pictureHeight) + " pixels";
    if (pictureWidth == 0 || pictureHeight == 0) {
        reason = screen + ", so nothing on it can be shown";
        return false;
    }
    // Fitted, the captured screen is scaled down before it is written.
    if (!options.fit && (pictureWidth > kMaxDobSide || pictureHeight > kMaxDobSide)) {
        reason = screen + ", and a DOB image holds at most " + std::to_string(kMaxDobSide) + " x " +
                 std::to_string(kMaxDobSide);
        return false;
    }

    gifData = memory;
    gifSize = size;
    std::uint32_t frameCount = 0;
    gifPos = FirstBlockPos();
    while (SkipFrame()) ++frameCount;
    if (frameCount == 0) {
        reason = "the GIF holds no frame that can be read";
        return false;
    }
    // A frame larger than a DOB image can hold is refused with its file
    // before any frame is decoded.
    gifPos = FirstBlockPos();
    for (std::uint32_t number = 1;; ++number) {
        std::uint32_t totalSize = 0, disposal = 0;
        std::int32_t delay = 0;
        FrameSize frameSize;
        FrameOffset frameOffset;
        if (!CutFrame(totalSize, delay, frameSize, frameOffset, disposal)) break;
        if (!options.fit && (frameSize.width > kMaxDobSide || frameSize.height > kMaxDobSide)) {
            reason = "its frame " + std::to_string(number) + " is " + std::to_string(frameSize.width) +
                     " x " + std::to_string(frameSize.height) + " pixels, and a DOB image holds at most " +
                     std::to_string(kMaxDobSide) + " x " + std::to_string(kMaxDobSide);
            return false;
        }
    }

    // What each frame is, without decoding any.
    gifPos = FirstBlockPos();
    std::uint32_t cut = 0;
    bool plain = true;  // every frame inside the screen, none empty, the first kept after it shows
    std::vector<FrameInfo> found;
    for (;;) {
        std::uint32_t totalSize = 0;
        FrameInfo frame;
        frame.dataAt = gifPos;
        if (!CutFrame(totalSize, frame.delay, frame.frameSize, frame.frameOffset, frame.disposal)) break;
        frame.dataEnd = gifPos;
        ++cut;
        const std::uint32_t showTime = static_cast<std::uint32_t>(frame.delay) * 10u;
        frameShowTime =
            (frame.delay == kNoDelay || showTime < kMinFrameShowTime) ? kMinFrameShowTime : showTime;
        plain = plain && frame.frameSize.width > 0 && frame.frameSize.height > 0 &&
                frame.frameOffset.left + frame.frameSize.width <= pictureWidth &&
                frame.frameOffset.top + frame.frameSize.height <= pictureHeight &&
                !(cut == 1 && frame.disposal == 3);
        found.push_back(std::move(frame));
    }
    plain = plain && DecoderReadsAsWalked(memory, size, globalColorTableSize);
    if (plain && frameCount >= 2 && cut == frameCount) {
        // Cut out of such a GIF, a frame decodes to the pixels the decoder
        // gives it in the whole file (the fuzzer compares the routes), so no
        // frame is decoded before it plays; one that should not decode then
        // is not drawn.
        if (frameRoute == FrameRoute::Streamed) {
            if (!KeepGifSource(memory, size, file)) {
                reason = "there is not enough memory to decode the picture";
                return false;
            }
            frames = std::move(found);
            gifData = nullptr;
            return true;
        }
        if (frameRoute == FrameRoute::DecoderComposed) {
            animation = GifAnimation::Decode(memory, size, frameCount);
            if (animation) {
                frames = std::move(found);
                gifData = nullptr;
                return true;
            }
        }
    }
    // Otherwise each frame is decoded on its own: once here, to know which
    // frames there are, and again when it is played.
    std::string frameReason;
    for (auto& frame : found) {
        gifPos = frame.dataAt;
        std::uint32_t totalSize = 0, disposal = 0;
        std::int32_t delay = 0;
        FrameSize frameSize;
        FrameOffset frameOffset;
        auto frameMemory = CutFrame(totalSize, delay, frameSize, frameOffset, disposal);
        if (!frameMemory) continue;
        frame.picture = DecodeGifFrame(std::move(*frameMemory), &frameReason);
        if (!frame.picture) continue;
        if (frameCount != 1) frame.picture.reset();
        frames.push_back(std::move(frame));
    }
    gifData = nullptr;
    if (frames.empty()) {
        reason = cut == 1 ? frameReason
                          : "none of its " + std::to_string(cut) + " frames can be decoded: " + frameReason;
        return false;
    }
    if (frameCount == 1) {
        // One frame found (a file whose later frames are cut short or
        // damaged included) is a still picture: the frame on its logical
        // screen, transparent around it.
        picture = PlaceOnScreen(frames.front());
        frames.clear();
        if (!picture) {
            reason = "there is not enough memory to decode the picture";
            return false;
        }
        return true;
    }
    if (!KeepGifSource(memory, size, file)) {
        frames.clear();
        reason = "there is not enough memory to decode the picture";
        return false;
    }
    if (frames.size() < cut) {
        reporter.Report(Problem{sourcePath, std::to_string(cut - frames.size()) + " of its " +
                                                std::to_string(cut) +
                                                " frames could not be decoded and are left out"});
    }
    return true;
}

std::unique_ptr<DecodedPicture> PictureCtrl::PlaceOnScreen(const FrameInfo& frame) const {
    try {
        auto screen = std::make_unique<DecodedPicture>();
        screen->width = pictureWidth;
        screen->height = pictureHeight;
        screen->pixels.assign(
            static_cast<std::size_t>(pictureWidth) * static_cast<std::size_t>(pictureHeight), 0);
        // Copied as it is, alpha and all: a transparent pixel stays one.
        const DecodedPicture& source = *frame.picture;
        for (int y = 0; y < source.height; ++y) {
            const long sy = long{frame.frameOffset.top} + y;
            if (sy < 0 || sy >= pictureHeight) continue;
            for (int x = 0; x < source.width; ++x) {
                const long sx = long{frame.frameOffset.left} + x;
                if (sx < 0 || sx >= pictureWidth) continue;
                screen->pixels[static_cast<std::size_t>(sy) * pictureWidth + sx] =
                    source.pixels[static_cast<std::size_t>(y) * source.width + x];
            }
        }
        return screen;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool PictureCtrl::FitsInMemoryPicture(int width, int height) {
    if (width < 0 || height < 0) return false;
    if (std::int64_t{width} * height <= kMaxPicturePixels) return true;
    reporter.Report(Problem{sourcePath, "the picture is " + std::to_string(width) + " x " +
                                            std::to_string(height) + " pixels, too large to be drawn"});
    return false;
}

std::uint32_t PictureCtrl::PaperColor() const {
    // The plain conversion keeps the dialog's colours, which its gray turns
    // into level 0 anyway. Under the options, whose grays and dithering tell
    // them from white (a light gray background, a stipple of level 1 under
    // a logo), transparent pixels show the panel's white.
    return options.IsPlain() ? kMenuColor : kWhiteColor;
}

int PictureCtrl::PrepareMemoryPicture(int width, int height) {
    if (PictureWindow* w = window.load()) {
        // Fitted, the preview shows the picture at the size it is written.
        const PictureSize shown = options.fit
                                      ? FittedSize({width, height}, {options.fitWidth, options.fitHeight})
                                      : PictureSize{width, height};
        w->ResizeTo(shown.width, shown.height);
    }
    if (!FitsInMemoryPicture(width, height)) return 0;
    try {
        memoryDc = std::make_unique<MemoryPicture>(width, height, PaperColor());
    } catch (const std::bad_alloc&) {
        reporter.Report(Problem{sourcePath, "there is not enough memory to draw the picture"});
        return 0;
    }
    backgroundColor = options.IsPlain() ? kButtonFaceColor : kWhiteColor;
    isReady = true;
    return 1;
}

void PictureCtrl::Unload() {
    Stop();
    picture.reset();
    raster.reset();
    animation.reset();
    gifFile.reset();
    gifHead = {};
    gifBytes = {};
    frames.clear();
    frames.shrink_to_fit();
    memoryDc.reset();
    savedDc.reset();
    gifData = nullptr;
    isReady = false;
    stopRequested = false;
    isGif = false;
    globalColorTableSize = 0;
    gifPos = 0;
    currentFrame = 0;
    gifSize = 0;
    backgroundColor = kWhiteColor;
    ForgetConversion();
}

std::uint32_t PictureCtrl::AnimationFrameCount() const {
    if (!isGif || frames.size() < 2) return 0;
    return static_cast<std::uint32_t>(frames.size());
}

bool PictureCtrl::CopyMemoryPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const {
    if (!memoryDc) return false;
    if (!options.IsPlain()) {
        std::lock_guard hold(convertedLock);
        if (convertedView) {
            pixels = convertedView->pixels;
            width = convertedView->width;
            height = convertedView->height;
            return true;
        }
    }
    memoryDc->CopyAll(pixels);
    width = memoryDc->Width();
    height = memoryDc->Height();
    return true;
}

}  // namespace panelcast
