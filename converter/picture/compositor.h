#pragma once
// Composes an animation's screen: the memory picture every frame is drawn
// into over what the earlier frames left, the area saved under a frame that
// is disposed to the previous picture, and the disposal itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "converter/picture/gif_walker.h"
#include "converter/picture/memory_picture.h"

namespace panelcast {

class Compositor {
public:
    // A memory picture of width x height in the menu colour, the background
    // the button face; under picture options other than the plain ones (not
    // plain) both white. Throws std::bad_alloc when it does not fit.
    void Prepare(int width, int height, bool plain = true);
    // No memory picture, no saved area, a white background.
    void Release();

    MemoryPicture* Screen() const { return memoryDc.get(); }
    std::uint32_t BackgroundColor() const { return backgroundColor; }  // 0x00BBGGRR
    // Whether the area under a frame of disposal 3 is held, to be put back.
    bool HasSavedArea() const { return savedDc != nullptr; }

    // Before frame is drawn: holds the area under it when its disposal
    // puts that back.
    void SaveUnder(const FrameInfo& frame);
    // Draws the decoded frame at its place. With dob, a frame that covers
    // the whole screen is encoded as it is drawn; otherwise dob stays empty.
    bool Draw(const PixelRows& rows, const FrameInfo& frame, std::vector<std::uint8_t>* dob);
    // After frame has shown: its disposal.
    void Dispose(const FrameInfo& frame);
    // The whole screen in the background colour.
    void Clear();

    static Rect FrameRect(const FrameInfo& frame);

private:
    std::unique_ptr<MemoryPicture> memoryDc;  // the memory picture
    std::unique_ptr<Bitmap> savedDc;          // the area under a frame of disposal 3
    std::uint32_t backgroundColor = kWhiteColor;
};

}  // namespace panelcast
