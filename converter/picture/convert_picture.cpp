#include "converter/picture/convert_picture.h"

#include "converter/output/package.h"
#include "converter/picture/picture_ctrl.h"

namespace panelcast {

PictureOutcome ConvertPicture(const std::string& path, const PictureOptions& options, PackageWriter& writer,
                              Reporter& reporter) {
    // The control names the package's folder after the working folder; the
    // writer's folder is that working folder's "adv/".
    std::string currentDir = writer.OutputDir();
    const std::string tail = std::string(kOutputFolderName) + kPathSeparator;
    if (currentDir.ends_with(tail)) currentDir.resize(currentDir.size() - tail.size());
    PictureCtrl control(currentDir, reporter, &writer);
    control.SetOptions(options);
    control.pacedPlayback = false;  // nobody watches: frames follow each other at once
    if (!control.Load(path))
        return control.IsUnreadablePicture() ? PictureOutcome::Refused : PictureOutcome::NotAPicture;
    control.Draw();
    control.WaitForPlayback();  // the animation has written all its frames
    return PictureOutcome::Converted;
}

}  // namespace panelcast
