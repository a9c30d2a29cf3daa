#include "converter/picture/picture_file.h"

#include <algorithm>
#include <cstring>

#ifdef PANELCAST_VIDEO
#include "converter/picture/video_clip.h"
#endif

namespace panelcast {

PictureFileRead ReadPictureFile(const std::string& path, PictureFile& picture, std::unique_ptr<InputFile>* opened) {
    picture = PictureFile{};
    // Opened without waiting and taken only as a regular file: a FIFO or a
    // device named as a picture must neither block nor be read without end.
    // What cannot be opened is no picture; the text pager says why.
    std::unique_ptr<InputFile> own;
    std::unique_ptr<InputFile>& file = opened && *opened ? *opened : own;
    std::string head, why;
    if (!file) {
        file = std::make_unique<InputFile>();
        if (file->Open(path, nullptr) != InputFault::None) return PictureFileRead::NotAPicture;
    }
    if (file->Size() == 0) return PictureFileRead::NotAPicture;
    if (file->Read(0, kSignatureBytes, head, nullptr) != InputFault::None || head.empty())
        return PictureFileRead::NotAPicture;
    picture.read = true;
    picture.format = PictureFormatOf(path, reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
#ifdef PANELCAST_VIDEO
    // A clip is read as it plays, never whole.
    if (picture.format == nullptr && IsVideoHead(head)) {
        picture.file = std::move(file);
        return PictureFileRead::Video;
    }
#endif
    if (picture.format == nullptr) return PictureFileRead::NotAPicture;

    auto refuse = [&](std::string reason) {
        picture.bytes.reset();
        picture.reason = std::move(reason);
        return PictureFileRead::Refused;
    };
    const std::uint64_t size = file->Size();
    if (size > kMaxPictureFileBytes)
        return refuse("the file is " + std::to_string(size) + " bytes long, more than the " +
                      std::to_string(kMaxPictureFileBytes) + " bytes a picture file may have");
    // malloc, not new: memory that is not there is a null to report here,
    // under any allocator, never an exception that ends the run.
    picture.bytes.reset(static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size))));
    if (!picture.bytes)
        return refuse("there is not enough memory to read its " + std::to_string(size) + " bytes");
    const std::size_t kept = std::min<std::size_t>(head.size(), static_cast<std::size_t>(size));
    std::memcpy(picture.bytes.get(), head.data(), kept);
    std::size_t got = 0;
    if (kept < size && file->ReadInto(kept, picture.bytes.get() + kept, static_cast<std::size_t>(size) - kept,
                                      got, &why) != InputFault::None)
        return refuse(why);
    if (kept + got != size) return refuse("the file has changed while it was read");
    picture.size = static_cast<std::uint32_t>(size);
    picture.file = std::move(file);
    return PictureFileRead::Picture;
}

}  // namespace panelcast
