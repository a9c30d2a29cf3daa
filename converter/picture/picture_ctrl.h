#pragma once
// The picture control: loads a picture, cuts a GIF into frames, draws it into
// its memory picture, plays an animation once through on a thread of its own
// and writes every drawn picture as a DOB image.
//
// Threads: everything but the playback runs on the thread that owns the
// control (the dialog's, or the command-line tool's only thread). The
// playback thread draws into the memory picture, writes the frames' DOB
// images and index lines, and reports their problems: Reporter::Report and
// PictureWindow::Invalidate are then called on the playback thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "converter/output/input_file.h"
#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/picture/gif_walker.h"
#include "converter/picture/manual_reset_event.h"
#include "converter/picture/memory_picture.h"
#include "converter/picture/picture_decoder.h"
#include "converter/picture/picture_options.h"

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

// One frame of an animated GIF. Its pixels are decoded when it is played,
// so an animation's memory does not grow with its frames.
struct FrameInfo {
    std::unique_ptr<DecodedPicture> picture;  // null in the frame list: decoded when played
    std::uint32_t dataAt = 0;                 // where the frame's blocks start in the file
    std::uint32_t dataEnd = 0;                // and where they end
    FrameSize frameSize;
    FrameOffset frameOffset;
    std::int32_t delay = kNoDelay;  // hundredths of a second as stored, or kNoDelay
    std::uint32_t disposal = 0;     // GIF disposal method, 0 to 7
};

class PictureCtrl : public GifStream {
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
    const PictureOptions& Options() const { return options; }

    // 1 on success, 0 on failure. Ends a playing animation first; a load
    // that fails before the file is read leaves the picture loaded before.
    // A file that is no picture by its signature or its name fails silently
    // (it is text); one that is but cannot be read is reported.
    int Load(const std::string& path);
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

    // Copies the memory picture (0x00RRGGBB, top row first) for painting,
    // or with options other than the plain ones the picture written last as
    // the panel shows it. Returns false when there is none yet.
    bool CopyMemoryPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const;

    // Loading, on the owner's thread. These three change what the playback
    // thread reads: LoadFromMemory stops it first (through Unload); the other
    // two are for use while nothing plays.
    // memory holds the whole file; it stays the caller's.
    int LoadFromMemory(const std::uint8_t* memory, std::uint32_t size);
    int PrepareMemoryPicture(int width, int height);
    // baseName = the name the outputs take (PictureNameOf).
    void ExtractBaseName(const std::string& path);
    // The number of frames when the loaded GIF has two or more, else 0.
    std::uint32_t AnimationFrameCount() const;

    // Copies rect of source and, while converting, writes it as a DOB image
    // named after captureName. Nothing when rect is empty.
    void CaptureRect(const MemoryPicture& source, const Rect& rect, const std::string& captureName);
    // Writes bitmap as the DOB image of captureName (its file name, in the
    // writer's folder) and appends its index line; problems go to the
    // reporter. When a frame fails, the animation's frames so far are
    // taken out of the package again and its later frames are not written.
    void WriteDobImage(const std::string& captureName, const Bitmap& bitmap);

    // With the plain options a picture is encoded in the same pass that
    // draws it into the memory picture. Under other options, or with this
    // off, every capture is copied out and goes through CaptureRect and
    // WriteDobImage, where the options come in: with the plain options the
    // same bytes, a slower way (for the tests, which compare the two).
    bool encodeWhileDrawing = true;
    // How the frames of an animation the decoder reads as the walker does
    // are decoded. All three give the same bytes; the tests and the fuzzer
    // compare them.
    enum class FrameRoute {
        // Each frame is cut out of the file and decoded when it is played,
        // and nothing of it is kept for the next: memory stays that of the
        // file, the screen and one frame, however many frames there are.
        Streamed,
        // The decoder composes the animation frame after frame itself. It
        // keeps every frame's compressed data for as long as it lives.
        DecoderComposed,
        // Every frame is decoded once at load, to leave out those that do
        // not decode, and again when it is played: the way of a GIF the
        // decoder does not read as walked.
        CheckedAtLoad,
    };
    FrameRoute frameRoute = FrameRoute::Streamed;

    // How long frame waits with a GIF delay of delay hundredths.
    static std::chrono::milliseconds FrameWait(std::int32_t delay);

    // Whether an animation waits each frame's time as it plays. Where nobody
    // watches (the command-line tool, the fuzzer) the waits only cost time:
    // the frames and the index come out the same without them.
    std::atomic<bool> pacedPlayback{true};

    // What the control holds, for reading; only the control changes it.
    int PictureWidth() const { return pictureWidth; }
    int PictureHeight() const { return pictureHeight; }
    std::uint32_t BackgroundColor() const { return backgroundColor; }
    std::uint32_t CurrentFrame() const { return currentFrame; }
    bool IsGif() const { return isGif; }
    bool StopRequested() const { return stopRequested; }
    bool IsReady() const { return isReady; }
    // Whether the area under a frame of disposal 3 is held, to be put back.
    bool HasSavedArea() const { return savedDc != nullptr; }
    bool IsConverting() const { return isConverting; }
    const std::string& BaseName() const { return baseName; }
    std::uint32_t FrameShowTime() const { return frameShowTime; }
    // Whether a playback thread is there to be joined.
    bool HasPlaybackThread() const { return threadHandle.joinable(); }
    const DecodedPicture* Picture() const { return picture.get(); }
    const RasterPicture* Raster() const { return raster.get(); }
    const std::vector<FrameInfo>& Frames() const { return frames; }

private:
    // The data model. gifData, gifSize, gifPos and globalColorTableSize come
    // from the GIF stream view. Only the control writes these: members shared
    // with the playback thread are atomic; the others are written only while
    // no playback thread runs.
    int pictureWidth = 0;
    int pictureHeight = 0;
    std::uint32_t backgroundColor = kWhiteColor;  // 0x00BBGGRR
    std::atomic<std::uint32_t> currentFrame{0};
    bool isGif = false;
    std::atomic<bool> isPlaying{false};
    std::atomic<bool> stopRequested{false};
    bool isReady = false;
    std::unique_ptr<MemoryPicture> memoryDc;  // the memory picture
    std::unique_ptr<Bitmap> savedDc;          // the area under a frame of disposal 3
    std::atomic<bool> isConverting{true};
    std::string baseName;
    std::uint32_t frameShowTime = 0;  // ms, for every frame but the last
    std::string currentDir;
    std::string outputDir;
    // Joined, and so released exactly once, on the owner's thread: by Stop,
    // WaitForPlayback or the next Draw.
    std::thread threadHandle;
    ManualResetEvent exitEvent;
    std::unique_ptr<DecodedPicture> picture;  // a one-frame GIF on its screen
    std::unique_ptr<RasterPicture> raster;    // any other still picture
    std::vector<FrameInfo> frames;

    // As the public LoadFromMemory. With file (the open file memory was
    // read from), an animation takes the file over and reads each frame
    // from it as it plays, instead of keeping a copy of the bytes.
    int LoadFromMemory(const std::uint8_t* memory, std::uint32_t size, std::unique_ptr<InputFile>* file);
    // Decodes the file into picture or frames; false with the reason when
    // it is a picture that cannot be read.
    bool LoadRaster(const std::uint8_t* memory, std::uint32_t size, std::unique_ptr<InputFile>* file,
                    std::string& reason);
    // Keeps what frames are cut out of as they are played: the header and
    // the open file when there is one, else a copy of the bytes. False when
    // memory runs out.
    bool KeepGifSource(const std::uint8_t* memory, std::uint32_t size, std::unique_ptr<InputFile>* file);
    // The GIF's header and the blocks of frame read again from gifFile, into
    // piece; false, with why, when the file has changed since it was loaded
    // or the blocks cannot be read.
    bool ReadFrameBlocks(const FrameInfo& frame, std::string& piece, std::string& why) const;
    // A single frame as a picture of the logical screen, transparent around it.
    std::unique_ptr<DecodedPicture> PlaceOnScreen(const FrameInfo& frame) const;
    static int PlaybackThread(PictureCtrl* control);
    void PlayAnimation();
    void DisposeFrame(const FrameInfo& frame);
    void InvalidateWindow();
    // Takes the item being written out of the package after a failure.
    void LeaveOutItem();
    // What the memory picture is prepared with, and so what transparent
    // pixels show: white under the picture options.
    std::uint32_t PaperColor() const;
    // False, and reported, when a memory picture of this size is not made.
    bool FitsInMemoryPicture(int width, int height);
    static Rect FrameRect(const FrameInfo& frame);
    // The DOB image and index line of the whole memory picture, encoded
    // already when dob is not empty.
    void CaptureScreen(const std::string& captureName, std::vector<std::uint8_t>& dob);
    // Whether the capture of the whole memory picture can be encoded while
    // it is drawn (converting, the plain options, sides a DOB image holds).
    bool EncodesWhileDrawing() const;
    // Writes the encoded DOB image of captureName and its index line.
    void WriteDobFile(const std::string& captureName, const std::vector<std::uint8_t>& dob);
    // Draws frame f of the animation into the memory picture; false when it
    // cannot be drawn. With dob, encodes the whole screen as it draws when
    // the frame covers it, else leaves dob empty.
    bool DrawFrame(const FrameInfo& frame, std::vector<std::uint8_t>* dob);
    // The DOB bytes of bitmap (fitted already) under options, and the
    // preview of them; false, and reported, when memory runs out.
    bool EncodeWithOptions(const Bitmap& bitmap, const std::string& dobPath,
                           std::vector<std::uint8_t>& bytes);
    // After an animation's pass: the preview shows the cleared picture.
    void ShowClearedConversion();
    // A new picture: no frame before it, nothing converted to show yet.
    void ForgetConversion();

    Reporter& reporter;
    std::unique_ptr<OutputFolderWriter> ownWriter;  // when none is handed in
    PackageWriter* writer;
    std::atomic<PictureWindow*> window{nullptr};
    std::string sourcePath;                  // the file loaded last, for reports
    const PictureFormat* format = nullptr;   // what the data loaded last is read as
    bool unreadablePicture = false;          // see IsUnreadablePicture
    std::atomic<bool> playbackEnded{false};  // the playback thread has run to its end
    // An animation the decoder composes itself, frame after frame
    // (FrameRoute::DecoderComposed); without it, frames are cut out and
    // decoded one by one as they are played: read again from gifFile, the
    // file loaded, after gifHead, its header and global colour table; or,
    // when the GIF was handed in as bytes, out of gifBytes, a copy of them.
    std::unique_ptr<GifAnimation> animation;
    std::unique_ptr<InputFile> gifFile;
    std::string gifHead;
    std::string gifBytes;
    PictureOptions options;               // set by SetOptions only
    ToneMapper toneMapper;                // used by the writer, one call at a time
    mutable std::mutex convertedLock;     // guards convertedView
    std::optional<Bitmap> convertedView;  // the picture written last, as the panel shows it
};

}  // namespace panelcast
