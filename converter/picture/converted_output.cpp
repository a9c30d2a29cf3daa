// Conversion beyond the plain one: the tone settings on the captured (and
// fitted) pixels, and the preview of what was written.
#include <new>

#include "converter/picture/picture_ctrl.h"

namespace panelcast {

namespace {

Bitmap ShownBitmapOf(const std::vector<std::uint8_t>& levels, int width, int height) {
    Bitmap shown;
    shown.width = width;
    shown.height = height;
    shown.pixels.resize(levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k) shown.pixels[k] = ShownPixelOfLevel(levels[k]);
    return shown;
}

}  // namespace

void PictureCtrl::SetOptions(const PictureOptions& newOptions) {
    // The writer reads them on the playback thread.
    WaitForPlayback();
    options = newOptions;
    toneMapper = ToneMapper(options.tone);
    ForgetConversion();
}

bool PictureCtrl::EncodeWithOptions(const Bitmap& bitmap, const std::string& dobPath,
                                    std::vector<std::uint8_t>& bytes) {
    // Diffusion carries its still pixels over from the frame before, and
    // only from that one.
    if (AnimationFrameCount() == 0 || currentFrame == 0) toneMapper.Reset();
    try {
        const std::vector<std::uint8_t> levels =
            toneMapper.Levels(bitmap.pixels.data(), bitmap.width, bitmap.height);
        bytes = EncodeDobLevels(levels, bitmap.width, bitmap.height);
        Bitmap shown = ShownBitmapOf(levels, bitmap.width, bitmap.height);
        std::lock_guard hold(convertedLock);
        convertedView = std::move(shown);
    } catch (const std::bad_alloc&) {
        reporter.Report(Problem{dobPath, "there is not enough memory to encode the DOB image"});
        return false;
    }
    return true;
}

void PictureCtrl::ShowClearedConversion() {
    if (options.IsPlain()) return;
    std::lock_guard hold(convertedLock);
    if (!convertedView) return;
    try {
        // The cleared screen as it would be written, with a mapper of its
        // own: the animation's is done.
        const std::vector<std::uint32_t> cleared(convertedView->pixels.size(), PixelOfColor(backgroundColor));
        ToneMapper mapper(options.tone);
        convertedView =
            ShownBitmapOf(mapper.Levels(cleared.data(), convertedView->width, convertedView->height),
                          convertedView->width, convertedView->height);
    } catch (const std::bad_alloc&) {
        convertedView.reset();
    }
}

void PictureCtrl::ForgetConversion() {
    toneMapper.Reset();
    std::lock_guard hold(convertedLock);
    convertedView.reset();
}

}  // namespace panelcast
