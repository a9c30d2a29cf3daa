// The DOB image writer: one captured bitmap becomes a DOB image in the
// output folder, then its line in the slideshow index.
#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "converter/output/dob.h"
#include "converter/output/package.h"
#include "converter/output/package_writer.h"
#include "converter/output/settings.h"
#include "converter/picture/fit.h"
#include "converter/picture/picture_ctrl.h"

namespace panelcast {

void PictureCtrl::LeaveOutItem() {
    writer->DropItem();
    // The later frames of an animation are drawn, but no longer written: the
    // animation goes into the package whole or not at all.
    if (AnimationFrameCount() == 0) return;
    isConverting = false;
    if (currentFrame > 0)
        reporter.Report(Problem{sourcePath, "is left out: the " + std::to_string(currentFrame.load()) +
                                                " frame(s) written before are removed again"});
}

void PictureCtrl::WriteDobImage(const std::string& captureName, const Bitmap& captured) {
    const std::string name = FileNameOf(DobPathOf(captureName));
    const std::string dobPath = writer->OutputDir() + name;

    // Fitted first, when asked, so that all that follows sees the picture
    // as it is written.
    Bitmap fitted;
    if (options.fit && !FitBitmap(captured, {options.fitWidth, options.fitHeight}, fitted)) {
        reporter.Report(Problem{dobPath, "there is not enough memory to fit the picture to the panel"});
        LeaveOutItem();
        return;
    }
    const Bitmap& bitmap = options.fit ? fitted : captured;

    // The header holds each side in one byte; a larger picture would give a
    // file no reader can take apart.
    if (bitmap.width > kMaxDobSide || bitmap.height > kMaxDobSide) {
        reporter.Report(Problem{
            sourcePath, name + " is not written: the picture is " + std::to_string(bitmap.width) + " x " +
                            std::to_string(bitmap.height) + " pixels, and a DOB image holds at most " +
                            std::to_string(kMaxDobSide) + " x " + std::to_string(kMaxDobSide)});
        LeaveOutItem();
        return;
    }
    if (bitmap.width <= 0 || bitmap.height <= 0) return;

    std::vector<std::uint8_t> bytes;
    if (!options.IsPlain()) {
        if (!EncodeWithOptions(bitmap, dobPath, bytes)) {
            LeaveOutItem();
            return;
        }
    } else
        try {
            // The encoder takes the rows bottom-up.
            std::vector<std::uint32_t> pixelBuffer(bitmap.pixels.size());
            const auto width = static_cast<std::size_t>(bitmap.width);
            for (int row = 0; row < bitmap.height; ++row) {
                const auto from = bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(row * width);
                std::copy(
                    from, from + static_cast<std::ptrdiff_t>(width),
                    pixelBuffer.begin() + static_cast<std::ptrdiff_t>((bitmap.height - 1 - row) * width));
            }
            bytes = EncodeDob(pixelBuffer.data(), bitmap.width, bitmap.height);
        } catch (const std::bad_alloc&) {
            reporter.Report(Problem{dobPath, "there is not enough memory to encode the DOB image"});
            LeaveOutItem();
            return;
        }
    WriteDobFile(captureName, bytes);
}

void PictureCtrl::WriteDobFile(const std::string& captureName, const std::vector<std::uint8_t>& bytes) {
    const std::string indexPath = writer->OutputDir() + kIndexFileName;
    const std::string name = FileNameOf(DobPathOf(captureName));
    const std::string dobPath = writer->OutputDir() + name;
    std::string error;
    if (!writer->WriteWholeFile(name, bytes.data(), bytes.size(), &error)) {
        reporter.Report(Problem{dobPath, error + "; the image gets no index line"});
        LeaveOutItem();
        return;
    }

    // The settings are read afresh for every line that takes one of them.
    const std::uint32_t frameCount = AnimationFrameCount();
    std::string line;
    const std::string settingsPath = SettingsPathOf(currentDir);
    std::optional<SettingsFile> ownSettings;
    SettingsFile* settings = writer->Settings();
    if (!settings) settings = &ownSettings.emplace(settingsPath);
    std::string settingsProblem;
    if (frameCount == 0) {
        line = StillIndexLine(name, settings->Read(kSettingsSection, kStillTimeKey, kStillTimeDefault,
                                                   kProfileValueLimit, &settingsProblem));
    } else if (currentFrame == frameCount - 1) {
        line = LastFrameIndexLine(name,
                                  settings->Read(kSettingsSection, kLastFrameTimeKey, kLastFrameTimeDefault,
                                                 kProfileValueLimit, &settingsProblem));
    } else {
        line = FrameIndexLine(name, frameShowTime);
    }
    if (!settingsProblem.empty()) reporter.Report(Problem{settingsPath, settingsProblem});
    if (!writer->AppendIndexEntry(line, &error)) {
        reporter.Report(Problem{indexPath, error + "; the line of " + name + " is missing"});
        LeaveOutItem();
    }
}

}  // namespace panelcast
