// The show's GIF encoder on Linux: giflib, streaming into the file.
#include "converter/show/gif_encoder.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "converter/output/user_file.h"

namespace panelcast {
namespace {

// The file is ours: giflib only hands over the bytes, so a failed write is
// seen here and not lost in a close.
int WriteToFile(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<std::FILE*>(gif->UserData);
    // A count below length is how giflib learns that the write failed.
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(length), file));
}

}  // namespace

// Owns giflib's encoder and the file it streams into. A file not finished
// is removed again.
struct ShowGifEncoder::State {
    explicit State(const std::string& path) {
        auto made = NewUserFile::Create(path, &failure);
        // Leaving early keeps gif null, which Start takes as the sign that failure already holds
        // the reason.
        if (!made) return;
        created.emplace(std::move(*made));
        file = created->ToStream(&failure);
        if (!file) {
            created.reset();
            return;
        }
        int code = 0;
        gif = EGifOpen(file, WriteToFile, &code);
        if (!gif) Fail(code);
    }
    // A show not finished leaves the file there as it was.
    ~State() {
        // giflib goes first, since closing it still writes through WriteToFile and needs the file
        // open. After a successful Finish both pointers are null and nothing happens here.
        if (gif) EGifCloseFile(gif, nullptr);
        if (file) std::fclose(file);
    }
    bool Start(int width, int height) {
        if (!gif) return false;
        GifColorType colours[16];
        for (int level = 0; level < 16; ++level) {
            const auto gray = GrayOfLevel(static_cast<std::uint8_t>(level));
            // Palette entry n is the gray of level n, so AddFrame can hand over a canvas's levels
            // as pixel indices.
            colours[level] = {gray, gray, gray};
        }
        ColorMapObject* map = GifMakeMapObject(16, colours);
        if (!map) return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
        // The version is part of the header that EGifPutScreenDesc writes, so it has to be set
        // before; extension blocks need GIF89.
        EGifSetGifVersion(gif, true);
        const bool ok = EGifPutScreenDesc(gif, width, height, 4, 0, map) == GIF_OK;
        // giflib keeps its own copy of the map, so this one is freed whether or not the call
        // succeeded.
        GifFreeMapObject(map);
        if (!ok) return Fail(gif->Error);
        // The NETSCAPE2.0 block: loop for ever.
        static const GifByteType kLoop[3] = {1, 0, 0};
        // Leader, 11-byte name, data and trailer form one extension, placed before the first
        // frame. In the data, 1 is the sub-block's id and the two zeros are a 16-bit loop count, 0
        // meaning no end.
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
            EGifPutExtensionBlock(gif, 3, kLoop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
            return Fail(gif->Error);
        return true;
    }

    bool AddFrame(const GrayPicture& canvas, std::uint32_t delay) {
        GraphicsControlBlock control{};
        // Each canvas fills the whole screen and has no transparent pixels, so the next frame
        // covers it without any clearing.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        // The GIF field has 16 bits; WriteShowGif has already cut the delay to kLongestGifDelay.
        control.DelayTime = static_cast<int>(delay);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // A control extension applies to the image after it, hence this order. The null map makes
        // the frame use the screen's palette.
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
            EGifPutImageDesc(gif, 0, 0, canvas.width, canvas.height, false, nullptr) != GIF_OK)
            return Fail(gif->Error);
        for (int y = 0; y < canvas.height; ++y) {
            auto* row =
                const_cast<GifPixelType*>(canvas.levels.data() + static_cast<std::size_t>(y) * canvas.width);
            if (EGifPutLine(gif, row, canvas.width) != GIF_OK) return Fail(gif->Error);
        }
        return true;
    }

    bool Finish() {
        int code = 0;
        const int result = EGifCloseFile(gif, &code);
        // EGifCloseFile has released the encoder; a pointer left here would make the destructor
        // close it a second time.
        gif = nullptr;
        if (result != GIF_OK) return Fail(code);
        bool written = !std::ferror(file) && std::fflush(file) == 0;
        int savedErrno = errno;
        // The stream is closed even after a failed flush, but its errno is taken only if all went
        // well before, so the first error is the one reported.
        if (std::fclose(file) != 0 && written) {
            written = false;
            savedErrno = errno;
        }
        file = nullptr;
        // The only Commit, reached once giflib, the flush and the close have all succeeded.
        if (written) return created->Commit(&failure);
        failure = std::string("cannot write the file whole: ") + std::strerror(savedErrno ? savedErrno : EIO);
        return false;
    }

    // Returns false in every case, so callers can write return Fail(code). A stream error takes
    // precedence over code, being the cause behind giflib's.
    bool Fail(int code) {
        // A short write shows up in giflib as a write error.
        if (file && std::ferror(file)) {
            failure = std::string("cannot write the file whole: ") + std::strerror(errno ? errno : EIO);
            return false;
        }
        // GifErrorString gives null for a code it does not know.
        const char* text = GifErrorString(code);
        failure = std::string("cannot encode the GIF: ") + (text ? text : "unknown error");
        return false;
    }

    std::optional<NewUserFile> created;  // the hidden file the GIF goes into
    std::FILE* file = nullptr;
    GifFileType* gif = nullptr;
    std::string failure;
};

ShowGifEncoder::ShowGifEncoder(const std::string& path) : state(std::make_unique<State>(path)) {}
ShowGifEncoder::~ShowGifEncoder() = default;
bool ShowGifEncoder::Start(int width, int height) { return state->Start(width, height); }
bool ShowGifEncoder::AddFrame(const GrayPicture& canvas, std::uint32_t delay) {
    return state->AddFrame(canvas, delay);
}
bool ShowGifEncoder::Finish() { return state->Finish(); }
const std::string& ShowGifEncoder::Failure() const { return state->failure; }

}  // namespace panelcast
