#include "converter/convert/convert_item.h"

#include <memory>

#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/output/text_pager.h"

namespace panelcast {

namespace {

// Why the index could not carry the names an input's outputs take after
// it: the character of its name that would end an index line or its name
// early; empty when it can carry them. A file's name holds no separator.
std::string UnindexableInputName(const std::string& path) {
    const std::string name = PictureNameOf(path);
    const char* what = nullptr;
    if (name.find('\n') != std::string::npos) what = "a line feed";
    else if (name.find('\r') != std::string::npos) what = "a carriage return";
    else if (name.find(',') != std::string::npos) what = "a comma";
    if (what == nullptr) return {};
    return std::string("its name holds ") + what + ", which the index cannot carry; rename the file";
}

}  // namespace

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
    // Said of the input the user can rename, before anything is read; the
    // writer would refuse each output name it gives.
    if (const std::string why = UnindexableInputName(item.path); !why.empty()) {
        reporter.Report({item.path, why});
        return;
    }
    // The window says "Cant find file!" of a file it cannot open; a run on
    // the command line says what it could not open and why.
    auto file = std::make_unique<InputFile>();
    std::string why;
    // What is no regular file (a FIFO, a device) is not read at all, and is
    // said as what it is: as a folder's "*.bmp" entry it would otherwise be
    // a picture that cannot be read.
    if (file->Open(item.path, &why) != InputFault::None) {
        reporter.Report({item.path, why});
        return;
    }
    // Opened once for both readers: the picture's takes the file over when
    // it is one, else the pager reads it.
    TextPager pager(currentDir, reporter, &writer);
    pager.SetOptions(textOptions);
    const ItemOutcome outcome = ConvertPictureElseText(
        item.kind, [&] { return ConvertPicture(item.path, options, writer, reporter, &file, item.stem); },
        [&] { pager.PageTextFile(item.path, file.get(), item.stem.empty() ? nullptr : &item.stem); });
    if (outcome == ItemOutcome::NotAPicture) reporter.Report({item.path, "is no picture that can be read; skipped"});
}

}  // namespace panelcast
