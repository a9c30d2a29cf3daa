/*
 * Cuts single frames of a GIF into standalone GIFs, using the offsets a scan recorded. One source
 * keeps the open file and its head and reads a frame's blocks at each call; the other keeps the
 * whole GIF in memory. Both lay a GifStream over their bytes and leave the cutting to its
 * CutFrame.
 */
#include "converter/picture/frame_source.h"

namespace panelcast {

namespace {

// The stream only points into bytes, so the string must outlive it and stay unmodified; what
// CutFrame returns is a copy of its own.
GifStream StreamOver(const std::string& bytes, std::int32_t globalColorTableSize) {
    GifStream stream;
    stream.gifData = reinterpret_cast<const std::uint8_t*>(bytes.data());
    stream.gifSize = static_cast<std::uint32_t>(bytes.size());
    stream.globalColorTableSize = globalColorTableSize;
    return stream;
}

class FileFrames final : public FrameSource {
public:
    FileFrames(std::unique_ptr<InputFile> file, std::string head, std::int32_t globalColorTableSize)
        : file(std::move(file)), head(std::move(head)), globalColorTableSize(globalColorTableSize) {}

    std::optional<std::vector<std::uint8_t>> Cut(const FrameInfo& frame, std::string& reason) const override {
        // What the scan found holds only for the file as it was.
        const std::string changed = "the file has changed since it was read";
        // An empty or reversed range is refused first, since the unsigned subtraction below would
        // wrap to a huge length.
        if (frame.dataEnd <= frame.dataAt || file->Changed()) {
            reason = changed;
            return std::nullopt;
        }
        const std::size_t length = frame.dataEnd - frame.dataAt;
        std::string blocks;
        if (file->Read(frame.dataAt, length, blocks, &reason) != InputFault::None) return std::nullopt;
        // A write while the blocks were read may have mixed two files.
        if (blocks.size() != length || file->Changed()) {
            reason = changed;
            return std::nullopt;
        }
        // The header and the frame's blocks, walked again: the frame is cut
        // from what was read, never from what the scan saw.
        std::string piece;
        piece.reserve(head.size() + length);
        piece = head;
        piece += blocks;
        GifStream stream = StreamOver(piece, globalColorTableSize);
        // The scan's offsets count from the start of the file, but here the blocks follow head
        // directly, so NextFrame finds them anew. With a head of 781 bytes and a frame at 5000 to
        // 6200, piece has 1981 bytes and the walk starts at 781.
        stream.gifPos = static_cast<std::uint32_t>(head.size());
        FrameInfo read;
        if (!stream.NextFrame(read)) return std::nullopt;
        return stream.CutFrame(read);
    }

private:
    std::unique_ptr<InputFile> file;
    std::string head;
    std::int32_t globalColorTableSize;
};

class MemoryFrames final : public FrameSource {
public:
    MemoryFrames(std::string bytes, std::int32_t globalColorTableSize)
        : bytes(std::move(bytes)), globalColorTableSize(globalColorTableSize) {}

    std::optional<std::vector<std::uint8_t>> Cut(const FrameInfo& frame, std::string&) const override {
        // The scan's offsets fit as they are, because bytes is the whole GIF; CutFrame checks them
        // against its size.
        return StreamOver(bytes, globalColorTableSize).CutFrame(frame);
    }

private:
    std::string bytes;
    std::int32_t globalColorTableSize;
};

}  // namespace

std::unique_ptr<FrameSource> FramesFromFile(std::unique_ptr<InputFile> file, std::string head,
                                            std::int32_t globalColorTableSize) {
    return std::make_unique<FileFrames>(std::move(file), std::move(head), globalColorTableSize);
}

std::unique_ptr<FrameSource> FramesFromMemory(std::string bytes, std::int32_t globalColorTableSize) {
    return std::make_unique<MemoryFrames>(std::move(bytes), globalColorTableSize);
}

}  // namespace panelcast
