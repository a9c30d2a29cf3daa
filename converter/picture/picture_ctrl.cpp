// Loading: reading the file and handing it to the converter's parts, and
// preparing the memory picture.
#include "converter/picture/picture_ctrl.h"

#include "converter/output/package.h"
#include "converter/picture/fit.h"

namespace panelcast {

PictureCtrl::PictureCtrl(std::string currentDir, Reporter& reporter, PackageWriter* writer)
    : currentDir(std::move(currentDir)),
      ownWriter(writer ? nullptr
                       : std::make_unique<OutputFolderWriter>(this->currentDir,
                                                              OutputFolderWriter::Opening::PerItem)),
      converter(this->currentDir, writer ? *writer : *ownWriter, reporter) {}

PictureCtrl::~PictureCtrl() { Unload(); }

void PictureCtrl::SetWindow(PictureWindow* newWindow) { window.store(newWindow); }

void PictureCtrl::SetOptions(const PictureOptions& newOptions) {
    // The writer reads them on the playback thread.
    WaitForPlayback();
    converter.Output().SetOptions(newOptions);
}

void PictureCtrl::ExtractBaseName(const std::string& path) { converter.SetBaseName(PictureNameOf(path)); }

int PictureCtrl::Load(const std::string& path, std::string_view baseName) {
    // A playing animation names its frames after the base name and writes
    // while isConverting is set, so it ends before either changes.
    Stop();
    isConverting = true;
    unreadablePicture = false;
    if (baseName.empty()) ExtractBaseName(path);
    else converter.SetBaseName(std::string(baseName));
    // A file that could not be read at all leaves the picture before; once
    // it is read, that picture is let go (as Unload does, the playback
    // having stopped above).
    bool read = false;
    const auto loading = converter.LoadFile(path, &read);
    if (read) {
        isReady = false;
        stopRequested = false;
        currentFrame = 0;
    }
    return FinishLoading(loading);
}

int PictureCtrl::LoadFromMemory(const std::uint8_t* memory, std::uint32_t size) {
    Unload();
    unreadablePicture = false;
    return FinishLoading(converter.LoadBytes(memory, size, nullptr));
}

int PictureCtrl::FinishLoading(PictureConverter::Loading loading) {
    if (loading == PictureConverter::Loading::NotAPicture) return 0;
    // A picture that cannot be read, or drawn, has been reported and is no
    // text either.
    unreadablePicture = true;
    if (loading == PictureConverter::Loading::Refused) return 0;
    if (!PrepareMemoryPicture(PictureWidth(), PictureHeight())) return 0;
    unreadablePicture = false;
    return 1;
}

int PictureCtrl::PrepareMemoryPicture(int width, int height) {
    if (PictureWindow* w = window.load()) {
        // Fitted, the preview shows the picture at the size it is written.
        const PictureOptions& options = Options();
        const PictureSize shown = options.fit
                                      ? FittedSize({width, height}, {options.fitWidth, options.fitHeight})
                                      : PictureSize{width, height};
        w->ResizeTo(shown.width, shown.height);
    }
    if (!converter.PrepareScreen(width, height)) return 0;
    isReady = true;
    return 1;
}

void PictureCtrl::Unload() {
    Stop();
    converter.Unload();
    isReady = false;
    stopRequested = false;
    currentFrame = 0;
}

bool PictureCtrl::CopyMemoryPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const {
    const MemoryPicture* screen = converter.Screen().Screen();
    if (!screen) return false;
    if (converter.Output().CopyShown(pixels, width, height)) return true;
    screen->CopyAll(pixels);
    width = screen->Width();
    height = screen->Height();
    return true;
}

bool PictureCtrl::CopyOriginalPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const {
    const MemoryPicture* screen = converter.Screen().Screen();
    if (!screen) return false;
    screen->CopyAll(pixels);
    width = screen->Width();
    height = screen->Height();
    return true;
}

void PictureCtrl::CaptureRect(const MemoryPicture& source, const Rect& rect, const std::string& captureName) {
    if (rect.IsEmpty()) return;
    const Bitmap bitmap = source.Copy(rect);
    if (isConverting) WriteDobImage(captureName, bitmap);
}

void PictureCtrl::WriteDobImage(const std::string& captureName, const Bitmap& bitmap) {
    const std::uint32_t count = AnimationFrameCount();
    DobLine entry;
    if (count != 0) {
        entry.kind = currentFrame + 1 == count ? DobLine::Kind::LastFrame : DobLine::Kind::Frame;
        entry.frameShowTime = FrameShowTime();
    }
    if (!converter.Output().WriteBitmap(FileNameOf(DobPathOf(captureName)), bitmap, entry,
                                        count == 0 || currentFrame == 0)) {
        converter.LeaveOut(currentFrame);
        LeftOut();
    }
}

void PictureCtrl::LeftOut() {
    if (AnimationFrameCount() != 0) isConverting = false;
}

}  // namespace panelcast
