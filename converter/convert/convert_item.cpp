#include "converter/convert/convert_item.h"

#include "converter/output/text_pager.h"
#include "converter/picture/picture_ctrl.h"

namespace panelcast {

void ConvertOneItem(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                    Reporter& reporter) {
    ConvertOneItemWith(item, currentDir, writer, reporter, PictureOptions{});
}

void ConvertOneItemWith(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                        Reporter& reporter, const PictureOptions& options) {
    TextPager pager(currentDir, reporter, &writer);
    PictureCtrl preview(currentDir, reporter, &writer);
    preview.SetOptions(options);
    preview.pacedPlayback = false;  // nobody watches: frames follow each other at once
    auto convertPicture = [&] {
        if (!preview.Load(item.path)) return false;
        preview.Draw();
        preview.WaitForPlayback();  // the animation has written all its frames
        return true;
    };
    switch (item.kind) {
        // A picture that cannot be read has been reported by the control; it is
        // not paged as text either.
        case ConvertKind::File:
            if (!convertPicture() && !preview.IsUnreadablePicture()) pager.PageTextFile(item.path);
            break;
        case ConvertKind::FolderPicture:
            if (!convertPicture() && !preview.IsUnreadablePicture())
                reporter.Report({item.path, "is no picture that can be read; skipped"});
            break;
        case ConvertKind::FolderText: pager.PageTextFile(item.path); break;
    }
}

}  // namespace panelcast
