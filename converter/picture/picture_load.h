#pragma once
// Loading a picture from its bytes: a still picture decoded, a GIF scanned
// and, when it is an animation, its frames left to be read as they play.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/output/input_file.h"
#include "converter/picture/frame_source.h"
#include "converter/picture/gif_frame_decoder.h"
#include "converter/picture/gif_walker.h"
#include "converter/picture/picture_decoder.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

struct LoadedPicture {
    bool isGif = false;
    // Of the picture; for a GIF, of its logical screen, or, for a still one
    // whose screen has more than kMaxPicturePixels, of the fitted screen.
    int width = 0;
    int height = 0;
    // Exactly one of these three is set.
    std::unique_ptr<RasterPicture> raster;    // a still picture that is no GIF
    std::unique_ptr<DecodedPicture> picture;  // a one-frame GIF on its screen
    std::vector<FrameInfo> frames;            // an animation: two or more frames
    std::unique_ptr<FrameSource> source;      // where the frames are read from as they play
    std::uint32_t frameShowTime = 0;          // ms, for every frame but the last
    std::uint32_t framesFound = 0;            // frames of the animation found in the file
};

// Loads the picture in data (the whole file, size bytes, a picture in
// format). With file, the open file data was read from, an animation takes
// the file over and reads its frames from it again; else it keeps a copy of
// data. A photo that records how the camera was held is turned upright.
// Under options.fit a GIF's screen and frames may be larger than a DOB image
// holds and a scalable picture is drawn at its fitted size. False, with the
// reason, when it cannot be read.
bool LoadPicture(const PictureFormat& format, const std::uint8_t* data, std::uint32_t size,
                 std::unique_ptr<InputFile>* file, const PictureOptions& options, LoadedPicture& loaded,
                 std::string& reason);

// Decodes frame of an animation as it plays into pixels. False when it
// cannot be read (reason says so, for the report) or does not decode (reason
// empty).
bool DecodeFrame(const LoadedPicture& loaded, const FrameInfo& frame, FramePixels& pixels,
                 std::string& reason);

}  // namespace panelcast
