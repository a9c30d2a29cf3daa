#pragma once
// Loading an animation that is no GIF (animation_source.h) into the same
// LoadedPicture a GIF gives: its frames and their source, or, for one of a
// single frame, a still picture.
#include <cstdint>
#include <string>

#include "converter/picture/picture_load.h"

namespace panelcast {

// Whether data, a picture in format, is an animation of another kind than
// GIF that this build reads as one.
bool IsOtherAnimation(const PictureFormat& format, const std::uint8_t* data, std::uint32_t size);

// Loads such an animation, as LoadPicture does a GIF. False, with the reason.
bool LoadOtherAnimation(const PictureFormat& format, const std::uint8_t* data, std::uint32_t size,
                        const PictureOptions& options, LoadedPicture& loaded, std::string& reason);

// Loads the video clip in file (taken over) as an animation
// (video_clip.h). False, with the reason; always false where clips are not
// read.
bool LoadVideoClip(std::unique_ptr<InputFile> file, const PictureOptions& options, LoadedPicture& loaded,
                   std::string& reason);

}  // namespace panelcast
