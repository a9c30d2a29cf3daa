/*
 * Converts one picture file into the package, as a still or frame by frame. The converter loads
 * the file and prepares the screen before anything is drawn; a still is then drawn and written
 * once, while an animation draws, writes and disposes each frame in turn on the same screen. A
 * failed step ends the conversion as Refused, which in an animation can come after earlier frames
 * were written.
 */
#include "converter/picture/convert_picture.h"

#include "converter/output/package.h"
#include "converter/picture/picture_converter.h"

namespace panelcast {

namespace {

// The folder the package lies in, from the writer's output folder
// ("DIR/adv/" gives "DIR"): the settings file is read from there.
std::string CurrentDirOf(const PackageWriter& writer) {
    std::string dir = writer.OutputDir();
    const std::string tail = std::string(kOutputFolderName) + kPathSeparator;
    if (dir.ends_with(tail)) dir.resize(dir.size() - tail.size());
    // "DIR/adv/" has become "DIR/" here and loses its separator; a lone "/" is kept, as it is the
    // root folder.
    if (dir.size() > 1 && dir.ends_with(kPathSeparator)) dir.pop_back();
    return dir;
}

}  // namespace

PictureOutcome ConvertPicture(const std::string& path, const PictureOptions& options, PackageWriter& writer,
                              Reporter& reporter, std::unique_ptr<InputFile>* opened,
                              std::string_view baseName) {
    PictureConverter converter(CurrentDirOf(writer), writer, reporter);
    converter.Output().SetOptions(options);
    converter.SetBaseName(baseName.empty() ? PictureNameOf(path) : std::string(baseName));
    // The file's bytes are let go once it is loaded: an animation reads its
    // frames from the file again.
    const auto loading = converter.LoadFile(path, nullptr, opened);
    if (loading == PictureConverter::Loading::NotAPicture) return PictureOutcome::NotAPicture;
    if (loading == PictureConverter::Loading::Refused) return PictureOutcome::Refused;
    const LoadedPicture& picture = converter.Picture();
    if (!converter.PrepareScreen(picture.width, picture.height)) return PictureOutcome::Refused;

    const std::uint32_t frames = converter.AnimationFrameCount();
    if (frames == 0) {
        std::vector<std::uint8_t> dob;
        if (!converter.DrawStill(dob, true)) return PictureOutcome::Refused;
        return converter.WriteStill(dob) ? PictureOutcome::Converted : PictureOutcome::Refused;
    }
    converter.BeginAnimation();
    Compositor& screen = converter.Screen();
    for (std::uint32_t index = 0; index < frames; ++index) {
        const FrameInfo& frame = picture.frames[index];
        // New for each frame, because Compositor::Draw encodes into it just when a frame covers
        // the whole screen; bytes kept from an earlier frame would otherwise pass for this one's.
        std::vector<std::uint8_t> dob;
        switch (converter.DrawFrame(index, dob, true)) {
            case PictureConverter::Drawing::Drawn:
                if (!converter.WriteFrame(index, dob)) return PictureOutcome::Refused;
                break;
            // Nothing is written, but the loop goes on and the frame's disposal still takes place.
            case PictureConverter::Drawing::NotDrawn: break;
            case PictureConverter::Drawing::Unreadable: return PictureOutcome::Refused;
        }
        // Has to follow the write, as it changes the screen: a frame of disposal 2 is filled over
        // with the background, and the next frame is drawn on what this leaves.
        screen.Dispose(frame);
    }
    return PictureOutcome::Converted;
}

}  // namespace panelcast
