/*
 * Turns an animated WebP, an animated PNG or a video clip into a LoadedPicture. Both loading
 * functions clear their result, let a reader fill an AnimationScan and then move its frames and
 * source over, or store a still picture when there is a single frame. WebP and video are compiled
 * in only where their macros are defined.
 */
#include "converter/picture/animation_load.h"

#include <cstring>

#include "converter/picture/apng_reader.h"
#include "converter/picture/gif_scan.h"
#include "converter/picture/picture_stream.h"
#ifdef PANELCAST_WEBP_ANIMATION
#include "converter/picture/webp_animation.h"
#endif
#ifdef PANELCAST_VIDEO
#include "converter/picture/video_clip.h"
#endif

namespace panelcast {

bool IsOtherAnimation(const PictureFormat& format, const std::uint8_t* data, std::uint32_t size) {
#ifdef PANELCAST_WEBP_ANIMATION
    if (std::strcmp(format.loader, "webp") == 0 && IsAnimatedWebP(data, size)) return true;
#endif
    return std::strcmp(format.loader, "png") == 0 && IsAnimatedPng(data, size);
}

bool LoadVideoClip(std::unique_ptr<InputFile> file, const PictureOptions& options, LoadedPicture& loaded,
                   std::string& reason) {
    loaded = LoadedPicture{};
#ifdef PANELCAST_VIDEO
    const VideoClipReader* reader = OpenVideoClipReader(reason);
    if (reader == nullptr) return false;
    AnimationScan scan;
    const bool read = reader->open(std::move(file), options, scan, reason);
    // Copied before the result is checked, so the caller gets the size the reader reported even
    // when it refused the clip.
    loaded.width = scan.width;
    loaded.height = scan.height;
    if (!read) return false;
    if (scan.frames.size() == 1) {
        // A clip shorter than the step is its first frame, a still picture.
        PixelRows rows;
        // StillOf copies the pixels, so the picture does not depend on the source, which is
        // destroyed with scan on return.
        if (!scan.source->Decode(scan.frames.front(), rows, reason)) return false;
        loaded.picture = StillOf(rows);
        return true;
    }
    loaded.framesFound = static_cast<std::uint32_t>(scan.frames.size());
    loaded.frameShowTime = FrameShowTimeOf(scan.frames.back().delay);
    loaded.frames = std::move(scan.frames);
    loaded.source = std::move(scan.source);
    return true;
#else
    (void)file, (void)options;
    reason = "video clips are not read on this system";
    return false;
#endif
}

bool LoadOtherAnimation(const PictureFormat& format, const std::uint8_t* data, std::uint32_t size,
                        const PictureOptions& options, LoadedPicture& loaded, std::string& reason) {
    loaded = LoadedPicture{};
    AnimationScan scan;
    std::unique_ptr<DecodedPicture> still;
    bool read = false;
#ifdef PANELCAST_WEBP_ANIMATION
    // The loader's name picks the reader; if none matches, read stays false and reason is left as
    // it came in.
    if (std::strcmp(format.loader, "webp") == 0) read = ReadWebPAnimation(data, size, options.fit, scan, still, reason);
#endif
    if (std::strcmp(format.loader, "png") == 0) read = ReadPngAnimation(data, size, options.fit, scan, still, reason);
    loaded.width = scan.width;
    loaded.height = scan.height;
    if (!read) return false;
    // For a single frame scan.frames is empty, so this must be settled before frames.back() below.
    if (still) {
        loaded.picture = std::move(still);
        return true;
    }
    loaded.framesFound = static_cast<std::uint32_t>(scan.frames.size());
    loaded.frameShowTime = FrameShowTimeOf(scan.frames.back().delay);
    loaded.frames = std::move(scan.frames);
    loaded.source = std::move(scan.source);
    return true;
}

}  // namespace panelcast
