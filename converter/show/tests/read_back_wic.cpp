// Reading back on Windows: WIC's decoders, each frame converted to BGRA.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

#include "converter/picture/wic_common.h"
#include "converter/show/tests/read_back.h"

namespace testing_support {
namespace {

using panelcast::Com;

// The length -1 makes both calls count the terminating null, so the last character is dropped at
// the end: "ab" gives length 3 and a string of 2.
std::wstring Wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

// The process's factory, the one the code under test uses.
IWICImagingFactory* Factory() { return panelcast::WicFactory(); }

// Leaves the opened decoder in decoder, or says in *error whether the factory or the file was at
// fault, so callers can return false without adding a message.
bool Decoder(const std::string& path, Com<IWICBitmapDecoder>& decoder, std::string* error) {
    if (!Factory()) {
        if (error) *error = "no WIC";
        return false;
    }
    if (FAILED(Factory()->CreateDecoderFromFilename(Wide(path).c_str(), nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder.Out()))) {
        if (error) *error = "WIC does not decode it";
        return false;
    }
    return true;
}

// Converting to BGRA gives 4 bytes a pixel whatever the frame is stored as. The converted picture
// has an alpha channel in every case, so whether the file has one is read from the format of the
// frame itself.
bool ReadFrame(IWICBitmapFrameDecode* frame, ReadPicture& picture, std::string* error) {
    UINT width = 0, height = 0;
    Com<IWICBitmapSource> bgra;
    if (FAILED(frame->GetSize(&width, &height)) ||
        FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, bgra.Out()))) {
        if (error) *error = "WIC does not convert the frame";
        return false;
    }
    // The cast comes first so that the product is computed in size_t and not in 32 bits. The rows
    // are packed, width * 4 bytes each, with no padding.
    std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
    if (FAILED(bgra->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()))) {
        if (error) *error = "WIC does not copy the pixels";
        return false;
    }
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    WICPixelFormatGUID format{};
    frame->GetPixelFormat(&format);
    // hasAlpha is only ever raised here, not cleared, so the result also depends on what picture
    // held on entry.
    for (const GUID& withAlpha : {GUID_WICPixelFormat32bppBGRA, GUID_WICPixelFormat32bppRGBA,
                                  GUID_WICPixelFormat32bppPBGRA, GUID_WICPixelFormat64bppRGBA})
        if (format == withAlpha) picture.hasAlpha = true;
    picture.grays.clear();
    // Each group of four bytes is blue, green, red and alpha. Alpha takes no part in the
    // comparison, and unequal colours give -1 as in the Linux reader.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        picture.grays.push_back(pixels[i] == pixels[i + 1] && pixels[i + 1] == pixels[i + 2] ? pixels[i] : -1);
    return true;
}

}  // namespace

// A PNG is read as a decoder's frame 0.
bool ReadPng(const std::string& path, ReadPicture& picture, std::string* error) {
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    if (!Decoder(path, decoder, error)) return false;
    if (FAILED(decoder->GetFrame(0, frame.Out()))) {
        if (error) *error = "no frame";
        return false;
    }
    return ReadFrame(frame.Get(), picture, error);
}

// Walks the frames first, then the metadata of the whole file for the loop. Frames are appended as
// they are read, so a failure at a later frame leaves the earlier ones in gif.
bool ReadGifFile(const std::string& path, ReadGif& gif, std::string* error) {
    Com<IWICBitmapDecoder> decoder;
    if (!Decoder(path, decoder, error)) return false;
    UINT count = 0;
    decoder->GetFrameCount(&count);
    bool allDelays = true;
    for (UINT i = 0; i < count; ++i) {
        Com<IWICBitmapFrameDecode> frame;
        ReadPicture picture;
        if (FAILED(decoder->GetFrame(i, frame.Out())) || !ReadFrame(frame.Get(), picture, error))
            return false;
        gif.frames.push_back(picture);
        Com<IWICMetadataQueryReader> metadata;
        // Initialised before the query and cleared after it in each round, so that clearing is
        // valid even when the query fails and never fills it.
        PROPVARIANT value;
        PropVariantInit(&value);
        // The delay is an unsigned 16-bit count of hundredths of a second, the unit the Linux
        // reader delivers too.
        if (SUCCEEDED(frame->GetMetadataQueryReader(metadata.Out())) &&
            SUCCEEDED(metadata->GetMetadataByName(L"/grctlext/Delay", &value)) && value.vt == VT_UI2)
            gif.delays.push_back(value.uiVal);
        else
            allDelays = false;
        PropVariantClear(&value);
    }
    // With one delay missing, the later ones would no longer stand at their frame's index, so the
    // list is either complete or empty. The GIF test takes an empty list as a sign that no
    // extensions were written.
    if (!allDelays) gif.delays.clear();
    // The canvas size is taken from the first frame, not from the file's logical screen.
    if (!gif.frames.empty()) {
        gif.width = gif.frames[0].width;
        gif.height = gif.frames[0].height;
    }
    Com<IWICMetadataQueryReader> metadata;
    PROPVARIANT application, data;
    PropVariantInit(&application);
    PropVariantInit(&data);
    // Data starts with the sub-block's length byte, so the repeat count is in bytes 2 and 3, one
    // further on than in giflib's block: 3, 1, 0, 0 loops forever. The types and element counts
    // are tested before the bytes are read.
    if (SUCCEEDED(decoder->GetMetadataQueryReader(metadata.Out())) &&
        SUCCEEDED(metadata->GetMetadataByName(L"/appext/Application", &application)) &&
        SUCCEEDED(metadata->GetMetadataByName(L"/appext/Data", &data)) && application.vt == (VT_VECTOR | VT_UI1) &&
        application.caub.cElems == 11 && std::memcmp(application.caub.pElems, "NETSCAPE2.0", 11) == 0 &&
        data.vt == (VT_VECTOR | VT_UI1) && data.caub.cElems >= 4 && data.caub.pElems[2] == 0 &&
        data.caub.pElems[3] == 0)
        gif.loops = true;
    PropVariantClear(&application);
    PropVariantClear(&data);
    return true;
}

}  // namespace testing_support
