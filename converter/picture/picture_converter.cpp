/*
 * Loads a picture, animation or video and takes it through drawing to written DOBs. LoadFile sorts
 * the file by kind and hands it to LoadClip or LoadBytes, which fill loaded; PrepareScreen then
 * readies the surface the compositor draws on. A still goes through DrawStill and WriteStill, an
 * animation through BeginAnimation, then DrawFrame and WriteFrame for one index after another, as
 * writing takes what the screen holds at that moment. A dob packed while drawing is carried from
 * the draw call to the write call. When a write fails, LeaveOut drops the whole item.
 */
#include "converter/picture/picture_converter.h"

#include <string_view>

#include "converter/output/dob.h"
#include "converter/output/input_file.h"
#include "converter/picture/animation_load.h"
#include "converter/picture/gif_scan.h"
#include "converter/picture/picture_file.h"
#include "converter/picture/tiff_reader.h"
#ifdef PANELCAST_VIDEO
#include "converter/picture/video_clip.h"
#endif

namespace panelcast {

// Members are set in the order the class declares them, so output must stay declared after
// currentDir, or the copy would be taken from a string already moved from.
PictureConverter::PictureConverter(std::string currentDir, PackageWriter& writer, Reporter& reporter)
    : currentDir(currentDir), reporter(reporter), output(std::move(currentDir), writer, reporter) {}

PictureConverter::Loading PictureConverter::LoadFile(const std::string& path, bool* read,
                                                     std::unique_ptr<InputFile>* opened) {
    PictureFile file;
    const PictureFileRead kind = ReadPictureFile(path, file, opened);
    if (read) *read = file.read;
    // A file that could not be read leaves the earlier picture and its source as they were; past
    // this point the old picture is gone, whatever kind the new file turns out to be.
    if (!file.read) return Loading::NotAPicture;
    output.SetSource(path);
    Unload();
    switch (kind) {
        case PictureFileRead::NotAPicture: return Loading::NotAPicture;
        case PictureFileRead::Refused:
            reporter.Report(Problem{output.Source(), "not a picture that can be read: " + file.reason});
            return Loading::Refused;
        case PictureFileRead::Video: return LoadClip(std::move(file.file));
        case PictureFileRead::Picture: break;
    }
    // The file pointer, not null here, also tells LoadBytes that output.Source() names these
    // bytes, so that the name may decide the format.
    return LoadBytes(file.bytes.get(), file.size, &file.file);
}

PictureConverter::Loading PictureConverter::LoadClip(std::unique_ptr<InputFile> file) {
    std::string reason;
#ifdef PANELCAST_VIDEO
    if (OpenVideoClipReader(reason) == nullptr) {
        loaded = LoadedPicture{};
        reporter.Report(Problem{output.Source(), "is a video, and this build cannot read videos: " + reason});
        return Loading::Refused;
    }
#endif
    if (!LoadVideoClip(std::move(file), output.Options(), loaded, reason)) {
        // The cause is known only from the wording: a reason ending in the limit text is one that
        // fitting cures, so that text has to stay last.
        const Remedy remedy = reason.ends_with(DobLimitText()) ? Remedy::Fit : Remedy::None;
        reporter.Report(Problem{output.Source(), "is a video that cannot be read: " + reason, ProblemKind::Failure,
                                remedy});
        return Loading::Refused;
    }
    return Loading::Loaded;
}

PictureConverter::Loading PictureConverter::LoadBytes(const std::uint8_t* data, std::uint32_t size,
                                                      std::unique_ptr<InputFile>* file) {
    Unload();
    if (data == nullptr || size == 0) return Loading::NotAPicture;
    // A file is a picture by its signature or, in a format without one, by
    // its name (known only when it was loaded from a file); anything else is
    // left to the text pager without a word.
    const PictureFormat* format =
        PictureFormatOf(file ? std::string_view(output.Source()) : std::string_view(), data, size);
    if (format == nullptr) return Loading::NotAPicture;
    std::string reason;
    if (!LoadPicture(*format, data, size, file, output.Options(), loaded, reason)) {
        // Refused for its size alone, it goes in once it is fitted.
        if (reason.ends_with(", and " + DobLimitText())) {
            // It reads, and is only too large: "is 3840 x 2400 pixels,
            // larger than the panel's 255 x 255".
            std::string size = reason.substr(0, reason.size() - DobLimitText().size() - 6);
            // The 6 taken off above is the length of ", and ", the 12 here that of "the picture ";
            // if either wording changes, the number must follow. Inside this block size is the
            // text and hides the byte count.
            if (size.starts_with("the picture ")) size.erase(0, 12);
            const std::string side = std::to_string(kMaxDobSide);
            reporter.Report(Problem{output.Source(), size + ", larger than the panel's " + side + " x " + side,
                                    ProblemKind::Failure, Remedy::Fit});
        } else {
            reporter.Report(Problem{output.Source(), "not a picture that can be read: " + reason});
        }
        return Loading::Refused;
    }
    if (IsFormat(format, "TIFF")) {
        if (const std::uint32_t pages = TiffPageCount(data, size); pages > 1)
            reporter.Report(Problem{output.Source(),
                                    "only its first page of " + std::to_string(pages) + " is converted",
                                    ProblemKind::Warning});
    }
    // Frames that failed to decode do not stop the load: with 10 found and 8 kept, 2 are reported
    // and the animation goes on with 8.
    const std::size_t kept = loaded.frames.size();
    if (loaded.source && kept < loaded.framesFound) {
        reporter.Report(Problem{output.Source(), std::to_string(loaded.framesFound - kept) + " of its " +
                                                     std::to_string(loaded.framesFound) +
                                                     " frames could not be decoded and are left out"});
    }
    return Loading::Loaded;
}

bool PictureConverter::PrepareScreen(int width, int height) {
    if (width < 0 || height < 0) return false;
    // Multiplied in 64 bits, as 65536 x 65536 does not fit an int. A refused size leaves the
    // compositor untouched; a zero size is passed on to it.
    if (std::int64_t{width} * height > kMaxPicturePixels) {
        reporter.Report(Problem{output.Source(), "the picture is " + std::to_string(width) + " x " +
                                                     std::to_string(height) +
                                                     " pixels, too large to be drawn"});
        return false;
    }
    compositor.Prepare(width, height, output.Options().IsPlain());
    return true;
}

void PictureConverter::Unload() {
    // The sizes and the show time stay what they were, as the control's
    // readers show them after an unload.
    LoadedPicture empty;
    empty.width = loaded.width;
    empty.height = loaded.height;
    empty.frameShowTime = loaded.frameShowTime;
    // What is not copied above, the frames and their source included, is dropped by this move; a
    // new field that must outlive an unload has to be copied too.
    loaded = std::move(empty);
    compositor.Release();
    output.Forget();
}

std::uint32_t PictureConverter::AnimationFrameCount() const {
    // 0 stands for a still: an animation that kept a single frame is counted as one.
    if (!loaded.source || loaded.frames.size() < 2) return 0;
    return static_cast<std::uint32_t>(loaded.frames.size());
}

bool PictureConverter::DrawStill(std::vector<std::uint8_t>& dob, bool converting) {
    MemoryPicture* screen = compositor.Screen();
    if (!screen) return false;
    if (loaded.raster) {
        // RenderRows refuses a dob when the rows do not cover the screen exactly, so the screen
        // must have the raster's size when encoding. Otherwise dob is left as it came.
        const bool encode = converting && output.EncodesWhileDrawing(screen->Width(), screen->Height());
        return screen->RenderRows(loaded.raster->Rows(), 0, 0, nullptr, encode ? &dob : nullptr);
    }
    return loaded.picture && screen->Render(*loaded.picture, 0, 0);
}

bool PictureConverter::WriteStill(const std::vector<std::uint8_t>& dob) {
    output.Writer().BeginItem(output.Source(), reporter);
    if (output.WriteScreen(*compositor.Screen(), StillDobName(baseName), DobLine{}, dob, true)) return true;
    LeaveOut(0);
    return false;
}

void PictureConverter::BeginAnimation() {
    output.Writer().BeginItem(output.Source(), reporter);
    entryTimes.clear();
    entriesBefore.clear();
    // Left empty, the two lists mean that frames are written under their own index; they are
    // cleared first so that nothing of an earlier animation remains.
    if (output.Options().frameTimes != FrameTimes::Own) return;
    std::vector<std::uint32_t> times;
    times.reserve(loaded.frames.size());
    for (const FrameInfo& frame : loaded.frames) times.push_back(OwnFrameTime(frame.delay));
    entryTimes = MergeFrameTimes(times);
    entriesBefore.assign(entryTimes.size(), 0);
    // A time of 0 marks a frame merged away. Times of 100, 0, 0 and 250 give 0, 1, 1, 1, so the
    // fourth frame is written as number 1.
    for (std::size_t k = 1; k < entryTimes.size(); ++k)
        entriesBefore[k] = entriesBefore[k - 1] + (entryTimes[k - 1] != 0 ? 1 : 0);
    const FrameMerge merge = SummarizeMerge(entryTimes);
    if (merge.entries < merge.frames)
        reporter.Report(Problem{output.Source(), DescribeMerge(merge), ProblemKind::Warning});
}

std::uint32_t PictureConverter::EntriesBefore(std::uint32_t index) const {
    return index < entriesBefore.size() ? entriesBefore[index] : index;
}

PictureConverter::Drawing PictureConverter::DrawFrame(std::uint32_t index, std::vector<std::uint8_t>& dob,
                                                      bool converting) {
    const FrameInfo& frame = loaded.frames[index];
    compositor.SaveUnder(frame);
    std::string why;
    if (!DecodeFrame(loaded, frame, framePixels, why)) {
        // Without a reason the frame is merely not drawn: nothing is reported and the item is not
        // dropped.
        if (why.empty()) return Drawing::NotDrawn;
        // The animation is not written half from one file, half from
        // another, nor with a frame missing.
        if (converting) {
            reporter.Report(Problem{output.Source(),
                                    "frame " + std::to_string(index + 1) + " cannot be read again: " + why});
            LeaveOut(index);
        }
        return Drawing::Unreadable;
    }
    const MemoryPicture& screen = *compositor.Screen();
    const bool encode = converting && output.EncodesWhileDrawing(screen.Width(), screen.Height());
    return compositor.Draw(framePixels.rows, frame, encode ? &dob : nullptr) ? Drawing::Drawn
                                                                               : Drawing::NotDrawn;
}

bool PictureConverter::WriteFrame(std::uint32_t index, const std::vector<std::uint8_t>& dob) {
    const std::uint32_t count = AnimationFrameCount();
    DobLine entry;
    entry.kind = index + 1 == count ? DobLine::Kind::LastFrame : DobLine::Kind::Frame;
    entry.frameShowTime = loaded.frameShowTime;
    std::uint32_t number = index;
    if (index < entryTimes.size()) {
        // Each frame its own time: merged frames are left out and the
        // written ones numbered without gaps.
        if (entryTimes[index] == 0) return true;
        entry.frameShowTime = entryTimes[index];
        if (entry.kind == DobLine::Kind::LastFrame) entry.lastFrameTime = entryTimes[index];
        number = EntriesBefore(index);
    }
    // The number is tested, not the index: with times of 0 and 200, the second frame is the first
    // one written and has number 0.
    if (output.WriteScreen(*compositor.Screen(), FrameDobName(baseName, number), entry, dob, number == 0))
        return true;
    LeaveOut(index);
    return false;
}

void PictureConverter::LeaveOut(std::uint32_t index) {
    output.Writer().DropItem();
    // The later frames of an animation are drawn, but no longer written: the
    // animation goes into the package whole or not at all.
    const std::uint32_t written = EntriesBefore(index);
    if (AnimationFrameCount() != 0 && written > 0)
        reporter.Report(Problem{output.Source(), "is left out: the " + std::to_string(written) +
                                                     " frame(s) written before are removed again"});
}

}  // namespace panelcast
