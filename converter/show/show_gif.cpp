// The show as an animated GIF, written with giflib.
#include "converter/show/show_files.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "converter/output/user_file.h"

namespace panelcast {
namespace {

// A GIF delay is a 16-bit count of hundredths; a longer display time is
// shown as the same frame again.
constexpr std::uint32_t kLongestDelay = 65535;

// The file is ours: giflib only hands over the bytes, so a failed write is
// seen here and not lost in a close.
int WriteToFile(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(data, 1, static_cast<std::size_t>(length), file));
}

// Owns the encoder and the file it streams into, frame by frame, so a long
// show never sits in memory whole. A file not finished is removed again.
class GifEncoder {
public:
    explicit GifEncoder(const std::string& path) {
        auto made = NewUserFile::Create(path, failure);
        if (!made) return;
        created.emplace(std::move(*made));
        platform::SystemError error;
        file = created->File().ToStream("wb", error);
        if (!file) {
            failure = "cannot create the file: " + platform::Describe(error);
            created.reset();
            return;
        }
        int code = 0;
        gif = EGifOpen(file, WriteToFile, &code);
        if (!gif) Fail(code);
    }
    // A show not finished leaves the file there as it was.
    ~GifEncoder() {
        if (gif) EGifCloseFile(gif, nullptr);
        if (file) std::fclose(file);
    }
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // The 16 levels are the palette: colour index = level.
    bool Start(int width, int height) {
        if (!gif) return false;
        GifColorType colours[16];
        for (int level = 0; level < 16; ++level) {
            const auto gray = GrayOfLevel(static_cast<std::uint8_t>(level));
            colours[level] = {gray, gray, gray};
        }
        ColorMapObject* map = GifMakeMapObject(16, colours);
        if (!map) return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
        EGifSetGifVersion(gif, true);
        const bool ok = EGifPutScreenDesc(gif, width, height, 4, 0, map) == GIF_OK;
        GifFreeMapObject(map);
        if (!ok) return Fail(gif->Error);
        // The NETSCAPE2.0 block: loop for ever.
        static const GifByteType kLoop[3] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
            EGifPutExtensionBlock(gif, 3, kLoop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
            return Fail(gif->Error);
        return true;
    }

    bool AddFrame(const GrayPicture& canvas, std::uint32_t delay) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = static_cast<int>(delay);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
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
        gif = nullptr;
        if (result != GIF_OK) return Fail(code);
        bool written = !std::ferror(file) && std::fflush(file) == 0;
        int savedErrno = errno;
        if (std::fclose(file) != 0 && written) {
            written = false;
            savedErrno = errno;
        }
        file = nullptr;
        if (written) return created->Commit(failure);
        failure = std::string("cannot write the file whole: ") + std::strerror(savedErrno ? savedErrno : EIO);
        return false;
    }

    const std::string& Failure() const { return failure; }

private:
    bool Fail(int code) {
        // A short write shows up in giflib as a write error.
        if (file && std::ferror(file)) {
            failure = std::string("cannot write the file whole: ") + std::strerror(errno ? errno : EIO);
            return false;
        }
        const char* text = GifErrorString(code);
        failure = std::string("cannot encode the GIF: ") + (text ? text : "unknown error");
        return false;
    }

    std::optional<NewUserFile> created;  // the hidden file the GIF goes into
    std::FILE* file = nullptr;
    GifFileType* gif = nullptr;
    std::string failure;
};

}  // namespace

bool WriteShowGif(const Show& show, const DrawOptions& options, const std::string& path,
                  const ShowProgress& progress, std::string* error) {
    int width = 0, height = 0;
    if (!MeasureShow(show, options, width, height, error)) return false;
    std::vector<std::uint32_t> milliseconds;
    for (const auto& entry : show.entries) milliseconds.push_back(entry.milliseconds);
    const std::vector<std::uint32_t> delays = GifDelays(milliseconds);

    GifEncoder encoder(path);
    auto fail = [&] {
        if (error) *error = path + ": " + encoder.Failure();
        return false;
    };
    if (!encoder.Start(width, height)) return fail();
    for (std::size_t i = 0; i < show.entries.size(); ++i) {
        GrayPicture item;
        if (!DrawEntry(show, show.entries[i], options, item, error))
            return false;  // the encoder removes the unfinished file
        GrayPicture canvas(width, height);
        PasteCentred(canvas, item);
        std::uint32_t delay = delays[i];
        do {
            const std::uint32_t part = std::min(delay, kLongestDelay);
            if (!encoder.AddFrame(canvas, part)) return fail();
            delay -= part;
        } while (delay > 0);
        if (progress) progress(i + 1, show.entries.size());
    }
    return encoder.Finish() || fail();
}

}  // namespace panelcast
