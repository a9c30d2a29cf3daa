#pragma once
// The picture control: loads a picture, cuts a GIF into frames, draws it into
// its memory picture, plays an animation once through on a thread of its own
// and writes every drawn picture as a DOB image.
//
// This header is the contract the shell codes against. The members of the
// data model and the private operations are filled in with the loader and
// the playback.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/output/report.h"

namespace panelcast {

// What the control needs of the window that shows it. Without a window (the
// command-line tool, the tests) there is none and nothing is called.
class PictureWindow {
public:
    virtual ~PictureWindow() = default;
    // Resize to the picture; called on the thread that loads.
    virtual void ResizeTo(int width, int height) = 0;
    // Ask for a repaint; may be called from the playback thread, so the
    // window must hand it on to its own thread.
    virtual void Invalidate() = 0;
};

class PictureCtrl {
public:
    // currentDir holds the output folder "adv"; problems go to reporter.
    PictureCtrl(std::string currentDir, Reporter& reporter);
    ~PictureCtrl();
    PictureCtrl(const PictureCtrl&) = delete;
    PictureCtrl& operator=(const PictureCtrl&) = delete;

    void SetWindow(PictureWindow* window);

    int Load(const std::string& path);   // 1 on success, 0 on failure
    int Draw();                          // 1 when a still picture was drawn and captured
    void Stop();
    void Unload();
    // Blocks until a playing animation has played through on its own (or was
    // stopped); returns at once when nothing plays.
    void WaitForPlayback();
    bool IsPlaying() const;

    // Copies the memory picture (0x00RRGGBB, top row first) for painting.
    // Returns false when there is none yet.
    bool CopyMemoryPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const;

    int pictureWidth = 0;
    int pictureHeight = 0;
};

}  // namespace panelcast
