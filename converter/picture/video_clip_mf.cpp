// A video clip as an animation on Windows, through Media Foundation's source
// reader: the same frames as FFmpeg's reader gives on Linux (PlanClipFrames:
// one every step of the clip's time, each shown for the step), the decoder's
// pictures as 32-bit RGB (the reader's video processing converts them),
// scaled once to the fitted size by WIC's scaler and turned as the clip's
// MF_MT_VIDEO_ROTATION says. The file is read through the open InputFile (a
// stream over it, never by name), so no reference in it reaches another file
// or the network, and the reader is started without its network sockets.
//
// Media Foundation's libraries are looked up when the first clip is met, as
// Linux opens its clip module then: a Windows without them (an N edition
// without the Media Feature Pack) still converts everything else, and says
// why a clip is refused.
#include "converter/picture/video_clip.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "converter/output/file_signature.h"
#include "converter/picture/clip_frames.h"
#include "converter/picture/gif_scan.h"
#include "converter/picture/wic_common.h"
#include "converter/platform/fault.h"
#include "converter/platform/module.h"

namespace panelcast {

namespace {

// Media Foundation's entry points, from mfplat.dll and mfreadwrite.dll.
struct MediaFoundation {
    HRESULT(WINAPI* createAttributes)(IMFAttributes**, UINT32) = nullptr;
    HRESULT(WINAPI* createMediaType)(IMFMediaType**) = nullptr;
    HRESULT(WINAPI* byteStreamOnStream)(IStream*, IMFByteStream**) = nullptr;
    HRESULT(WINAPI* readerFromByteStream)(IMFByteStream*, IMFAttributes*, IMFSourceReader**) = nullptr;
};

MediaFoundation mf;

// The HRESULT's reason: the system's sentence where it has one, and the
// number ("0xC00D36C4"), by which Media Foundation's own are looked up.
std::string HresultReason(HRESULT result) {
    const std::string number = HresultText(result);
    const int code = HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : static_cast<int>(result);
    const std::string sentence = platform::Describe(platform::SystemError{platform::Fault::Other, code});
    if (sentence.empty() || sentence.starts_with("Error ")) return "Media Foundation says " + number;
    return sentence + " (" + number + ")";
}

// The open InputFile as the stream Media Foundation reads: from the reader's
// own threads, so every read and seek holds the lock. Freed with its last
// reference, which the reader may hold after the clip is gone.
class InputStream final : public ComStream {
public:
    explicit InputStream(std::unique_ptr<InputFile> file) : file(std::move(file)) {}

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG size, ULONG* read) override {
        std::lock_guard<std::mutex> hold(lock);
        std::size_t got = 0;
        if (at < file->Size() && file->ReadInto(at, into, size, got, &fault) != InputFault::None) {
            if (read) *read = 0;
            return STG_E_READFAULT;
        }
        at += got;
        if (read) *read = static_cast<ULONG>(got);
        return got == size ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override {
        if (written) *written = 0;
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        std::lock_guard<std::mutex> hold(lock);
        const auto size = static_cast<std::int64_t>(file->Size());
        std::int64_t to = move.QuadPart;
        if (origin == STREAM_SEEK_CUR) to += static_cast<std::int64_t>(at);
        else if (origin == STREAM_SEEK_END) to += size;
        else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
        if (to < 0) return STG_E_INVALIDFUNCTION;
        at = static_cast<std::uint64_t>(to);
        if (position) position->QuadPart = at;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = file->Size();
        stat->grfMode = STGM_READ;
        return S_OK;
    }

    // A read that failed, in words.
    std::string ReadFault() {
        std::lock_guard<std::mutex> hold(lock);
        return fault;
    }

private:
    ~InputStream() = default;

    std::atomic<ULONG> references{1};
    std::mutex lock;  // guards at, fault and the file's reads
    std::unique_ptr<InputFile> file;
    std::uint64_t at = 0;
    std::string fault;
};

// The content type of a clip by its first bytes, which picks Media
// Foundation's reader of the format; null for none of the formats taken.
const wchar_t* ContentTypeOf(InputFile& file) {
    std::string head;
    if (file.Read(0, kSignatureBytes, head, nullptr) != InputFault::None || !IsVideoHead(head)) return nullptr;
    const std::string_view kind = NonPictureKindOf(head);
    if (kind == "a video (MOV)") return L"video/quicktime";
    if (kind == "a video (3GP)") return L"video/3gpp";
    if (kind == "a video (MP4)") return L"video/mp4";
    if (kind == "a video (Matroska or WebM)") return L"video/x-matroska";
    if (kind == "a video (AVI)") return L"video/avi";
    if (kind == "a video (MPEG)") return L"video/mpeg";
    return L"video/mp2t";
}

constexpr DWORD kVideo = static_cast<DWORD>(MF_SOURCE_READER_FIRST_VIDEO_STREAM);

// A decoded picture's visible rows, top first, 4 bytes a pixel (B, G, R, X).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

// How the decoder's pictures come: 32-bit RGB, which the reader's video
// processing makes, or NV12 (a plane of Y, then one of U and V by turns at
// half the size each way), every H.264, HEVC and VP9 decoder's own, for a
// reader that converts nothing (Wine's).
enum class Layout { Rgb32, Nv12 };

// NV12 to RGB: the weights of U and V in 1/256, by the clip's matrix
// (BT.601 unless it says BT.709) and range (16-235 unless it says 0-255),
// as FFmpeg's scaler takes them.
struct YuvWeights {
    int y, rv, gu, gv, bu, black;
};

YuvWeights WeightsOf(UINT32 matrix, UINT32 range) {
    const bool bt709 = matrix == MFVideoTransferMatrix_BT709, full = range == MFNominalRange_0_255;
    if (full) return bt709 ? YuvWeights{256, 403, 48, 120, 475, 0} : YuvWeights{256, 359, 88, 183, 454, 0};
    return bt709 ? YuvWeights{298, 459, 55, 136, 541, 16} : YuvWeights{298, 409, 100, 208, 516, 16};
}

std::uint8_t Clamped(int value) { return static_cast<std::uint8_t>(std::clamp(value >> 8, 0, 255)); }

// The clip open: the source reader over the stream, its first video stream
// given as 32-bit RGB, or as NV12 where the reader converts nothing.
class Clip {
public:
    ~Clip() {
        reader.Reset();
        if (stream) stream->Release();
    }

    bool Open(std::unique_ptr<InputFile> file, std::string& reason) {
        const wchar_t* type = ContentTypeOf(*file);
        if (type == nullptr) {
            reason = "it is in no format that is read";
            return false;
        }
        stream = new InputStream(std::move(file));
        Com<IMFByteStream> bytes;
        Com<IMFAttributes> settings;
        HRESULT result = mf.byteStreamOnStream(stream, bytes.Out());
        if (FAILED(result)) return Failed(reason, "it cannot be read: ", result);
        // The content type names the format, which the name would otherwise.
        Com<IMFAttributes> streamAttributes;
        if (SUCCEEDED(bytes->QueryInterface(IID_IMFAttributes, reinterpret_cast<void**>(streamAttributes.Out()))))
            streamAttributes->SetString(MF_BYTESTREAM_CONTENT_TYPE, type);
        result = mf.createAttributes(settings.Out(), 1);
        // The reader converts the decoder's pictures to RGB itself (its
        // advanced processing, Windows 8 and later).
        if (SUCCEEDED(result)) result = settings->SetUINT32(MF_SOURCE_READER_ENABLE_ADVANCED_VIDEO_PROCESSING, TRUE);
        if (FAILED(result)) return Failed(reason, "", result);
        result = mf.readerFromByteStream(bytes.Get(), settings.Get(), reader.Out());
        if (FAILED(result)) return Failed(reason, "it is in no format that is read: ", result);
        // Sound and every other stream are left unread.
        reader->SetStreamSelection(static_cast<DWORD>(MF_SOURCE_READER_ALL_STREAMS), FALSE);
        if (FAILED(reader->SetStreamSelection(kVideo, TRUE))) {
            reason = "the file holds no video stream";
            return false;
        }
        Com<IMFMediaType> native;
        if (SUCCEEDED(reader->GetNativeMediaType(kVideo, 0, native.Out()))) {
            // Counter-clockwise as stored; the picture is turned clockwise back.
            turns = static_cast<int>(MFGetAttributeUINT32(native.Get(), MF_MT_VIDEO_ROTATION, 0) / 90 % 4);
        }
        // RGB where the reader converts, else the decoder's NV12.
        result = AskFor(MFVideoFormat_RGB32);
        if (FAILED(result) && SUCCEEDED(AskFor(MFVideoFormat_NV12))) layout = Layout::Nv12;
        else if (FAILED(result))
            return Failed(reason, "its video is in a codec this system does not decode: ", result);
        if (!ReadShape(reason)) return false;
        PROPVARIANT duration;
        PropVariantInit(&duration);
        if (SUCCEEDED(reader->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE),
                                                       MF_PD_DURATION, &duration)) &&
            duration.vt == VT_UI8)
            milliseconds = static_cast<std::int64_t>((duration.uhVal.QuadPart + 5000) / 10000);
        PropVariantClear(&duration);
        return true;
    }

    // The size of the pictures as decoded, before they are turned.
    int Width() const { return width; }
    int Height() const { return height; }
    std::int64_t Milliseconds() const { return milliseconds; }
    int Turns() const { return turns; }

    // The frame on screen at ms into the clip (the last one that starts by
    // then, or the clip's last), in held. Times only go forward; Rewind
    // starts from the beginning again.
    bool FrameAt(std::int64_t ms, std::string& reason) {
        const LONGLONG until = ms * 10000;  // in Media Foundation's 100 ns
        for (;;) {
            if (pending) {
                if (held && pendingAt > until) return true;
                held = std::move(pending);
                if (heldAt = pendingAt; heldAt >= until) return true;
            }
            if (ended) {
                if (held) return true;
                reason = "the clip holds no frame that decodes";
                return false;
            }
            if (!Next(reason)) return false;
        }
    }

    // The picture held, its visible rows copied out.
    bool Held(Picture& picture, std::string& reason) {
        Com<IMFMediaBuffer> buffer;
        HRESULT result = held->ConvertToContiguousBuffer(buffer.Out());
        if (FAILED(result)) return Unreadable(reason, result);
        Com<IMF2DBuffer> rows;
        BYTE* top = nullptr;
        LONG pitch = 0;
        DWORD length = 0;
        const bool twoD = SUCCEEDED(buffer->QueryInterface(IID_IMF2DBuffer, reinterpret_cast<void**>(rows.Out())));
        if (twoD) {
            result = rows->Lock2D(&top, &pitch);
            if (SUCCEEDED(result)) result = buffer->GetCurrentLength(&length);
        } else {
            DWORD capacity = 0;
            result = buffer->Lock(&top, &capacity, &length);
            // Bottom-up rows (a negative stride) begin with the last row.
            pitch = stride;
            if (SUCCEEDED(result) && pitch < 0) top += static_cast<std::ptrdiff_t>(-pitch) * (frameHeight - 1);
        }
        if (FAILED(result)) return Unreadable(reason, result);
        // A buffer of other rows than its type says is refused, not read past.
        // (A 2D buffer's length is that of its rows without their padding,
        // so only its pitch is looked at.)
        const bool rgb = layout == Layout::Rgb32;
        const std::size_t span = static_cast<std::size_t>(std::abs(pitch));
        const std::size_t rowBytes = rgb ? static_cast<std::size_t>(frameWidth) * 4 : (frameWidth + 1u) & ~1u;
        const std::size_t rowCount = rgb ? frameHeight : frameHeight + (frameHeight + 1u) / 2;
        const bool whole = span >= rowBytes && (rgb || pitch > 0) && (twoD || length >= span * rowCount);
        if (whole) Copy(top, pitch, picture);
        if (twoD) rows->Unlock2D();
        else buffer->Unlock();
        if (!whole) reason = "its frames are shorter than their size says";
        return whole;
    }

    bool Rewind(std::string& reason) {
        PROPVARIANT start;
        PropVariantInit(&start);
        start.vt = VT_I8;
        start.hVal.QuadPart = 0;
        const HRESULT result = reader->SetCurrentPosition(GUID_NULL, start);
        if (FAILED(result)) return Unreadable(reason, result);
        held.Reset();
        pending.Reset();
        ended = false;
        return true;
    }

private:
    HRESULT AskFor(const GUID& subtype) {
        Com<IMFMediaType> type;
        HRESULT result = mf.createMediaType(type.Out());
        if (SUCCEEDED(result)) result = type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
        if (SUCCEEDED(result)) result = type->SetGUID(MF_MT_SUBTYPE, subtype);
        if (SUCCEEDED(result)) result = reader->SetCurrentMediaType(kVideo, nullptr, type.Get());
        return result;
    }

    // The visible area of rows (top, pitch apart) as B, G, R, X bytes.
    void Copy(const BYTE* top, LONG pitch, Picture& picture) const {
        picture.width = width;
        picture.height = height;
        picture.bytes.resize(static_cast<std::size_t>(width) * height * 4);
        if (layout == Layout::Rgb32) {
            for (int y = 0; y < height; ++y)
                std::memcpy(&picture.bytes[static_cast<std::size_t>(y) * width * 4],
                            top + static_cast<std::ptrdiff_t>(pitch) * (left.y + y) + std::ptrdiff_t{left.x} * 4,
                            static_cast<std::size_t>(width) * 4);
            return;
        }
        const BYTE* chroma = top + static_cast<std::ptrdiff_t>(pitch) * frameHeight;
        std::uint8_t* out = picture.bytes.data();
        for (int y = left.y; y < left.y + height; ++y) {
            const BYTE* luma = top + static_cast<std::ptrdiff_t>(pitch) * y;
            const BYTE* uv = chroma + static_cast<std::ptrdiff_t>(pitch) * (y / 2);
            for (int x = left.x; x < left.x + width; ++x, out += 4) {
                const int c = weights.y * (luma[x] - weights.black) + 128;
                const int d = uv[x & ~1] - 128, e = uv[(x & ~1) + 1] - 128;
                out[0] = Clamped(c + weights.bu * d);
                out[1] = Clamped(c - weights.gu * d - weights.gv * e);
                out[2] = Clamped(c + weights.rv * e);
                out[3] = 0xFF;
            }
        }
    }

    bool Failed(std::string& reason, const std::string& what, HRESULT result) {
        const std::string fault = stream ? stream->ReadFault() : std::string();
        reason = !fault.empty() ? fault : what + HresultReason(result);
        return false;
    }
    bool Unreadable(std::string& reason, HRESULT result) { return Failed(reason, "its video does not decode: ", result); }

    // The size, stride and visible area of the pictures the reader gives
    // now (again when the decoder changes them).
    bool ReadShape(std::string& reason) {
        Com<IMFMediaType> current;
        HRESULT result = reader->GetCurrentMediaType(kVideo, current.Out());
        UINT32 w = 0, h = 0;
        if (SUCCEEDED(result)) result = MFGetAttributeSize(current.Get(), MF_MT_FRAME_SIZE, &w, &h);
        if (FAILED(result)) return Failed(reason, "its picture's size is not known: ", result);
        if (w == 0 || h == 0 || w > 65535 || h > 65535) {
            reason = "its picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
            return false;
        }
        frameWidth = static_cast<int>(w);
        frameHeight = static_cast<int>(h);
        stride = static_cast<LONG>(
            MFGetAttributeUINT32(current.Get(), MF_MT_DEFAULT_STRIDE, layout == Layout::Rgb32 ? w * 4 : w));
        weights = WeightsOf(MFGetAttributeUINT32(current.Get(), MF_MT_YUV_MATRIX, 0),
                            MFGetAttributeUINT32(current.Get(), MF_MT_VIDEO_NOMINAL_RANGE, 0));
        // A decoder pads the picture to its blocks (1080 rows to 1088): the
        // rows shown are those of the aperture.
        MFVideoArea area{};
        left = {};
        width = frameWidth;
        height = frameHeight;
        if (SUCCEEDED(current->GetBlob(MF_MT_MINIMUM_DISPLAY_APERTURE, reinterpret_cast<UINT8*>(&area), sizeof area,
                                       nullptr)) &&
            area.OffsetX.value >= 0 && area.OffsetY.value >= 0 && area.Area.cx > 0 && area.Area.cy > 0 &&
            area.OffsetX.value + area.Area.cx <= frameWidth && area.OffsetY.value + area.Area.cy <= frameHeight) {
            left = {area.OffsetX.value, area.OffsetY.value};
            width = area.Area.cx;
            height = area.Area.cy;
        }
        return true;
    }

    // Reads the next picture into pending; ended at the clip's end.
    bool Next(std::string& reason) {
        for (;;) {
            DWORD flags = 0;
            LONGLONG at = 0;
            Com<IMFSample> sample;
            const HRESULT result = reader->ReadSample(kVideo, 0, nullptr, &flags, &at, sample.Out());
            if (FAILED(result) || (flags & MF_SOURCE_READERF_ERROR)) return Unreadable(reason, FAILED(result) ? result : E_FAIL);
            if (flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) {
                if (!ReadShape(reason)) return false;
            }
            if (sample) {
                // The clip's time begins at its first picture: a source that
                // keeps the decoder's delay (Wine's gives an H.264 clip's
                // first frame at 80 ms) shifts them all.
                if (!started) {
                    start = at;
                    started = true;
                }
                pending = std::move(sample);
                pendingAt = at - start;
                return true;
            }
            if (flags & MF_SOURCE_READERF_ENDOFSTREAM) {
                ended = true;
                return true;
            }
        }
    }

    InputStream* stream = nullptr;  // a reference of its own
    Com<IMFSourceReader> reader;
    Com<IMFSample> held, pending;
    LONGLONG start = 0, heldAt = 0, pendingAt = 0;  // 100 ns from the first picture
    bool started = false;                          // whether start is known
    int frameWidth = 0, frameHeight = 0;  // of the buffers, padding and all
    Layout layout = Layout::Rgb32;
    YuvWeights weights{};
    LONG stride = 0;                      // of a buffer's rows; negative when bottom-up
    POINT left{};                         // the visible area's top left corner
    int width = 0, height = 0;            // of the visible area
    std::int64_t milliseconds = 0;
    int turns = 0;  // quarter turns clockwise that put the picture upright
    bool ended = false;
};

// The clip's frames, each scaled by WIC's scaler from the decoder's picture.
class ClipPictures final : public ClipFrames {
public:
    ClipPictures(std::unique_ptr<Clip> clip, int width, int height, std::uint32_t step)
        : ClipFrames(width, height, step), clip(std::move(clip)) {}

private:
    bool Rewind(std::string& reason) override { return clip->Rewind(reason); }
    bool DrawAt(std::int64_t ms, std::string& reason) override {
        return clip->FrameAt(ms, reason) && clip->Held(decoded, reason) && Scale(reason);
    }

    // The decoded picture to the fitted size in one step (Fant's filter),
    // then turned upright.
    bool Scale(std::string& reason) {
        const int turns = clip->Turns();
        const int scaledWidth = turns % 2 ? height : width, scaledHeight = turns % 2 ? width : height;
        if (decoded.width == scaledWidth && decoded.height == scaledHeight) {
            TurnInto(decoded.bytes.data(), 4, true, turns);
            return true;
        }
        IWICImagingFactory* factory = WicFactory();
        Com<IWICBitmap> bitmap;
        Com<IWICBitmapScaler> scaler;
        const UINT from = static_cast<UINT>(decoded.width) * 4;
        const UINT to = static_cast<UINT>(scaledWidth) * 4;
        scaled.resize(static_cast<std::size_t>(to) * scaledHeight);
        if (factory == nullptr ||
            FAILED(factory->CreateBitmapFromMemory(static_cast<UINT>(decoded.width), static_cast<UINT>(decoded.height),
                                                   GUID_WICPixelFormat32bppBGR, from,
                                                   static_cast<UINT>(decoded.bytes.size()), decoded.bytes.data(),
                                                   bitmap.Out())) ||
            FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
            FAILED(scaler->Initialize(bitmap.Get(), static_cast<UINT>(scaledWidth), static_cast<UINT>(scaledHeight),
                                      WICBitmapInterpolationModeFant)) ||
            FAILED(scaler->CopyPixels(nullptr, to, static_cast<UINT>(scaled.size()), scaled.data()))) {
            reason = "its frames cannot be scaled";
            return false;
        }
        TurnInto(scaled.data(), 4, true, turns);
        return true;
    }

    std::unique_ptr<Clip> clip;
    Picture decoded;
    std::vector<std::uint8_t> scaled;
};

bool OpenClip(std::unique_ptr<InputFile> file, const PictureOptions& options, AnimationScan& scan,
              std::string& reason) {
    scan = AnimationScan{};
    auto clip = std::make_unique<Clip>();
    if (!clip->Open(std::move(file), reason)) return false;
    const bool turned = clip->Turns() % 2 != 0;
    const int width = turned ? clip->Height() : clip->Width();
    const int height = turned ? clip->Width() : clip->Height();
    if (!PlanClipFrames(width, height, clip->Milliseconds(), options, scan, reason)) return false;
    const std::uint32_t step = std::max(options.frameStep, kShortestFrameTime);
    scan.source = std::make_unique<ClipPictures>(std::move(clip), scan.width, scan.height, step);
    return true;
}

template <typename Function>
bool Find(const char* library, const char* name, Function& function, std::string& reason) {
    void* entry = platform::ModuleEntry(library, name, reason);
    function = reinterpret_cast<Function>(entry);
    return entry != nullptr;
}

struct Started {
    VideoClipReader reader{&OpenClip};
    bool started = false;
    std::string reason;
};

Started Start() {
    Started started;
    HRESULT(WINAPI * startup)(ULONG, DWORD) = nullptr;
    std::string reason;
    if (!Find("mfplat.dll", "MFStartup", startup, reason) ||
        !Find("mfplat.dll", "MFCreateAttributes", mf.createAttributes, reason) ||
        !Find("mfplat.dll", "MFCreateMediaType", mf.createMediaType, reason) ||
        !Find("mfplat.dll", "MFCreateMFByteStreamOnStream", mf.byteStreamOnStream, reason) ||
        !Find("mfreadwrite.dll", "MFCreateSourceReaderFromByteStream", mf.readerFromByteStream, reason)) {
        started.reason = "Media Foundation is not installed (" + reason + ")";
        return started;
    }
    if (!HoldProcessApartment()) {
        started.reason = "COM does not start";
        return started;
    }
    // Kept started to the end, as the apartment is; no sockets.
    if (const HRESULT result = startup(MF_VERSION, MFSTARTUP_LITE); FAILED(result)) {
        started.reason = "Media Foundation does not start: " + HresultReason(result);
        return started;
    }
    started.started = true;
    return started;
}

}  // namespace

bool OpenVideoClip(std::unique_ptr<InputFile> file, const PictureOptions& options, AnimationScan& scan,
                   std::string& reason) {
    if (OpenVideoClipReader(reason) == nullptr) return false;
    return OpenClip(std::move(file), options, scan, reason);
}

const VideoClipReader* OpenVideoClipReader(std::string& reason) {
    static const Started started = Start();
    if (!started.started) {
        reason = started.reason;
        return nullptr;
    }
    return &started.reader;
}

}  // namespace panelcast
