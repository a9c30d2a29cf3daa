#pragma once
// The encoder the show's GIF is written with, frame by frame, so a long show
// never sits in memory whole: giflib on Linux (show_gif_giflib.cpp), the
// Windows Imaging Component on Windows (show_files_wic.cpp). The file goes
// under a hidden name beside the one the user gave (NewUserFile) and takes
// that name only when Finish succeeds; else the file there stays as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "converter/show/gray_picture.h"

namespace panelcast {

// A GIF delay is a 16-bit count of hundredths; a longer display time is
// shown as the same frame again.
inline constexpr std::uint32_t kLongestGifDelay = 65535;

class ShowGifEncoder {
public:
    explicit ShowGifEncoder(const std::string& path);
    ~ShowGifEncoder();
    ShowGifEncoder(const ShowGifEncoder&) = delete;
    ShowGifEncoder& operator=(const ShowGifEncoder&) = delete;

    // A logical screen of width x height whose palette is the 16 levels
    // (colour index = level), looping for ever.
    bool Start(int width, int height);
    // One frame as large as the screen, shown for delay hundredths (at most
    // kLongestGifDelay), not disposed.
    bool AddFrame(const GrayPicture& canvas, std::uint32_t delay);
    bool Finish();
    // Why the last call failed.
    const std::string& Failure() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace panelcast
