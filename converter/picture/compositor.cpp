#include "converter/picture/compositor.h"

namespace panelcast {

namespace {

constexpr std::uint32_t kDisposeToBackground = 2;
constexpr std::uint32_t kDisposeToPrevious = 3;

}  // namespace

Rect Compositor::FrameRect(const FrameInfo& frame) {
    const int left = frame.frameOffset.left, top = frame.frameOffset.top;
    return Rect{left, top, left + frame.frameSize.width, top + frame.frameSize.height};
}

void Compositor::Prepare(int width, int height, bool plain) {
    // The plain conversion keeps the dialog's colours, which its gray turns
    // into level 0 anyway. Under the options, whose grays and dithering tell
    // them from white (a light gray background, a stipple of level 1 under
    // a logo), transparent pixels show the panel's white.
    memoryDc = std::make_unique<MemoryPicture>(width, height, plain ? kMenuColor : kWhiteColor);
    savedDc.reset();
    backgroundColor = plain ? kButtonFaceColor : kWhiteColor;
}

void Compositor::Release() {
    memoryDc.reset();
    savedDc.reset();
    backgroundColor = kWhiteColor;
}

void Compositor::SaveUnder(const FrameInfo& frame) {
    if (frame.disposal == kDisposeToPrevious) savedDc = std::make_unique<Bitmap>(memoryDc->Copy(FrameRect(frame)));
}

bool Compositor::Draw(const PixelRows& rows, const FrameInfo& frame, std::vector<std::uint8_t>* dob) {
    const bool whole = frame.frameOffset.left == 0 && frame.frameOffset.top == 0 &&
                       rows.width == memoryDc->Width() && rows.height == memoryDc->Height();
    return memoryDc->RenderRows(rows, frame.frameOffset.left, frame.frameOffset.top, nullptr,
                                whole ? dob : nullptr);
}

void Compositor::Dispose(const FrameInfo& frame) {
    if (frame.disposal == kDisposeToBackground) {
        memoryDc->Fill(FrameRect(frame), backgroundColor);
    } else if (frame.disposal == kDisposeToPrevious && savedDc) {
        const Rect rect = FrameRect(frame);
        memoryDc->Paste(*savedDc, rect.left, rect.top);
        savedDc.reset();
    }
}

void Compositor::Clear() { memoryDc->Fill(Rect{0, 0, memoryDc->Width(), memoryDc->Height()}, backgroundColor); }

}  // namespace panelcast
