// Drawing and playback: a still picture is drawn and written at once, an
// animation plays once through on a thread of its own, every frame drawn
// over what the earlier frames and their disposals left and shown for its
// time.
#include <new>
#include <system_error>

#include "converter/picture/picture_ctrl.h"

namespace panelcast {

std::chrono::milliseconds PlaybackWait(std::int32_t delay) {
    if (delay < 5) return std::chrono::milliseconds(100);
    return std::chrono::milliseconds(delay / 100);
}

void PictureCtrl::InvalidateWindow() {
    if (PictureWindow* w = window.load()) w->Invalidate();
}

int PictureCtrl::Draw() {
    if (!isReady) return 0;
    if (AnimationFrameCount() != 0) {
        if (threadHandle.joinable()) {
            // One playback at a time: a pass still running goes on alone.
            if (!playbackEnded) return 0;
            threadHandle.join();
        }
        playbackEnded = false;
        // Set here too, so that IsPlaying holds from the moment Draw returns.
        isPlaying = true;
        try {
            threadHandle = std::thread(PlaybackThread, this);
        } catch (const std::system_error& error) {
            isPlaying = false;
            playbackEnded = true;
            converter.Output().Reporter().Report(Problem{converter.Output().Source(),
                                    std::string("the animation cannot be played: ") + error.what()});
        }
        return 0;
    }
    std::vector<std::uint8_t> dob;
    if (!converter.DrawStill(dob, isConverting)) return 0;
    InvalidateWindow();
    if (isConverting && !converter.WriteStill(dob)) LeftOut();
    return 1;
}

void PictureCtrl::Stop() {
    isPlaying = false;
    stopRequested = true;
    exitEvent.Set();
    // Every wait of the playback ends at the event and every step checks
    // stopRequested, so the thread ends promptly; nothing it uses is freed
    // before it has.
    if (threadHandle.joinable()) threadHandle.join();
    exitEvent.Reset();
    stopRequested = false;
}

void PictureCtrl::WaitForPlayback() {
    if (threadHandle.joinable()) threadHandle.join();
}

bool PictureCtrl::IsPlaying() const { return isPlaying; }

void PictureCtrl::EndPassItem() {
    if (!passItemOpen) return;
    passItemOpen = false;
    // The pass has written its last frame, or its item was taken out: the
    // item ends here, as an item of the batch does after its conversion,
    // so that the package is whole (its journal gone) until the next one.
    std::string error;
    if (!converter.Output().Writer().EndItem(&error))
        converter.Output().Reporter().Report(
            Problem{converter.Output().Source(), error + "; the animation is left out"});
}

int PictureCtrl::PlaybackThread(PictureCtrl* control) {
    control->isPlaying = true;
    // Out of memory ends the pass here, where the thread starts: the item
    // is taken out of the package whole.
    try {
        control->PlayAnimation();
    } catch (const std::bad_alloc&) {
        if (control->isConverting) {
            control->converter.Output().Reporter().Report(
                Problem{control->converter.Output().Source(), "there is not enough memory to play the animation"});
            control->converter.LeaveOut(control->currentFrame);
            control->isConverting = false;
        }
        control->EndPassItem();
    }
    control->isPlaying = false;
    control->playbackEnded = true;
    return 0;
}

void PictureCtrl::PlayAnimation() {
    const std::vector<FrameInfo>& frames = Frames();
    Compositor& screen = converter.Screen();
    // A pass stopped during a frame's wait left that frame's disposal due.
    screen.Dispose(frames[currentFrame]);
    // A new pass is a new item; a resumed one goes on with its own.
    if (currentFrame == 0 && isConverting) {
        converter.BeginAnimation();
        passItemOpen = true;
    }
    if (stopRequested) return;
    do {
        const FrameInfo& frame = frames[currentFrame];
        std::vector<std::uint8_t> dob;
        const auto drawing = converter.DrawFrame(currentFrame, dob, isConverting);
        const bool writing = isConverting;
        if (drawing == PictureConverter::Drawing::Drawn) {
            InvalidateWindow();
            // The whole screen, as for a still picture: a DOB image has no
            // offset, so a frame's own rectangle could not be placed.
            if (isConverting && !converter.WriteFrame(currentFrame, dob)) LeftOut();
        } else if (drawing == PictureConverter::Drawing::Unreadable) {
            LeftOut();
        }
        if (stopRequested) return;
        if (writing && !isConverting) {
            // Taken out: nothing of it is in the package, so nothing of it
            // is held back either; the pass ends here.
            EndPass();
            return;
        }
        // Written at once, a frame is not shown for its time: the window
        // plays the package afterwards.
        if (!(writing && writesAtOnce)) exitEvent.WaitFor(PlaybackWait(frame.delay));
        if (stopRequested) return;
        screen.Dispose(frame);
        if (++currentFrame == frames.size()) EndPass();
    } while (!stopRequested);
}

void PictureCtrl::EndPass() {
    currentFrame = 0;
    isConverting = false;
    EndPassItem();
    converter.Screen().Clear();
    converter.Output().ShowCleared(converter.Screen().BackgroundColor());
    stopRequested = true;
}

}  // namespace panelcast
