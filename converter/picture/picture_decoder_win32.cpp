// The picture decoder on Windows: the Windows Imaging Component (WIC)
// decodes, converts to 8-bit BGRA and scales; what WIC leaves to its callers
// or does differently from one system to the next is done here on the
// bytes: the size a header asks for is checked before WIC allocates, a GIF's
// first frame is placed on its logical screen, the EXIF orientation is read
// and applied by the project, and a BMP is drawn opaque.
#include "converter/picture/picture_decoder.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

#include "converter/output/little_endian.h"
#include "converter/picture/decoder_common.h"
#include "converter/picture/exif_orientation.h"
#include "converter/picture/fit.h"
#include "converter/picture/memory_picture.h"
#include "converter/picture/picture_stream.h"
#include "converter/picture/tiff_reader.h"
#include "converter/picture/wic_common.h"

namespace panelcast {

// The pixels a RasterPicture holds on Windows: R, G, B, A bytes, rows top
// first without padding.
struct RasterPicture::Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

using namespace decoding;

namespace {

std::uint32_t Be16(const std::uint8_t* at) { return (std::uint32_t{at[0]} << 8) | at[1]; }
std::uint32_t Be32(const std::uint8_t* at) { return (Be16(at) << 16) | Be16(at + 2); }

// The CRC-32 of PNG chunks (and of zlib, gzip, ...).
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The size the header of data says the picture has, where it is read
// without decoding: some of WIC's decoders allocate the whole picture (or
// read it whole) as soon as they are opened. False when it is not known
// here; the size WIC gives is checked then, before any pixel is copied.
bool HeaderSize(const char* loader, const std::uint8_t* data, std::size_t size, std::int64_t& width,
                std::int64_t& height) {
    if (std::strcmp(loader, "png") == 0) {
        // The signature, then IHDR: length, type, width, height (big-endian).
        // A header whose checksum fails tells no size: the decoder refuses
        // it as damaged.
        if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0 || Crc32(data + 12, 17) != Be32(data + 29))
            return false;
        width = Be32(data + 16);
        height = Be32(data + 20);
        return true;
    }
    if (std::strcmp(loader, "gif") == 0) {
        if (size < 10) return false;
        width = Le16At(data + 6);
        height = Le16At(data + 8);
        return true;
    }
    if (std::strcmp(loader, "jpeg") == 0) {
        // The first start of frame: SOF0 to SOF15 but DHT (C4), JPG (C8)
        // and DAC (CC); height, then width.
        std::size_t at = 2;
        while (at + 9 <= size && data[at] == 0xFF) {
            const std::uint8_t marker = data[at + 1];
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            if (marker == 0xDA || marker == 0xD9) return false;
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                height = Be16(data + at + 5);
                width = Be16(data + at + 7);
                return true;
            }
            at += 2 + Be16(data + at + 2);
        }
        return false;
    }
    if (std::strcmp(loader, "tiff") == 0) {
        std::uint32_t w = 0, h = 0;
        if (!TiffFirstDirectoryNumber(data, size, 256, w) || !TiffFirstDirectoryNumber(data, size, 257, h))
            return false;
        width = w;
        height = h;
        return true;
    }
    return false;
}

// The WIC container format of the format's decoder; null when WIC has none.
const GUID* ContainerOf(const char* loader) {
    struct Pair {
        const char* loader;
        const GUID* container;
    };
    static const Pair kPairs[] = {
        {"gif", &GUID_ContainerFormatGif},   {"bmp", &GUID_ContainerFormatBmp},
        {"png", &GUID_ContainerFormatPng},   {"jpeg", &GUID_ContainerFormatJpeg},
        {"tiff", &GUID_ContainerFormatTiff}, {"ico", &GUID_ContainerFormatIco},
        {"webp", &GUID_ContainerFormatWebp}, {"heif/avif", &GUID_ContainerFormatHeif},
    };
    for (const Pair& pair : kPairs)
        if (std::strcmp(pair.loader, loader) == 0) return pair.container;
    return nullptr;
}

std::string NoDecoderReason(const PictureFormat& format) {
    return std::string("no decoder for ") + format.name +
           " pictures is installed (Windows reads them through the Windows Imaging Component)";
}

// The size a picture stored width x height is scaled to so that, turned
// upright by orientation, it is the upright picture fitted into box.
PictureSize StoredFit(int width, int height, int orientation, PictureSize box) {
    const bool swap = OrientationSwapsSides(orientation);
    const PictureSize fitted = FittedSize(swap ? PictureSize{height, width} : PictureSize{width, height}, box);
    return swap ? PictureSize{fitted.height, fitted.width} : fitted;
}

// The pixels of source, width x height, as 8-bit BGRA (premultiplied when
// asked) into bytes; false when WIC cannot give them.
bool CopyBgra(IWICBitmapSource* source, UINT width, UINT height, std::vector<std::uint8_t>& bytes) {
    const std::size_t stride = std::size_t{width} * 4;
    bytes.resize(stride * height);
    return SUCCEEDED(source->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bytes.size()),
                                        bytes.data()));
}

// BGRA to RGBA in place; the colour of a pixel WIC gave premultiplied is
// divided by its alpha again, and that of a transparent pixel of a
// palette (GIF) is 0, as a transparent index has no colour.
void ToRgba(std::vector<std::uint8_t>& bytes, bool premultiplied, bool clearTransparent) {
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        std::uint8_t* p = &bytes[i];
        std::swap(p[0], p[2]);
        const unsigned a = p[3];
        if (a == 0 && clearTransparent) {
            p[0] = p[1] = p[2] = 0;
        } else if (premultiplied && a != 0 && a != 0xFF) {
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
        }
    }
}

// The picture turned upright: a new buffer, or the same when orientation
// is 1.
void TurnUpright(RasterPicture::Pixels& pixels, int orientation) {
    if (orientation == 1) return;
    const int width = pixels.width, height = pixels.height;
    const bool swap = OrientationSwapsSides(orientation);
    RasterPicture::Pixels turned;
    turned.width = swap ? height : width;
    turned.height = swap ? width : height;
    turned.bytes.resize(pixels.bytes.size());
    for (int y = 0; y < turned.height; ++y) {
        for (int x = 0; x < turned.width; ++x) {
            const StoredPixel from = StoredPixelOf(orientation, x, y, width, height);
            std::memcpy(&turned.bytes[(static_cast<std::size_t>(y) * turned.width + x) * 4],
                        &pixels.bytes[(static_cast<std::size_t>(from.y) * width + from.x) * 4], 4);
        }
    }
    pixels = std::move(turned);
}

// A GIF given whole: its first frame on the logical screen, transparent
// around it, as the frame is placed there by its image descriptor. A frame
// cut out by the walker fills its narrowed screen and stays as it is.
void PlaceGifFrame(const std::uint8_t* data, std::size_t size, RasterPicture::Pixels& pixels) {
    if (size < kGifHeaderLength) return;
    const int screenWidth = Le16At(data + 6), screenHeight = Le16At(data + 8);
    GifStream stream;
    stream.gifData = data;
    stream.gifSize = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
    if (data[10] & 0x80) stream.globalColorTableSize = 3 * (2 << (data[10] & 7));
    stream.gifPos = stream.FirstBlockPos();
    while (stream.BlockKind() != GifBlockKind::Image)
        if (!stream.SkipBlock()) return;
    if (std::uint64_t{stream.gifPos} + 9 > size) return;
    const int left = Le16At(data + stream.gifPos + 1), top = Le16At(data + stream.gifPos + 3);
    if (left == 0 && top == 0 && pixels.width == screenWidth && pixels.height == screenHeight) return;
    if (screenWidth == 0 || screenHeight == 0) return;
    RasterPicture::Pixels screen;
    screen.width = screenWidth;
    screen.height = screenHeight;
    screen.bytes.assign(static_cast<std::size_t>(screenWidth) * screenHeight * 4, 0);
    for (int y = 0; y < pixels.height && top + y < screenHeight; ++y) {
        const int count = std::min(pixels.width, screenWidth - left);
        if (count <= 0) break;
        std::memcpy(&screen.bytes[(static_cast<std::size_t>(top + y) * screenWidth + left) * 4],
                    &pixels.bytes[static_cast<std::size_t>(y) * pixels.width * 4], static_cast<std::size_t>(count) * 4);
    }
    pixels = std::move(screen);
}

// The decoder of data as WIC's decoder for container reads it, or null.
bool OpenDecoder(IWICImagingFactory* factory, const GUID& container, const std::uint8_t* data, std::size_t size,
                 Com<IWICStream>& stream, Com<IWICBitmapDecoder>& decoder, bool& installed) {
    installed = true;
    if (size > MAXDWORD) return false;
    if (FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))))
        return false;
    if (FAILED(factory->CreateDecoder(container, nullptr, decoder.Out()))) {
        installed = false;
        return false;
    }
    return SUCCEEDED(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand));
}

// The frame that stands for the picture: the first, but of an icon file the
// largest of its pictures (the first of those of one size).
bool PickFrame(IWICBitmapDecoder* decoder, bool icon, Com<IWICBitmapFrameDecode>& frame) {
    if (FAILED(decoder->GetFrame(0, frame.Out()))) return false;
    UINT count = 1;
    if (!icon || FAILED(decoder->GetFrameCount(&count))) return true;
    UINT bestWidth = 0, bestHeight = 0;
    frame->GetSize(&bestWidth, &bestHeight);
    for (UINT k = 1; k < count; ++k) {
        Com<IWICBitmapFrameDecode> other;
        UINT width = 0, height = 0;
        if (FAILED(decoder->GetFrame(k, other.Out())) || FAILED(other->GetSize(&width, &height))) continue;
        if (std::uint64_t{width} * height > std::uint64_t{bestWidth} * bestHeight) {
            bestWidth = width;
            bestHeight = height;
            frame = std::move(other);
        }
    }
    return true;
}

}  // namespace

RasterPicture::RasterPicture(std::unique_ptr<Pixels> pixels, bool opaque)
    : pixels(std::move(pixels)), opaque(opaque) {}

RasterPicture::~RasterPicture() = default;

PixelRows RasterPicture::Rows() const {
    PixelRows rows;
    rows.bytes = pixels->bytes.data();
    rows.width = pixels->width;
    rows.height = pixels->height;
    rows.stride = pixels->width * 4;
    rows.channels = 4;
    rows.alpha = !opaque;
    return rows;
}

std::unique_ptr<RasterPicture> DecodeRasterAs(const PictureFormat& format, const std::uint8_t* data,
                                              std::size_t size, std::string& reason,
                                              const DecodeRequest& request) {
    const std::string name = format.name;
    const bool isBmp = std::strcmp(format.loader, "bmp") == 0;
    const bool isGif = std::strcmp(format.loader, "gif") == 0;
    const PictureSize box{request.fitWidth, request.fitHeight};
    const bool fit = box.width > 0 && box.height > 0;
    const std::int64_t limit = fit ? kMaxFittedDecodePixels : kMaxPicturePixels;
    auto tooLarge = [&](std::int64_t width, std::int64_t height) {
        return fit ? TooLargeToFitReason(width, height, static_cast<std::uint64_t>(width * height) * 4)
                   : TooLargeReason(width, height);
    };
    PictureStream walked;
    if (!WalkBeforeDecoding(format, data, size, walked, reason)) return nullptr;
    // Without fitting, a side over maxSide (when set) is refused as soon as
    // the size is known.
    auto overSide = [&](std::int64_t width, std::int64_t height) {
        return !fit && request.maxSide > 0 && (width > request.maxSide || height > request.maxSide);
    };
    auto overSideReason = [&](std::int64_t width, std::int64_t height) {
        return "the picture is " + SizeText(width, height) + ", and a DOB image holds at most " +
               std::to_string(request.maxSide) + " x " + std::to_string(request.maxSide);
    };
    const GUID* container = ContainerOf(format.loader);
    if (container == nullptr) {
        reason = NoDecoderReason(format);
        return nullptr;
    }
    std::vector<std::uint8_t> bmpCopy;
    if (isBmp) {
        if (!BmpHeaderMayBeRight(data, size, fit, reason)) return nullptr;
        // The 52- and 56-byte headers hold the colour masks of bit fields
        // where a 40-byte header is followed by them, which is the one that
        // every BMP decoder reads (Wine's reads no other with masks). The
        // pixels are found by the file header's offset either way.
        const std::uint32_t header = Le32At(data + 14);
        if ((header == 52 || header == 56) && size >= 54 && Le32At(data + 30) == 3) {
            bmpCopy.assign(data, data + size);
            bmpCopy[14] = 40;
            data = bmpCopy.data();
        }
    }
    if (std::int64_t width = 0, height = 0; HeaderSize(format.loader, data, size, width, height)) {
        if (width * height > limit) {
            reason = tooLarge(width, height);
            return nullptr;
        }
        if (overSide(width, height)) {
            reason = overSideReason(width, height);
            return nullptr;
        }
    }
    IWICImagingFactory* factory = WicFactory();
    if (factory == nullptr) {
        reason = "the Windows Imaging Component cannot be started";
        return nullptr;
    }
    const std::string damaged = "the " + name + " data is damaged";
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    bool installed = true;
    if (!OpenDecoder(factory, *container, data, size, stream, decoder, installed)) {
        reason = installed ? damaged : NoDecoderReason(format);
        return nullptr;
    }
    Com<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (!PickFrame(decoder.Get(), std::strcmp(format.loader, "ico") == 0, frame) ||
        FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) {
        reason = damaged;
        return nullptr;
    }
    if (std::int64_t{width} * height > limit) {
        reason = tooLarge(width, height);
        return nullptr;
    }
    if (overSide(width, height)) {
        reason = overSideReason(width, height);
        return nullptr;
    }
    // WIC applies no EXIF orientation (and Wine's WIC does not tell it):
    // it is read from the file's own bytes.
    int orientation = 1;
    if (request.upright) {
        if (std::strcmp(format.loader, "jpeg") == 0) orientation = JpegOrientation(data, size);
        if (std::strcmp(format.loader, "tiff") == 0) orientation = TiffHeaderOrientation(data, size);
        if (std::strcmp(format.loader, "webp") == 0) orientation = WebpOrientation(data, size);
    }
    const PictureSize target = fit ? StoredFit(static_cast<int>(width), static_cast<int>(height), orientation, box)
                                   : PictureSize{static_cast<int>(width), static_cast<int>(height)};
    const bool scaled = target != PictureSize{static_cast<int>(width), static_cast<int>(height)};
    // Scaled, the colours are averaged premultiplied, so that no colour of a
    // transparent pixel bleeds into its neighbours.
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), scaled ? GUID_WICPixelFormat32bppPBGRA : GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        reason = std::string("the ") + format.name + " picture has pixels of a kind that is not read";
        return nullptr;
    }
    IWICBitmapSource* source = converter.Get();
    Com<IWICBitmapScaler> scaler;
    if (scaled) {
        // Fant's filter averages every source pixel an output pixel covers,
        // as a reduction to a few percent needs to keep fine detail from
        // turning into moiré.
        if (FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
            FAILED(scaler->Initialize(converter.Get(), static_cast<UINT>(target.width),
                                      static_cast<UINT>(target.height), WICBitmapInterpolationModeFant))) {
            reason = "there is not enough memory to fit the picture to the panel";
            return nullptr;
        }
        source = scaler.Get();
    }
    auto pixels = std::make_unique<RasterPicture::Pixels>();
    pixels->width = target.width;
    pixels->height = target.height;
    if (!CopyBgra(source, static_cast<UINT>(target.width), static_cast<UINT>(target.height), pixels->bytes)) {
        reason = damaged;
        return nullptr;
    }
    // Given only once the decoder has made a picture of the data: when it
    // fails, its own reason says more.
    if (walked.endsEarly) {
        reason = kEndsEarlyReason;
        return nullptr;
    }
    ToRgba(pixels->bytes, scaled, isGif);
    if (isGif) PlaceGifFrame(data, size, *pixels);
    TurnUpright(*pixels, orientation);
    // A BMP is drawn opaque: many writers leave the fourth byte of 32-bit
    // pixels 0, which read as alpha would make the picture vanish.
    return std::make_unique<RasterPicture>(std::move(pixels), isBmp);
}

std::uint32_t TiffPageCount(const std::uint8_t* data, std::size_t size) {
    IWICImagingFactory* factory = WicFactory();
    if (factory == nullptr) return 0;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    bool installed = true;
    UINT count = 0;
    if (!OpenDecoder(factory, GUID_ContainerFormatTiff, data, size, stream, decoder, installed) ||
        FAILED(decoder->GetFrameCount(&count)))
        return 0;
    return count;
}

bool FitBitmap(const Bitmap& bitmap, PictureSize box, Bitmap& fitted) {
    const PictureSize size = FittedSize({bitmap.width, bitmap.height}, box);
    if (size == PictureSize{bitmap.width, bitmap.height}) {
        fitted = bitmap;
        return true;
    }
    IWICImagingFactory* factory = WicFactory();
    if (factory == nullptr) return false;
    // 0x00RRGGBB values lie in memory as B, G, R and an unused byte: WIC's
    // 32-bit BGR.
    Com<IWICBitmap> source;
    Com<IWICBitmapScaler> scaler;
    const UINT stride = static_cast<UINT>(bitmap.width) * 4;
    if (FAILED(factory->CreateBitmapFromMemory(
            static_cast<UINT>(bitmap.width), static_cast<UINT>(bitmap.height), GUID_WICPixelFormat32bppBGR, stride,
            stride * static_cast<UINT>(bitmap.height),
            reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(bitmap.pixels.data())), source.Out())) ||
        FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
        FAILED(scaler->Initialize(source.Get(), static_cast<UINT>(size.width), static_cast<UINT>(size.height),
                                  WICBitmapInterpolationModeFant)))
        return false;
    Bitmap result;
    result.width = size.width;
    result.height = size.height;
    result.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    const UINT outStride = static_cast<UINT>(size.width) * 4;
    if (FAILED(scaler->CopyPixels(nullptr, outStride, outStride * static_cast<UINT>(size.height),
                                  reinterpret_cast<BYTE*>(result.pixels.data()))))
        return false;
    for (std::uint32_t& pixel : result.pixels) pixel &= 0x00FFFFFF;
    fitted = std::move(result);
    return true;
}

}  // namespace panelcast
