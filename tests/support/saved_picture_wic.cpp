// Pictures encoded by WIC into a stream in memory, from 24-bit BGR rows.
#include <objbase.h>
#include <wincodec.h>

#include <vector>

#include "converter/picture/wic_common.h"
#include "tests/support/saved_picture.h"

namespace testing_support {

Bytes SavedBySystem(int width, int height, SavedType type,
                    const std::function<std::uint32_t(int, int)>& colour) {
    // The process's factory, the one the decoder under test uses.
    IWICImagingFactory* factory = panelcast::WicFactory();
    panelcast::Com<IStream> stream;
    panelcast::Com<IWICBitmapEncoder> encoder;
    panelcast::Com<IWICBitmapFrameEncode> frame;
    // The chain stops at the first failure, so each call can rely on the objects made before it.
    // TRUE ties the stream's memory to the stream: it is freed with the last reference.
    if (!factory || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) ||
        FAILED(factory->CreateEncoder(
            type == SavedType::Jpeg ? GUID_ContainerFormatJpeg : GUID_ContainerFormatPng, nullptr,
            encoder.Out())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Out(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))))
        return {};
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may put another format in place of the one asked for, and still succeed. The
    // rows below are laid out as 24-bit BGR, so any other answer ends here.
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return {};
    // Rows are packed without padding: a width of 5 gives 15 bytes.
    const UINT stride = static_cast<UINT>(3 * width);
    std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = colour(x, y);
            BYTE* p = pixels.data() + static_cast<std::size_t>(y) * stride + 3 * x;
            // Blue comes first in memory: 0x112233 is stored as 33 22 11.
            p[0] = static_cast<BYTE>(rgb);
            p[1] = static_cast<BYTE>(rgb >> 8);
            p[2] = static_cast<BYTE>(rgb >> 16);
        }
    // The frame has to be committed before the encoder, and the stream holds a complete file only
    // after both.
    if (FAILED(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(pixels.size()),
                                  pixels.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return {};
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return {};
    Bytes bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    const LARGE_INTEGER start{};
    ULONG got = 0;
    // Writing has moved the stream's position, so it goes back to the start before reading. A
    // short read counts as a failure, never as a shorter picture.
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got)) || got != bytes.size())
        return {};
    return bytes;
}

}  // namespace testing_support
