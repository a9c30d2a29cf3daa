// Drawing and playback: a still picture is drawn and captured at once, an
// animation plays once through on a thread of its own, every frame drawn
// over what the earlier frames and their disposals left.
#include <system_error>

#include "converter/output/package.h"
#include "converter/picture/picture_ctrl.h"

namespace panelcast {

namespace {

constexpr std::uint32_t kDisposeToBackground = 2;
constexpr std::uint32_t kDisposeToPrevious = 3;

}  // namespace

std::chrono::milliseconds PictureCtrl::FrameWait(std::int32_t delay) {
    // The stored delay is in hundredths of a second and is taken as a
    // hundredth of a millisecond here, so a pass is quick; tiny delays (and
    // none at all) wait 100 ms.
    if (delay < 5) return std::chrono::milliseconds(100);
    return std::chrono::milliseconds(delay / 100);
}

Rect PictureCtrl::FrameRect(const FrameInfo& frame) {
    const int left = frame.frameOffset.left, top = frame.frameOffset.top;
    return Rect{left, top, left + frame.frameSize.width, top + frame.frameSize.height};
}

void PictureCtrl::InvalidateWindow() {
    if (PictureWindow* w = window.load()) w->Invalidate();
}

int PictureCtrl::Draw() {
    if (!isReady) return 0;
    if (AnimationFrameCount() != 0) {
        if (threadHandle.joinable()) {
            // One playback at a time: a pass still running goes on alone.
            if (!playbackEnded) return 0;
            threadHandle.join();
        }
        playbackEnded = false;
        if (!pacedPlayback) {
            // Nobody watches and nothing waits between frames, so a thread
            // of its own would only cost its making: the pass runs here.
            PlaybackThread(this);
            return 0;
        }
        // Set here too, so that IsPlaying holds from the moment Draw returns.
        isPlaying = true;
        try {
            threadHandle = std::thread(PlaybackThread, this);
        } catch (const std::system_error& error) {
            isPlaying = false;
            playbackEnded = true;
            reporter.Report(
                Problem{sourcePath, std::string("the animation cannot be played: ") + error.what()});
        }
        return 0;
    }
    std::vector<std::uint8_t> dob;
    if (raster) {
        if (!memoryDc->RenderRows(raster->Rows(), 0, 0, nullptr, EncodesWhileDrawing() ? &dob : nullptr))
            return 0;
    } else if (!picture || !memoryDc->Render(*picture, 0, 0)) {
        return 0;
    }
    InvalidateWindow();
    if (isConverting) writer->BeginItem(sourcePath, reporter);
    CaptureScreen(StillCaptureName(outputDir, baseName), dob);
    return 1;
}

bool PictureCtrl::EncodesWhileDrawing() const {
    return isConverting && encodeWhileDrawing && options.IsPlain() && pictureWidth > 0 && pictureHeight > 0 &&
           pictureWidth <= kMaxDobSide && pictureHeight <= kMaxDobSide;
}

void PictureCtrl::CaptureScreen(const std::string& captureName, std::vector<std::uint8_t>& dob) {
    if (!EncodesWhileDrawing()) {
        // The general way, which copies the capture out first.
        CaptureRect(*memoryDc, Rect{0, 0, pictureWidth, pictureHeight}, captureName);
        return;
    }
    if (dob.empty()) memoryDc->EncodeDob(dob);
    WriteDobFile(captureName, dob);
}

bool PictureCtrl::DrawFrame(const FrameInfo& frame, std::vector<std::uint8_t>* dob) {
    if (animation) {
        // The decoder's screen is transparent wherever the background shows,
        // and the background is the colour the memory picture was prepared
        // with, so the screen over it is the memory picture in full.
        static_assert(kMenuColor == kButtonFaceColor);
        return memoryDc->RenderRows(animation->Frame(currentFrame), 0, 0, &backgroundColor, dob);
    }
    // Cut out of the file and decoded.
    if (frame.picture) return memoryDc->Render(*frame.picture, frame.frameOffset.left, frame.frameOffset.top);
    GifStream stream;
    std::string piece;
    stream.globalColorTableSize = globalColorTableSize;
    if (gifFile) {
        std::string why;
        if (!ReadFrameBlocks(frame, piece, why)) {
            // The animation is not written half from one file, half from
            // another, nor with a frame missing.
            if (isConverting) {
                reporter.Report(Problem{sourcePath, "frame " + std::to_string(currentFrame + 1) +
                                                        " cannot be read again: " + why});
                LeaveOutItem();
            }
            return false;
        }
        stream.gifData = reinterpret_cast<const std::uint8_t*>(piece.data());
        stream.gifSize = static_cast<std::uint32_t>(piece.size());
        stream.gifPos = static_cast<std::uint32_t>(gifHead.size());
    } else {
        stream.gifData = reinterpret_cast<const std::uint8_t*>(gifBytes.data());
        stream.gifSize = static_cast<std::uint32_t>(gifBytes.size());
        stream.gifPos = frame.dataAt;
    }
    std::uint32_t totalSize = 0, disposal = 0;
    std::int32_t delay = 0;
    FrameSize frameSize;
    FrameOffset frameOffset;
    auto frameMemory = stream.CutFrame(totalSize, delay, frameSize, frameOffset, disposal);
    if (!frameMemory) return false;
    const auto decoded = DecodeGifFrameRaster(std::move(*frameMemory));
    if (!decoded) return false;
    // A frame that covers the whole screen is encoded as it is drawn.
    const PixelRows rows = decoded->Rows();
    const bool whole = frame.frameOffset.left == 0 && frame.frameOffset.top == 0 &&
                       rows.width == pictureWidth && rows.height == pictureHeight;
    return memoryDc->RenderRows(rows, frame.frameOffset.left, frame.frameOffset.top, nullptr,
                                whole ? dob : nullptr);
}

bool PictureCtrl::ReadFrameBlocks(const FrameInfo& frame, std::string& piece, std::string& why) const {
    // What the walk found at loading holds only for the file as it was.
    if (frame.dataEnd <= frame.dataAt || gifFile->Changed()) {
        why = "the file has changed since it was read";
        return false;
    }
    const std::size_t length = frame.dataEnd - frame.dataAt;
    std::string blocks;
    try {
        if (gifFile->Read(frame.dataAt, length, blocks, why) != InputFault::None) return false;
        if (blocks.size() != length) {
            why = "the file has changed since it was read";
            return false;
        }
        piece.reserve(gifHead.size() + length);
        piece = gifHead;
        piece += blocks;
    } catch (const std::bad_alloc&) {
        why = "there is not enough memory to read it";
        return false;
    }
    return true;
}

void PictureCtrl::Stop() {
    isPlaying = false;
    stopRequested = true;
    exitEvent.Set();
    // Every wait of the playback ends at the event and every step checks
    // stopRequested, so the thread ends promptly; nothing it uses is freed
    // before it has.
    if (threadHandle.joinable()) threadHandle.join();
    exitEvent.Reset();
    stopRequested = false;
}

void PictureCtrl::WaitForPlayback() {
    if (threadHandle.joinable()) threadHandle.join();
}

bool PictureCtrl::IsPlaying() const { return isPlaying; }

int PictureCtrl::PlaybackThread(PictureCtrl* control) {
    control->isPlaying = true;
    control->PlayAnimation();
    control->isPlaying = false;
    control->playbackEnded = true;
    return 0;
}

void PictureCtrl::DisposeFrame(const FrameInfo& frame) {
    if (frame.disposal == kDisposeToBackground) {
        memoryDc->Fill(FrameRect(frame), backgroundColor);
    } else if (frame.disposal == kDisposeToPrevious && savedDc) {
        const Rect rect = FrameRect(frame);
        memoryDc->Paste(*savedDc, rect.left, rect.top);
        savedDc.reset();
    }
}

void PictureCtrl::PlayAnimation() {
    // A pass stopped during a frame's wait left that frame's disposal due.
    DisposeFrame(frames[currentFrame]);
    // A new pass is a new item; a resumed one goes on with its own.
    if (currentFrame == 0 && isConverting) writer->BeginItem(sourcePath, reporter);
    if (stopRequested) return;
    do {
        const FrameInfo& frame = frames[currentFrame];
        const Rect rect = FrameRect(frame);
        if (frame.disposal == kDisposeToPrevious) {
            try {
                savedDc = std::make_unique<Bitmap>(memoryDc->Copy(rect));
            } catch (const std::bad_alloc&) {
                savedDc.reset();  // drawn without it; its disposal does nothing
            }
        }
        std::vector<std::uint8_t> dob;
        if (DrawFrame(frame, EncodesWhileDrawing() ? &dob : nullptr)) {
            InvalidateWindow();
            // The whole screen, as for a still picture: a DOB image has no
            // offset, so a frame's own rectangle could not be placed.
            CaptureScreen(FrameCaptureName(outputDir, baseName, currentFrame), dob);
        }
        if (stopRequested) return;
        if (pacedPlayback) exitEvent.WaitFor(FrameWait(frame.delay));
        if (stopRequested) return;
        DisposeFrame(frame);
        if (++currentFrame == frames.size()) {
            currentFrame = 0;
            isConverting = false;
            memoryDc->Fill(Rect{0, 0, pictureWidth, pictureHeight}, backgroundColor);
            ShowClearedConversion();
            stopRequested = true;
        }
    } while (!stopRequested);
}

void PictureCtrl::CaptureRect(const MemoryPicture& source, const Rect& rect, const std::string& captureName) {
    if (rect.IsEmpty()) return;
    const Bitmap bitmap = source.Copy(rect);
    if (isConverting) WriteDobImage(captureName, bitmap);
}

}  // namespace panelcast
