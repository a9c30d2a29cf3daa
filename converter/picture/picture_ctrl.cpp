// Loading: reading the file, telling a GIF from other pictures, cutting an
// animation into its frames, and preparing the memory picture.
#include "converter/picture/picture_ctrl.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "converter/output/input_file.h"
#include "converter/output/package.h"

namespace panelcast {

namespace {

// Offsets in the GIF header.
constexpr std::uint32_t kScreenWidthAt = 6;
constexpr std::uint32_t kScreenHeightAt = 8;
constexpr std::uint32_t kScreenPackedAt = 10;
constexpr std::uint32_t kHeaderLength = 13;

// A frame of an animation stays on screen at least this long.
constexpr std::uint32_t kMinFrameShowTime = 500;

bool IsGifData(const std::uint8_t* data, std::uint32_t size) {
    return size >= 6 && std::memcmp(data, "GIF", 3) == 0 &&
           (std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0);
}

std::uint16_t WordOf(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

}  // namespace

PictureCtrl::PictureCtrl(std::string currentDir, Reporter& reporter)
    : currentDir(std::move(currentDir)), reporter(reporter) {
    outputDir = OutputDirOf(this->currentDir);
}

PictureCtrl::~PictureCtrl() { Unload(); }

void PictureCtrl::SetWindow(PictureWindow* newWindow) { window.store(newWindow); }

void PictureCtrl::ExtractBaseName(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto separator = path.rfind(kPathSeparator);
    const long d = dot == std::string::npos ? -1 : static_cast<long>(dot);
    const long s = separator == std::string::npos ? -1 : static_cast<long>(separator);
    const long count = d - s - 1;
    baseName = count <= 0 ? std::string() : path.substr(static_cast<std::size_t>(s + 1), static_cast<std::size_t>(count));
}

int PictureCtrl::Load(const std::string& path) {
    // A playing animation names its frames after baseName and writes while
    // isConverting is set, so it ends before either changes.
    Stop();
    isConverting = true;
    ExtractBaseName(path);

    // Opened without waiting and taken only as a regular file: a FIFO or a
    // device named as a picture must neither block nor be read without end.
    InputFile file;
    std::string why;
    if (file.Open(path, why) != InputFault::None) return 0;
    // Sizes are 32-bit; an empty file is no picture.
    if (file.Size() == 0 || file.Size() > std::numeric_limits<std::uint32_t>::max()) return 0;
    const auto size = static_cast<std::uint32_t>(file.Size());
    std::string memory;
    try {
        if (file.Read(0, size, memory, why) != InputFault::None || memory.size() != size) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }

    sourcePath = path;
    return LoadFromMemory(reinterpret_cast<const std::uint8_t*>(memory.data()), size);
}

int PictureCtrl::LoadFromMemory(const std::uint8_t* memory, std::uint32_t size) {
    Unload();
    if (memory == nullptr || size == 0) return 0;
    gifData = memory;
    gifSize = size;

    if (!IsGifData(memory, size)) {
        gifData = nullptr;
        picture = DecodePicture(memory, size);
        if (!picture) return 0;
        pictureWidth = picture->width;
        pictureHeight = picture->height;
        return PrepareMemoryPicture(pictureWidth, pictureHeight);
    }

    isGif = true;
    std::uint32_t frameCount = 0;
    // A GIF shorter than its header has no frame, and its header is not read.
    if (size >= kHeaderLength) {
        const std::uint8_t packed = memory[kScreenPackedAt];
        if (packed & 0x80) globalColorTableSize = 3 * (2 << (packed & 7));
        pictureWidth = WordOf(memory + kScreenWidthAt);
        pictureHeight = WordOf(memory + kScreenHeightAt);
        gifPos = FirstBlockPos();
        while (SkipFrame()) ++frameCount;
    }

    if (frameCount == 0) {
        gifData = nullptr;
        return 0;
    }
    // Every frame is decoded onto the whole logical screen, so a screen too
    // large to draw is refused before anything is decoded.
    if (!FitsInMemoryPicture(pictureWidth, pictureHeight)) {
        gifData = nullptr;
        return 0;
    }
    if (frameCount == 1) {
        // Decoded whole: the picture keeps the logical screen's size with the
        // frame at its place.
        gifData = nullptr;
        picture = DecodePicture(memory, size);
        if (!picture) return 0;
        return PrepareMemoryPicture(pictureWidth, pictureHeight);
    }

    gifPos = FirstBlockPos();
    std::uint32_t cut = 0;
    for (;;) {
        std::uint32_t totalSize = 0;
        FrameInfo frame;
        auto frameMemory = CutFrame(totalSize, frame.delay, frame.frameSize, frame.frameOffset, frame.disposal);
        if (!frameMemory) break;
        ++cut;
        const std::uint32_t showTime = static_cast<std::uint32_t>(frame.delay) * 10u;
        frameShowTime = (frame.delay == kNoDelay || showTime < kMinFrameShowTime) ? kMinFrameShowTime : showTime;
        frame.picture = DecodeGifFrame(frameMemory->data(), totalSize, frame.frameSize, frame.frameOffset);
        if (frame.picture) frames.push_back(std::move(frame));
    }
    gifData = nullptr;
    if (frames.empty()) return 0;
    if (frames.size() < cut) {
        reporter.Report(Problem{sourcePath, std::to_string(cut - frames.size()) + " of its " +
                                                std::to_string(cut) +
                                                " frames could not be decoded and are left out"});
    }
    return PrepareMemoryPicture(pictureWidth, pictureHeight);
}

bool PictureCtrl::FitsInMemoryPicture(int width, int height) {
    if (width < 0 || height < 0) return false;
    if (std::int64_t{width} * height <= kMaxPicturePixels) return true;
    reporter.Report(Problem{sourcePath, "the picture is " + std::to_string(width) + " x " +
                                            std::to_string(height) + " pixels, too large to be drawn"});
    return false;
}

int PictureCtrl::PrepareMemoryPicture(int width, int height) {
    if (PictureWindow* w = window.load()) w->ResizeTo(width, height);
    if (!FitsInMemoryPicture(width, height)) return 0;
    try {
        memoryDc = std::make_unique<MemoryPicture>(width, height);
    } catch (const std::bad_alloc&) {
        reporter.Report(Problem{sourcePath, "there is not enough memory to draw the picture"});
        return 0;
    }
    backgroundColor = kButtonFaceColor;
    memoryDc->Fill(Rect{0, 0, width, height}, kMenuColor);
    isReady = true;
    return 1;
}

void PictureCtrl::Unload() {
    Stop();
    picture.reset();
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
}

std::uint32_t PictureCtrl::AnimationFrameCount() const {
    if (!isGif || frames.size() < 2) return 0;
    return static_cast<std::uint32_t>(frames.size());
}

bool PictureCtrl::CopyMemoryPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const {
    if (!memoryDc) return false;
    memoryDc->CopyAll(pixels);
    width = memoryDc->Width();
    height = memoryDc->Height();
    return true;
}

}  // namespace panelcast
