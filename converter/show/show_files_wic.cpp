// The show's files on Windows: PNGs and the animated GIF through the
// encoders of the Windows Imaging Component (WIC), streaming into the file
// the user named. The GIF's frame delays, disposal and loop go into WIC's
// metadata (/grctlext, /appext), which its encoder writes as the GIF's
// extensions.
#include "converter/show/show_files_wic.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "converter/output/user_file.h"
#include "converter/picture/wic_common.h"
#include "converter/show/gif_encoder.h"
#include "converter/show/show_files.h"

namespace panelcast {
namespace {

// The encoder's stream: the bytes go straight into the file, so neither a
// long GIF nor a large sheet is held in memory whole. Its owner outlives
// the encoder, so the count of references frees nothing.
class FileStream final : public ComStream {
public:
    explicit FileStream(std::FILE* file) : file(file) {}
    ~FileStream() = default;

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG* read) override {
        if (read) *read = 0;
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* written) override {
        const std::size_t count = std::fwrite(data, 1, size, file);
        if (written) *written = static_cast<ULONG>(count);
        return count == size ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        const int whence = origin == STREAM_SEEK_SET ? SEEK_SET : origin == STREAM_SEEK_CUR ? SEEK_CUR : SEEK_END;
        if (_fseeki64(file, move.QuadPart, whence) != 0) return STG_E_INVALIDFUNCTION;
        if (position) position->QuadPart = static_cast<ULONGLONG>(_ftelli64(file));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override {
        return std::fflush(file) == 0 ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        const long long here = _ftelli64(file);
        if (here < 0 || _fseeki64(file, 0, SEEK_END) != 0) return STG_E_INVALIDFUNCTION;
        stat->cbSize.QuadPart = static_cast<ULONGLONG>(_ftelli64(file));
        _fseeki64(file, here, SEEK_SET);
        return S_OK;
    }

private:
    std::FILE* file;
    ULONG references = 1;
};

// The file an encoder writes: hidden until Close, which renames it over
// the name only when every byte went in. Not closed, it goes again.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) {
        auto made = NewUserFile::Create(path, &failure);
        if (!made) return;
        created.emplace(std::move(*made));
        file = created->ToStream(&failure);
        if (!file) {
            created.reset();
            return;
        }
        stream.emplace(file);
    }
    ~OutputFile() {
        if (file) std::fclose(file);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Open() const { return file != nullptr; }
    IStream* Stream() { return &*stream; }
    const std::string& Failure() const { return failure; }
    // A write that failed shows up in the encoder as its own error: this
    // says what it was.
    bool WriteFailed() const { return file && std::ferror(file); }

    bool Close(std::string* error) {
        bool written = !std::ferror(file) && std::fflush(file) == 0;
        int savedErrno = errno;
        if (std::fclose(file) != 0 && written) {
            written = false;
            savedErrno = errno;
        }
        file = nullptr;
        if (written) return created->Commit(error);
        if (error)
            *error =
                std::string("cannot write the file whole: ") + std::strerror(savedErrno ? savedErrno : EIO);
        return false;
    }

private:
    std::optional<NewUserFile> created;
    std::FILE* file = nullptr;
    std::optional<FileStream> stream;
    std::string failure;
};

// A frame of an encoder, with the pixel format asked for: false when the
// encoder takes another.
HRESULT StartFrame(IWICBitmapEncoder* encoder, int width, int height, const WICPixelFormatGUID& wanted,
                   Com<IWICBitmapFrameEncode>& frame) {
    Com<IPropertyBag2> options;
    HRESULT result = encoder->CreateNewFrame(frame.Out(), options.Out());
    if (SUCCEEDED(result)) result = frame->Initialize(options.Get());
    if (SUCCEEDED(result)) result = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    WICPixelFormatGUID format = wanted;
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    if (SUCCEEDED(result) && format != wanted) result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    return result;
}

PROPVARIANT Bytes(const void* data, ULONG size) {
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_VECTOR | VT_UI1;
    value.caub.cElems = size;
    value.caub.pElems = static_cast<UCHAR*>(const_cast<void*>(data));
    return value;
}

// A frame's graphic control extension: its delay, and disposal 1 (the
// frame stays in place). Wine's GIF encoder has no metadata writer (it
// writes no extension at all): there the frames go without, each shown
// for the viewer's shortest time, and the rest of the GIF is as on Windows.
HRESULT SetFrameTiming(IWICBitmapFrameEncode* frame, std::uint32_t delay) {
    Com<IWICMetadataQueryWriter> metadata;
    HRESULT result = frame->GetMetadataQueryWriter(metadata.Out());
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_UI2;
    value.uiVal = static_cast<USHORT>(delay);
    if (SUCCEEDED(result)) result = metadata->SetMetadataByName(L"/grctlext/Delay", &value);
    PropVariantInit(&value);
    value.vt = VT_UI1;
    value.bVal = 1;
    if (SUCCEEDED(result)) result = metadata->SetMetadataByName(L"/grctlext/Disposal", &value);
    return result == E_NOTIMPL ? S_OK : result;
}

}  // namespace

bool WritePngWithWic(const std::string& path, int width, int height, PngPixels pixels,
                     const PngRowFiller& fill, std::string* error) {
    OutputFile out(path);
    if (!out.Open()) {
        if (error) *error = out.Failure();
        return false;
    }
    IWICImagingFactory* factory = WicFactory();
    if (!factory) {
        if (error) *error = "cannot encode the PNG: the Windows Imaging Component does not start";
        return false;
    }
    const UINT bytesPerPixel = pixels == PngPixels::Gray ? 1 : 3;
    const UINT stride = static_cast<UINT>(width) * bytesPerPixel;
    HRESULT result = S_OK;
    {
        Com<IWICBitmapEncoder> encoder;
        Com<IWICBitmapFrameEncode> frame;
        result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
        if (SUCCEEDED(result)) result = encoder->Initialize(out.Stream(), WICBitmapEncoderNoCache);
        if (SUCCEEDED(result))
            result = StartFrame(encoder.Get(), width, height,
                                pixels == PngPixels::Gray ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR,
                                frame);
        // A band of rows at a time: a sheet of 100 million pixels is never
        // copied whole.
        constexpr int kBand = 64;
        std::vector<std::uint8_t> band(static_cast<std::size_t>(stride) * kBand);
        for (int top = 0; SUCCEEDED(result) && top < height; top += kBand) {
            const int rows = std::min(kBand, height - top);
            for (int y = 0; y < rows; ++y) fill(top + y, band.data() + static_cast<std::size_t>(y) * stride);
            result = frame->WritePixels(static_cast<UINT>(rows), stride, stride * static_cast<UINT>(rows), band.data());
        }
        if (SUCCEEDED(result)) result = frame->Commit();
        if (SUCCEEDED(result)) result = encoder->Commit();
    }
    if (FAILED(result)) {
        if (error)
            *error = out.WriteFailed()
                         ? std::string("cannot write the file whole: ") + std::strerror(errno ? errno : EIO)
                         : "cannot encode the PNG: the Windows Imaging Component says " + HresultText(result);
        return false;
    }
    return out.Close(error);
}

bool WriteGrayPng(const GrayPicture& picture, const std::string& path, std::string* error) {
    std::string why;
    const bool written = WritePngWithWic(
        path, picture.width, picture.height, PngPixels::Gray,
        [&picture](int y, std::uint8_t* row) {
            const auto* levels = picture.levels.data() + static_cast<std::size_t>(y) * picture.width;
            for (int x = 0; x < picture.width; ++x) row[x] = GrayOfLevel(levels[x]);
        },
        &why);
    if (!written && error) *error = path + ": " + why;
    return written;
}

// WIC's GIF encoder, its palette the 16 levels. Each frame's delay and
// disposal, and the loop, go into its metadata.
struct ShowGifEncoder::State {
    OutputFile out;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICPalette> palette;
    std::string failure;

    explicit State(const std::string& path) : out(path) {
        if (!out.Open()) failure = out.Failure();
    }

    bool Fail(HRESULT result) {
        failure = out.WriteFailed() ? std::string("cannot write the file whole: ") + std::strerror(errno ? errno : EIO)
                                    : "cannot encode the GIF: the Windows Imaging Component says " +
                                          HresultText(result);
        return false;
    }

    bool Start(int, int) {
        if (!out.Open()) return false;
        IWICImagingFactory* factory = WicFactory();
        if (!factory) {
            failure = "cannot encode the GIF: the Windows Imaging Component does not start";
            return false;
        }
        WICColor colours[16];
        for (int level = 0; level < 16; ++level) {
            const WICColor gray = GrayOfLevel(static_cast<std::uint8_t>(level));
            colours[level] = 0xFF000000u | gray << 16 | gray << 8 | gray;
        }
        HRESULT result = factory->CreateEncoder(GUID_ContainerFormatGif, nullptr, encoder.Out());
        if (SUCCEEDED(result)) result = encoder->Initialize(out.Stream(), WICBitmapEncoderNoCache);
        if (SUCCEEDED(result)) result = factory->CreatePalette(palette.Out());
        if (SUCCEEDED(result)) result = palette->InitializeCustom(colours, 16);
        if (SUCCEEDED(result)) result = encoder->SetPalette(palette.Get());
        if (FAILED(result)) return Fail(result);
        // The NETSCAPE2.0 application extension: loop for ever (its data is
        // one sub-block of 3 bytes: 1, then a loop count of 0).
        Com<IWICMetadataQueryWriter> metadata;
        static const char kApplication[] = "NETSCAPE2.0";
        static const UCHAR kLoop[] = {3, 1, 0, 0, 0};
        PROPVARIANT application = Bytes(kApplication, 11), loop = Bytes(kLoop, sizeof kLoop);
        result = encoder->GetMetadataQueryWriter(metadata.Out());
        if (SUCCEEDED(result)) result = metadata->SetMetadataByName(L"/appext/Application", &application);
        if (SUCCEEDED(result)) result = metadata->SetMetadataByName(L"/appext/Data", &loop);
        // An encoder without metadata of its own still writes the frames.
        return true;
    }

    bool AddFrame(const GrayPicture& canvas, std::uint32_t delay) {
        Com<IWICBitmapFrameEncode> frame;
        HRESULT result = StartFrame(encoder.Get(), canvas.width, canvas.height, GUID_WICPixelFormat8bppIndexed, frame);
        if (SUCCEEDED(result)) result = frame->SetPalette(palette.Get());
        if (SUCCEEDED(result)) result = SetFrameTiming(frame.Get(), delay);
        const UINT stride = static_cast<UINT>(canvas.width);
        if (SUCCEEDED(result))
            result = frame->WritePixels(static_cast<UINT>(canvas.height), stride,
                                        stride * static_cast<UINT>(canvas.height),
                                        const_cast<BYTE*>(canvas.levels.data()));
        if (SUCCEEDED(result)) result = frame->Commit();
        return SUCCEEDED(result) || Fail(result);
    }

    bool Finish() {
        const HRESULT result = encoder->Commit();
        encoder.Reset();
        palette.Reset();
        if (FAILED(result)) return Fail(result);
        return out.Close(&failure);
    }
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
