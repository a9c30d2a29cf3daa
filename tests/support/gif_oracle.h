#pragma once
// The reference the picture tests and the fuzzer compare the conversion of
// an animated GIF with: GdkPixbuf decodes the whole file with one loader and
// composes it frame after frame with its own animation iterator. It keeps
// the compressed data of every frame for as long as it lives, which is why
// the conversion does not work this way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "converter/picture/picture_decoder.h"

namespace testing_support {

class GifAnimation {
public:
    // Null when the GIF does not decode whole or the decoder does not find
    // exactly frameCount frames in it. The data may go once this returns.
    static std::unique_ptr<GifAnimation> Decode(const std::uint8_t* data, std::size_t size,
                                                std::uint32_t frameCount);
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    // The logical screen as it stands once frame index (from 0) is drawn:
    // transparent where nothing has been drawn or a frame was disposed to
    // the background. Stepping forward is cheap; going back starts over.
    // Empty rows when the decoder cannot compose it.
    panelcast::PixelRows Frame(std::uint32_t index);

private:
    GifAnimation() = default;
    bool Restart();
    // Moves the iterator to frame index without composing anything.
    bool Step(std::uint32_t index);
    void* animation = nullptr;  // GdkPixbufAnimation
    void* iterator = nullptr;   // GdkPixbufAnimationIter
    std::int64_t elapsedMs = 0;
    std::uint32_t position = 0;
};

// The DOB images the conversion must write for the frames of an animated
// GIF, as the decoder composes them over the converter's background, for a
// GIF whose frames the converter decodes one by one as they play (its scan
// says readAsPlayed). Nothing when the GIF is not such a one or the decoder
// does not take it whole.
std::optional<std::vector<std::vector<std::uint8_t>>> OracleDobFrames(const std::uint8_t* data, std::size_t size);

}  // namespace testing_support
