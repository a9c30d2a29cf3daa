#pragma once
// One picture converted step by step: loaded from its file, drawn into its
// memory picture, written as DOB images. No thread and no waiting: the
// window's player (PictureCtrl) and ConvertPicture both take these steps,
// the one paced on a thread of its own, the other straight through.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/picture/compositor.h"
#include "converter/picture/dob_output.h"
#include "converter/picture/picture_load.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

class PictureConverter {
public:
    // currentDir holds the settings file; the package goes through writer.
    PictureConverter(std::string currentDir, PackageWriter& writer, Reporter& reporter);

    enum class Loading { Loaded, NotAPicture, Refused };
    // Loads the picture in data, the whole file, after what was loaded
    // before is let go. NotAPicture: it is no picture by its signature nor
    // (with file, named by the source) by its name; nothing is reported. Refused: a picture that cannot be read,
    // reported. With file, the open file data was read from, an animation
    // reads its frames from it again as it plays.
    Loading LoadBytes(const std::uint8_t* data, std::uint32_t size, std::unique_ptr<InputFile>* file);
    // Reads the file at path by its kind (ReadPictureFile: its first bytes
    // and its name tell a picture, and only a picture is read whole) and
    // loads it, the open file kept for an animation's frames. A file that
    // cannot be read at all (read false) leaves what was loaded before;
    // once it is read, it is the source reported on.
    // opened, when given and set, is path open already (ReadPictureFile).
    Loading LoadFile(const std::string& path, bool* read = nullptr, std::unique_ptr<InputFile>* opened = nullptr);
    // Loads the video clip open in file as an animation; Refused, reported,
    // when it cannot be read.
    Loading LoadClip(std::unique_ptr<InputFile> file);
    // The memory picture for the loaded picture; false, reported, when one
    // of that size is not made.
    bool PrepareScreen(int width, int height);
    void Unload();

    const LoadedPicture& Picture() const { return loaded; }
    Compositor& Screen() { return compositor; }
    const Compositor& Screen() const { return compositor; }
    DobOutput& Output() { return output; }
    const DobOutput& Output() const { return output; }
    // The name the DOB images are named after.
    void SetBaseName(std::string name) { baseName = std::move(name); }
    const std::string& BaseName() const { return baseName; }
    // The number of frames when the loaded GIF has two or more, else 0.
    std::uint32_t AnimationFrameCount() const;

    // A still picture: drawn into the memory picture (encoded in the same
    // pass into dob when converting and the output allows); false when
    // there is nothing to draw.
    bool DrawStill(std::vector<std::uint8_t>& dob, bool converting);
    // Begins the item and writes the still picture; false when it is left
    // out (reported).
    bool WriteStill(const std::vector<std::uint8_t>& dob);

    // An animation's pass begins: its frames are one item of the package.
    // Under FrameTimes::Own the frames' own times are merged here, with a
    // warning when frames are merged.
    void BeginAnimation();
    // Frame index of the animation: its area saved when its disposal needs
    // it, decoded and drawn (into dob too when it covers the screen and the
    // output allows). Drawn, NotDrawn (it does not decode), or Unreadable:
    // the file changed or cannot be read, and the item is left out (reported
    // when converting).
    enum class Drawing { Drawn, NotDrawn, Unreadable };
    Drawing DrawFrame(std::uint32_t index, std::vector<std::uint8_t>& dob, bool converting);
    // Writes frame index (the whole screen) with its index line; false when
    // the item is left out (reported). A frame merged into a later one is
    // not written.
    bool WriteFrame(std::uint32_t index, const std::vector<std::uint8_t>& dob);
    // Takes the item out of the package after a failure at frame index (0
    // for a still picture), saying so when frames were written before.
    void LeaveOut(std::uint32_t index);

private:
    // Frames written before frame index.
    std::uint32_t EntriesBefore(std::uint32_t index) const;

    std::string currentDir;
    Reporter& reporter;
    std::string baseName;
    LoadedPicture loaded;
    Compositor compositor;
    DobOutput output;
    // Under FrameTimes::Own, for each frame of the animation the time of its
    // entry, 0 when it is merged into a later one (MergeFrameTimes); empty
    // under FrameTimes::Last.
    std::vector<std::uint32_t> entryTimes;
    std::vector<std::uint32_t> entriesBefore;  // for each frame, the entries written before it
    FramePixels framePixels;                   // the frame drawn last, its memory kept for the next
};

}  // namespace panelcast
