/*
 * Sends one source to the picture converter or the text pager. ConvertOneItem checks that the file
 * opens, then passes both ways of converting as callbacks to ConvertPictureElseText. That function
 * tries the picture first, except for a folder's text entry, and pages the file only when it turns
 * out to be no picture.
 */
#include "converter/convert/convert_item.h"

#include "converter/output/input_file.h"
#include "converter/output/text_pager.h"

namespace panelcast {

ItemOutcome ConvertPictureElseText(ConvertKind kind, const std::function<PictureOutcome()>& picture,
                                   const std::function<void()>& pageText) {
    if (kind == ConvertKind::FolderText) {
        pageText();
        return ItemOutcome::Text;
    }
    switch (picture()) {
        case PictureOutcome::Converted: return ItemOutcome::Picture;
        case PictureOutcome::Refused: return ItemOutcome::Refused;
        case PictureOutcome::NotAPicture: break;
    }
    if (kind == ConvertKind::FolderPicture) return ItemOutcome::NotAPicture;
    pageText();
    return ItemOutcome::Text;
}

void ConvertOneItem(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                    Reporter& reporter, const PictureOptions& options, const TextOptions& textOptions) {
    // The window says "Cant find file!" of a file it cannot open; a run on
    // the command line says what it could not open and why.
    {
        // Opened only to see whether that works; other faults are left to the converter or pager,
        // which are given the path and not this object.
        InputFile file;
        std::string why;
        if (file.Open(item.path, why) == InputFault::CannotOpen) {
            reporter.Report({item.path, why});
            return;
        }
    }
    TextPager pager(currentDir, reporter, &writer);
    pager.SetOptions(textOptions);
    const ItemOutcome outcome = ConvertPictureElseText(
        item.kind, [&] { return ConvertPicture(item.path, options, writer, reporter); },
        [&] { pager.PageTextFile(item.path); });
    // Refused needs no line here, since such a picture has been reported already.
    if (outcome == ItemOutcome::NotAPicture) reporter.Report({item.path, "is no picture that can be read; skipped"});
}

}  // namespace panelcast
