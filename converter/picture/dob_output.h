#pragma once
// DOB output: one composed screen becomes a DOB image in the package and its
// line in the index, under the picture options of the conversion (chosen
// once, before the picture is loaded). Keeps the picture last written as the
// panel shows it, for the preview.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/output/tone.h"
#include "converter/picture/memory_picture.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// The DOB file names of a picture whose base name is baseName: its still
// image, and frame frameIndex (from 0) of an animation.
std::string StillDobName(const std::string& baseName);
std::string FrameDobName(const std::string& baseName, unsigned frameIndex);

// Which index line a DOB image gets.
struct DobLine {
    enum class Kind { Still, Frame, LastFrame };
    Kind kind = Kind::Still;
    std::uint32_t frameShowTime = 0;  // ms, for Kind::Frame
    // ms, for Kind::LastFrame when the frame keeps its own time; else the
    // settings give it.
    std::optional<std::uint32_t> lastFrameTime;
};

class DobOutput {
public:
    // currentDir holds the settings file; problems are told to reporter,
    // naming source, the file converted.
    DobOutput(std::string currentDir, PackageWriter& writer, panelcast::Reporter& reporter);

    void SetOptions(const PictureOptions& options);
    const PictureOptions& Options() const { return options; }
    void SetSource(std::string path) { source = std::move(path); }
    const std::string& Source() const { return source; }
    PackageWriter& Writer() const { return writer; }
    panelcast::Reporter& Reporter() const { return reporter; }

    // Whether a screen of width x height is encoded in the pass that draws
    // it: the plain tone, and sides a DOB image holds (under fitting, sides
    // within the box, which leaves the picture as it is).
    bool EncodesWhileDrawing(int width, int height) const;

    // Writes the whole screen as the DOB image name with its index line;
    // dob holds the image already when it is not empty (see
    // EncodesWhileDrawing). firstOfItem: the first image of a still picture
    // or an animation. False, reported, when the image or its line could not
    // be written: the item is then to be left out.
    bool WriteScreen(const MemoryPicture& screen, const std::string& name, DobLine entry,
                     const std::vector<std::uint8_t>& dob, bool firstOfItem);
    // As WriteScreen, for a captured bitmap: fitted and toned as the options
    // say. Nothing is written for an empty bitmap.
    bool WriteBitmap(const std::string& name, const Bitmap& captured, DobLine entry, bool firstOfItem);

    // The picture written last as the panel shows it, when the options are
    // not the plain ones and there is one.
    bool CopyShown(std::vector<std::uint32_t>& pixels, int& width, int& height) const;
    // After an animation's pass: the preview shows the cleared screen.
    void ShowCleared(std::uint32_t backgroundColor);
    // A new picture: no frame before it, nothing converted to show yet.
    void Forget();

private:
    // Says once per item, when the options ask for it, that the picture's
    // large areas of two colours became one gray (merged_colors.h); of an
    // animation, some frames are looked at.
    template <class Find>
    void HintMergedColors(bool firstOfItem, Find&& find);
    // Writes the DOB bytes of name and its index line.
    bool WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes, DobLine entry);

    std::string currentDir;
    PackageWriter& writer;
    panelcast::Reporter& reporter;
    std::string source;
    PictureOptions options;
    ToneMapper toneMapper;
    bool hinted = false;           // the item's merged colours are told
    std::uint32_t imagesOfItem = 0;  // of the item, written so far (for the hint)
    mutable std::mutex shownLock;  // guards shown
    std::optional<Bitmap> shown;   // the picture written last, as the panel shows it
};

}  // namespace panelcast
