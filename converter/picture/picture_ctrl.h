#pragma once
// The picture control: the window's picture player. It loads a picture,
// shows it in its memory picture and converts it; an animation plays once
// through on a thread of its own, each frame shown for its time. The work
// itself is done by the parts it holds (see PictureConverter): this class
// adds the thread, the pacing, stopping and waiting, and the preview.
//
// Threads: everything but the playback runs on the thread that owns the
// control (the dialog's). The playback thread draws into the memory
// picture, writes the frames' DOB images and index lines, and reports their
// problems: Reporter::Report and PictureWindow::Invalidate are then called
// on the playback thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/picture/manual_reset_event.h"
#include "converter/picture/picture_converter.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// What the control needs of the window that shows it. Without a window (the
// tests) there is none and nothing is called.
class PictureWindow {
public:
    virtual ~PictureWindow() = default;
    // Resize to the picture; called on the thread that loads.
    virtual void ResizeTo(int width, int height) = 0;
    // Ask for a repaint; may be called from the playback thread, so the
    // window must hand it on to its own thread.
    virtual void Invalidate() = 0;
};

// How long a playing frame with a GIF delay of delay hundredths stays on
// screen: the stored number is taken as hundredths of a millisecond, so a
// pass is quick; tiny delays (and none at all) wait 100 ms.
std::chrono::milliseconds PlaybackWait(std::int32_t delay);

class PictureCtrl {
public:
    // currentDir holds the output folder "adv"; problems go to reporter.
    // DOB images and index lines go through writer, which must outlive the
    // control; without one the control writes into currentDir/adv on its own.
    PictureCtrl(std::string currentDir, Reporter& reporter, PackageWriter* writer = nullptr);
    ~PictureCtrl();
    PictureCtrl(const PictureCtrl&) = delete;
    PictureCtrl& operator=(const PictureCtrl&) = delete;

    void SetWindow(PictureWindow* window);

    // What every picture loaded from now on is converted with; waits for
    // a playing animation first. The preview then shows the pictures as
    // they are written, unless the options are the plain ones.
    void SetOptions(const PictureOptions& options);
    const PictureOptions& Options() const { return converter.Output().Options(); }

    // 1 on success, 0 on failure. Ends a playing animation first; a load
    // that fails before the file is read leaves the picture loaded before.
    // A file that is no picture by its signature or its name fails silently
    // (it is text); one that is but cannot be read is reported. baseName is
    // the name the outputs take; empty: the one path gives (PictureNameOf).
    int Load(const std::string& path, std::string_view baseName = {});
    // After a failed Load: the file is a picture that could not be read. It
    // has been reported and is no text either, so it must not be paged.
    bool IsUnreadablePicture() const { return unreadablePicture; }
    // A still picture is drawn and written before Draw returns 1; an
    // animation starts playing on its own thread and Draw returns 0 (also
    // while a pass of it still plays, which then goes on alone).
    int Draw();
    // Ends the playback thread, waiting until it has really ended.
    void Stop();
    void Unload();
    // Blocks until a playing animation has played through on its own (or was
    // stopped); returns at once when nothing plays.
    void WaitForPlayback();
    bool IsPlaying() const;
    // With at-once, a converting pass writes every frame as fast as the
    // command-line tool does, without showing each for its time (the window
    // plays the package itself afterwards); the bytes written are the same.
    // Without it (the default), the pass shows each frame for its time as it
    // writes it. Set while nothing plays.
    void SetWritesAtOnce(bool atOnce) { writesAtOnce = atOnce; }

    // Copies the memory picture (0x00RRGGBB, top row first) for painting,
    // or with options other than the plain ones the picture written last as
    // the panel shows it. Returns false when there is none yet.
    bool CopyMemoryPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const;
    // The memory picture as drawn from the file, in its own colours,
    // whatever the options; false when there is none.
    bool CopyOriginalPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const;

    // Loading, on the owner's thread, while nothing plays (LoadFromMemory
    // stops a playing animation first, through Unload). memory holds the
    // whole file; it stays the caller's.
    int LoadFromMemory(const std::uint8_t* memory, std::uint32_t size);
    int PrepareMemoryPicture(int width, int height);
    // baseName = the name the outputs take (PictureNameOf).
    void ExtractBaseName(const std::string& path);
    // The number of frames when the loaded GIF has two or more, else 0.
    std::uint32_t AnimationFrameCount() const { return converter.AnimationFrameCount(); }

    // Copies rect of source and, while converting, writes it as the DOB
    // image of captureName. Nothing when rect is empty.
    void CaptureRect(const MemoryPicture& source, const Rect& rect, const std::string& captureName);
    // Writes bitmap as the DOB image of captureName (its file name, in the
    // writer's folder) and appends its index line; problems go to the
    // reporter. When a frame fails, the animation's frames so far are
    // taken out of the package again and its later frames are not written.
    void WriteDobImage(const std::string& captureName, const Bitmap& bitmap);

    // What the control holds, for reading; only the control changes it.
    int PictureWidth() const { return converter.Picture().width; }
    int PictureHeight() const { return converter.Picture().height; }
    std::uint32_t BackgroundColor() const { return converter.Screen().BackgroundColor(); }
    std::uint32_t CurrentFrame() const { return currentFrame; }
    bool IsGif() const { return converter.Picture().isGif; }
    bool StopRequested() const { return stopRequested; }
    bool IsReady() const { return isReady; }
    // Whether the area under a frame of disposal 3 is held, to be put back.
    bool HasSavedArea() const { return converter.Screen().HasSavedArea(); }
    bool IsConverting() const { return isConverting; }
    const std::string& BaseName() const { return converter.BaseName(); }
    std::uint32_t FrameShowTime() const { return converter.Picture().frameShowTime; }
    // Whether a playback thread is there to be joined.
    bool HasPlaybackThread() const { return threadHandle.joinable(); }
    const DecodedPicture* Picture() const { return converter.Picture().picture.get(); }
    const RasterPicture* Raster() const { return converter.Picture().raster.get(); }
    const std::vector<FrameInfo>& Frames() const { return converter.Picture().frames; }

private:
    // The end of Load and LoadFromMemory: the screen for a picture that was
    // read, and what the caller is told.
    int FinishLoading(PictureConverter::Loading loading);
    static int PlaybackThread(PictureCtrl* control);
    void PlayAnimation();
    void InvalidateWindow();
    // After a failure at the current frame: the item is out of the package
    // and an animation's later frames are not written.
    void LeftOut();
    // The pass is through (or its item left out): the screen is cleared and
    // the thread ends.
    void EndPass();
    // Ends the item the converting pass began, once the pass is through or
    // has ended part-way for good; on the playback thread.
    void EndPassItem();

    std::string currentDir;
    std::unique_ptr<OutputFolderWriter> ownWriter;  // when none is handed in
    PictureConverter converter;
    // Members shared with the playback thread are atomic; the others are
    // written only while no playback thread runs.
    std::atomic<std::uint32_t> currentFrame{0};
    std::atomic<bool> isPlaying{false};
    std::atomic<bool> stopRequested{false};
    bool isReady = false;
    std::atomic<bool> isConverting{true};
    bool unreadablePicture = false;          // see IsUnreadablePicture
    std::atomic<bool> playbackEnded{false};  // the playback thread has run to its end
    std::atomic<bool> writesAtOnce{false};   // see SetWritesAtOnce
    bool passItemOpen = false;               // used by the playback thread only (see EndPassItem)
    std::atomic<PictureWindow*> window{nullptr};
    // Joined, and so released exactly once, on the owner's thread: by Stop,
    // WaitForPlayback or the next Draw.
    std::thread threadHandle;
    ManualResetEvent exitEvent;
};

}  // namespace panelcast
