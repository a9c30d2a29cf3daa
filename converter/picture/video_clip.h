#pragma once
// A video clip as an animation, through FFmpeg's libraries: one frame every
// step of the clip's time (500 ms, the panel's shortest frame, unless
// --frame-step asks for more), each shown for the step, so the show lasts as
// long as the clip. The file is read through the open InputFile, never as a
// whole and never by name, by the demuxers of the formats named in
// kVideoDemuxers only; FFmpeg's log is silenced and its errors become the
// reason. Each frame taken is scaled once, straight from the decoder's
// picture to the fitted size (sws_scale), and turned as the clip's display
// matrix says; memory holds the decoder and one frame, whatever the clip's
// length.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "converter/output/input_file.h"
#include "converter/picture/animation_source.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// The formats read: MP4, MOV and 3GP, Matroska and WebM, AVI, MPEG program
// and transport streams (FFmpeg's demuxer names).
inline constexpr const char* kVideoDemuxers = "mov,matroska,avi,mpeg,mpegts";

// Whether the first bytes of a file (head) are those of a clip in one of
// those formats.
bool IsVideoHead(std::string_view head);

// Opens the clip in file (taken over) and describes it in scan: its frames
// at options.frameStep under the bounds of every animation (the displayed
// size over a DOB image unless options.fit, more than kMaxAnimationFrames
// frames), and a source that decodes them in order. False, with the reason
// ("the file holds no video stream"), before any frame is decoded.
bool OpenVideoClip(std::unique_ptr<InputFile> file, const PictureOptions& options, AnimationScan& scan,
                   std::string& reason);

// FFmpeg's libraries are large and most runs meet no clip: the reader is a
// module of its own (panelcast-video), opened when the first clip is met,
// and OpenVideoClip is reached through the one function it exports,
// kVideoClipReaderEntry, which returns this. On Windows the reader is Media
// Foundation's source reader (video_clip_mf.cpp), whose libraries are
// opened the same way, when the first clip is met.
struct VideoClipReader {
    bool (*open)(std::unique_ptr<InputFile> file, const PictureOptions& options, AnimationScan& scan,
                 std::string& reason);
};
inline constexpr const char* kVideoClipReaderEntry = "panelcast_video_clip_reader";

// The reader, the module opened on the first call: beside the program as it
// is installed, or the build tree's own for a program run there (on Windows,
// Media Foundation's libraries, started). Null, with the reason (the
// system's: "...: cannot open shared object file: No such file or
// directory"), when it cannot be opened; every call says the same.
const VideoClipReader* OpenVideoClipReader(std::string& reason);

}  // namespace panelcast
