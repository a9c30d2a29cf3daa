#include "converter/picture/dob_output.h"

#include <algorithm>

#include "converter/output/dob.h"
#include "converter/output/merged_colors.h"
#include "converter/output/package.h"
#include "converter/output/settings.h"
#include "converter/picture/fit.h"

namespace panelcast {

namespace {

// Turns the levels that were encoded back into pixels, so the preview shows the result of toning
// and not the source colours.
Bitmap ShownBitmapOf(const std::vector<std::uint8_t>& levels, int width, int height) {
    Bitmap shown;
    shown.width = width;
    shown.height = height;
    shown.pixels.resize(levels.size());
    for (std::size_t k = 0; k < levels.size(); ++k) shown.pixels[k] = ShownPixelOfLevel(levels[k]);
    return shown;
}

// The callers pass capture names built with an empty folder, as only the file name is wanted: the
// write methods put the output folder in front themselves.
std::string DobNameOf(const std::string& captureName) { return FileNameOf(DobPathOf(captureName)); }

}  // namespace

std::string StillDobName(const std::string& baseName) { return DobNameOf(StillCaptureName("", baseName)); }

std::string FrameDobName(const std::string& baseName, unsigned frameIndex) {
    return DobNameOf(FrameCaptureName("", baseName, frameIndex));
}

DobOutput::DobOutput(std::string currentDir, PackageWriter& writer, panelcast::Reporter& reporter)
    : currentDir(std::move(currentDir)), writer(writer), reporter(reporter) {}

// The mapper is rebuilt from the new tone, and the preview made under the old options is dropped.
// The lock guards only the preview, not the options or the mapper, so this must not run while
// another thread writes or copies.
void DobOutput::SetOptions(const PictureOptions& newOptions) {
    options = newOptions;
    toneMapper = ToneMapper(options.tone);
    Forget();
}

bool DobOutput::EncodesWhileDrawing(int width, int height) const {
    // Fitting leaves a picture that fits already as it is, so it is written
    // as the plain conversion writes it.
    const PictureSize box =
        options.fit ? PictureSize{options.fitWidth, options.fitHeight} : PictureSize{kMaxDobSide, kMaxDobSide};
    return options.tone.IsPlain() && width > 0 && height > 0 && width <= box.width && height <= box.height;
}

template <class Find>
void DobOutput::HintMergedColors(bool firstOfItem, Find&& find) {
    if (firstOfItem) {
        hinted = false;
        imagesOfItem = 0;
    }
    if (!options.hintMergedColors || hinted) return;
    // An animation's colours seldom change from one frame to the next: its
    // first frames are looked at, then every kHintFrameStep-th, so that a long
    // one that never merges colours is not looked at whole.
    constexpr std::uint32_t kHintFrameStep = 8;
    const std::uint32_t image = imagesOfItem++;
    if (image >= kHintFrameStep && image % kHintFrameStep != 0) return;
    const std::optional<MergedColors> merged = find();
    if (!merged) return;
    hinted = true;
    reporter.Report(Problem{source, MergedColorsHint(*merged), ProblemKind::Warning, Remedy::GrayFromLuminance});
}

bool DobOutput::WriteScreen(const MemoryPicture& screen, const std::string& name, DobLine entry,
                            const std::vector<std::uint8_t>& dob, bool firstOfItem) {
    // Taken for options that are not plain, for an empty screen and for one with a side over the
    // limit; WriteBitmap settles each of these cases.
    if (!EncodesWhileDrawing(screen.Width(), screen.Height()))
        return WriteBitmap(name, screen.Copy(Rect{0, 0, screen.Width(), screen.Height()}), entry,
                           firstOfItem);
    HintMergedColors(firstOfItem, [&screen] { return screen.FindMergedColors(); });
    if (!dob.empty()) return WriteFile(name, dob, entry);
    std::vector<std::uint8_t> bytes;
    screen.EncodeDob(bytes);
    return WriteFile(name, bytes, entry);
}

bool DobOutput::WriteBitmap(const std::string& name, const Bitmap& captured, DobLine entry,
                            bool firstOfItem) {
    const std::string dobPath = writer.OutputDir() + name;
    // Fitted first, when asked and it does not fit already, so that all that
    // follows sees the picture as it is written.
    const PictureSize box{options.fitWidth, options.fitHeight};
    const bool scale =
        options.fit && FittedSize({captured.width, captured.height}, box) != PictureSize{captured.width, captured.height};
    Bitmap fitted;
    if (scale && !FitBitmap(captured, box, fitted)) {
        reporter.Report(Problem{dobPath, "there is not enough memory to fit the picture to the panel"});
        return false;
    }
    const Bitmap& bitmap = scale ? fitted : captured;

    // The header holds each side in one byte; a larger picture would give a
    // file no reader can take apart.
    if (bitmap.width > kMaxDobSide || bitmap.height > kMaxDobSide) {
        reporter.Report(Problem{source,
                                name + " is not written: the picture is " + std::to_string(bitmap.width) +
                                    " x " + std::to_string(bitmap.height) +
                                    " pixels, and a DOB image holds at most " + std::to_string(kMaxDobSide) +
                                    " x " + std::to_string(kMaxDobSide),
                                ProblemKind::Failure, Remedy::Fit});
        return false;
    }
    if (bitmap.width <= 0 || bitmap.height <= 0) return true;
    HintMergedColors(firstOfItem,
                     [&bitmap] { return FindMergedColors(bitmap.pixels.data(), bitmap.pixels.size()); });

    if (options.IsPlain()) {
        std::vector<std::uint8_t> bytes = DobWithHeader(bitmap.width, bitmap.height);
        DobPacker packer(bytes.data() + 2);
        for (int row = 0; row < bitmap.height; ++row) {
            const std::uint32_t* pixels = bitmap.pixels.data() + static_cast<std::size_t>(row) * bitmap.width;
            packer.Row(bitmap.width, [pixels](int x) { return GrayLevel(pixels[x]); });
        }
        packer.Finish();
        return WriteFile(name, bytes, entry);
    }
    // Diffusion carries its still pixels over from the frame before, and
    // only from that one.
    if (firstOfItem) toneMapper.Reset();
    const std::vector<std::uint8_t> levels =
        toneMapper.Levels(bitmap.pixels.data(), bitmap.width, bitmap.height);
    const std::vector<std::uint8_t> bytes = EncodeDobLevels(levels, bitmap.width, bitmap.height);
    Bitmap view = ShownBitmapOf(levels, bitmap.width, bitmap.height);
    {
        std::lock_guard hold(shownLock);
        shown = std::move(view);
    }
    return WriteFile(name, bytes, entry);
}

bool DobOutput::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes, DobLine entry) {
    const std::string indexPath = writer.OutputDir() + kIndexFileName;
    const std::string dobPath = writer.OutputDir() + name;
    std::string error;
    // The image goes first and its index line after it, so a failed image write never leaves a
    // line that names it.
    if (!writer.WriteWholeFile(name, bytes.data(), bytes.size(), &error)) {
        reporter.Report(Problem{dobPath, error + "; the image gets no index line"});
        return false;
    }

    // The settings are looked up for every line that takes one of them; the
    // run's settings file reads the file once a run.
    std::string line;
    const std::string settingsPath = SettingsPathOf(currentDir);
    std::optional<SettingsFile> ownSettings;
    SettingsFile* settings = writer.Settings();
    // Without a settings file shared by the run, one is opened for this call alone, and only if
    // the line needs a time from it. A Frame entry brings its own time, as does a last frame with
    // lastFrameTime set, so for these the pointer may stay null and readTime is not called.
    if (!settings && entry.kind != DobLine::Kind::Frame && !entry.lastFrameTime)
        settings = &ownSettings.emplace(settingsPath);
    std::string settingsProblem, timeWarning;
    auto readTime = [&](const char* key, const char* fallback) {
        std::string time = settings->ReadDisplayTime(kSettingsSection, key, fallback, &settingsProblem);
        timeWarning = TimeSettingWarning(key, time);
        return time;
    };
    switch (entry.kind) {
        case DobLine::Kind::Still:
            line = StillIndexLine(name, readTime(kStillTimeKey, kStillTimeDefault));
            break;
        case DobLine::Kind::LastFrame:
            // A time kept by the frame wins over the settings: with lastFrameTime at 500 the line
            // gets "500", and no settings warning can arise.
            if (entry.lastFrameTime) {
                line = LastFrameIndexLine(name, std::to_string(*entry.lastFrameTime));
                break;
            }
            line = LastFrameIndexLine(name, readTime(kLastFrameTimeKey, kLastFrameTimeDefault));
            break;
        case DobLine::Kind::Frame: line = FrameIndexLine(name, entry.frameShowTime); break;
    }
    // The picture goes in all the same, with the default: a warning.
    if (!settingsProblem.empty())
        reporter.Report(Problem{settingsPath, settingsProblem, ProblemKind::Warning});
    if (!timeWarning.empty()) reporter.Report(Problem{settingsPath, timeWarning, ProblemKind::Warning});
    // A failure here comes after the image was written, so the false returned tells the caller
    // that the item is incomplete.
    if (!writer.AppendIndexEntry(line, &error)) {
        reporter.Report(Problem{indexPath, error + "; the line of " + name + " is missing"});
        return false;
    }
    return true;
}

bool DobOutput::CopyShown(std::vector<std::uint32_t>& pixels, int& width, int& height) const {
    if (options.IsPlain()) return false;
    std::lock_guard hold(shownLock);
    if (!shown) return false;
    // Copied under the lock, so the caller owns its pixels and a later image can replace the
    // preview meanwhile. When false is returned, the three outputs are left untouched.
    pixels = shown->pixels;
    width = shown->width;
    height = shown->height;
    return true;
}

void DobOutput::ShowCleared(std::uint32_t backgroundColor) {
    if (options.IsPlain()) return;
    std::lock_guard hold(shownLock);
    // Without a picture converted before, there is no size to take. The size comes from the
    // preview and not from the screen, so a fitted animation is cleared at its fitted size.
    if (!shown) return;
    // The cleared screen as it would be written, with a mapper of its own:
    // the animation's is done.
    const std::vector<std::uint32_t> cleared(shown->pixels.size(), PixelOfColor(backgroundColor));
    ToneMapper mapper(options.tone);
    shown = ShownBitmapOf(mapper.Levels(cleared.data(), shown->width, shown->height), shown->width,
                          shown->height);
}

void DobOutput::Forget() {
    toneMapper.Reset();
    std::lock_guard hold(shownLock);
    shown.reset();
}

}  // namespace panelcast
