#include "converter/picture/picture_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "converter/output/little_endian.h"
#include "converter/picture/bmp_reader.h"
#include "converter/picture/decoder_common.h"
#include "converter/picture/exif_orientation.h"
#include "converter/picture/fit.h"
#include "converter/picture/picture_header.h"
#include "converter/picture/picture_stream.h"
#include "converter/picture/pixbuf_raster.h"
#include "converter/picture/png_reader.h"
#include "converter/picture/row_scaler.h"
#include "converter/picture/scaled_jpeg.h"
#include "converter/picture/tiff_reader.h"

namespace panelcast {

using namespace decoding;

namespace {

void DropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The loaders report damaged files through the log as well as through their
// error; the error is what the user is told.
void SilenceDecoderLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_handler(
            "GdkPixbuf",
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            DropLogMessage, nullptr);
    });
}

struct LoaderDeleter {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};

struct PixbufDeleter {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

bool IsPlainRgb(const GdkPixbuf* pixbuf) {
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    return gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
           gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_width(pixbuf) > 0 &&
           gdk_pixbuf_get_height(pixbuf) > 0 && channels >= (gdk_pixbuf_get_has_alpha(pixbuf) ? 4 : 3);
}

PixelRows RowsOf(const GdkPixbuf* pixbuf, bool opaque) {
    PixelRows rows;
    rows.bytes = gdk_pixbuf_read_pixels(pixbuf);
    rows.width = gdk_pixbuf_get_width(pixbuf);
    rows.height = gdk_pixbuf_get_height(pixbuf);
    rows.stride = gdk_pixbuf_get_rowstride(pixbuf);
    rows.channels = gdk_pixbuf_get_n_channels(pixbuf);
    rows.alpha = gdk_pixbuf_get_has_alpha(pixbuf) && !opaque;
    return rows;
}

// What the loader told about the size, and whether it was stopped there.
struct SizeGuard {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool refused = false;
    // A box to draw a scalable picture into; 0 x 0 for its own size.
    PictureSize drawWithin;
    // Decoded for fitting: bounded by memory, not by the plain pixel limit.
    bool fitted = false;
    // Asks the loader for 1/denom of each side (rounded up), which the JPEG
    // loader turns into a scaled decode.
    int denom = 1;
    // Without fitting, a side over maxSide (when set) is refused as soon
    // as the size is known; overSide tells that refusal from the others.
    int maxSide = 0;
    bool overSide = false;
    // Asked for the memory of the decode once its size is known; what it
    // gave is held until the picture is made.
    DecodeMemory* memory = nullptr;
    DecodeMemoryHold held;
};

std::string OverSideReason(std::int64_t width, std::int64_t height, int maxSide) {
    return "the picture is " + SizeText(width, height) + ", and a DOB image holds at most " +
           std::to_string(maxSide) + " x " + std::to_string(maxSide);
}

// Records that the picture is made width x height and whether that is
// refused.
bool Refuses(SizeGuard& guard, std::int64_t width, std::int64_t height) {
    guard.width = width;
    guard.height = height;
    const std::int64_t limit = guard.fitted ? kMaxFittedDecodePixels : kMaxPicturePixels;
    const bool tooLarge = width <= 0 || height <= 0 || width * height > limit;
    guard.overSide = !tooLarge && !guard.fitted && guard.maxSide > 0 &&
                     (width > guard.maxSide || height > guard.maxSide);
    guard.refused = tooLarge || guard.overSide;
    return guard.refused;
}

// byRows: the picture was to be fitted as its rows are decoded.
std::string RefusalReason(const SizeGuard& guard, bool byRows = false) {
    if (guard.overSide) return OverSideReason(guard.width, guard.height, guard.maxSide);
    if (guard.fitted && byRows) return TooLargeToFitByRowsReason(guard.width, guard.height);
    return guard.fitted ? TooLargeToFitReason(guard.width, guard.height,
                                              static_cast<std::uint64_t>(guard.width * guard.height) * 4)
                        : TooLargeReason(guard.width, guard.height);
}

// The loaders call this once they know the picture's size and before they
// allocate its pixels. A size of 0 x 0 tells them to stop there.
// The size a picture drawn at any size (SVG) is drawn at to fill box,
// keeping its aspect ratio: larger than its own size as well as smaller, so
// that a 16 x 16 icon is as large on the panel as any fitted picture.
PictureSize FilledSize(PictureSize picture, PictureSize box) {
    const double scale = std::min(static_cast<double>(box.width) / picture.width,
                                  static_cast<double>(box.height) / picture.height);
    auto side = [scale](int length, int limit) {
        return std::clamp(static_cast<int>(std::lround(length * scale)), 1, limit);
    };
    return {side(picture.width, box.width), side(picture.height, box.height)};
}

void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto* guard = static_cast<SizeGuard*>(data);
    PictureSize drawn{width, height};
    if (width > 0 && height > 0 && guard->drawWithin.width > 0 && guard->drawWithin.height > 0)
        drawn = FilledSize(drawn, guard->drawWithin);
    else if (width > 0 && height > 0 && guard->denom > 1)
        drawn = {(width + guard->denom - 1) / guard->denom, (height + guard->denom - 1) / guard->denom};
    if (Refuses(*guard, drawn.width, drawn.height))
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    else if (drawn.width != width || drawn.height != height)
        gdk_pixbuf_loader_set_size(loader, drawn.width, drawn.height);
}

using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

// The picture of data as format's GdkPixbuf loader decodes it, or null with
// the reason. A TIFF that loader does not read (tiles among them) is read
// through libtiff into tiffPage instead.
PixbufPtr DecodeWithLoader(const PictureFormat& format, const std::uint8_t* data, std::size_t size,
                           SizeGuard& guard, std::string& reason, std::unique_ptr<RasterPicture>& tiffPage) {
    const std::string name = format.name;
    if (std::strcmp(format.loader, "bmp") == 0) {
        if (!BmpHeaderMayBeRight(data, size, guard.fitted, reason)) return nullptr;
    }
    // Some loaders tell the size only once they have inflated or decoded
    // the whole picture: it is read from the header first.
    if (const DeclaredSize declared = DeclaredSizeOf(format, data, size);
        declared.read == HeaderRead::Size) {
        if (Refuses(guard, declared.width, declared.height)) {
            reason = RefusalReason(guard);
            return nullptr;
        }
        // The loader's pixels, four bytes each at most.
        const auto pixels = static_cast<std::uint64_t>(declared.width * declared.height);
        guard.held = DecodeMemoryHold(guard.memory, pixels * 4);
    }
    SilenceDecoderLog();
    // The loader is named by the signature: guessing it through the MIME
    // database would take a lock of the whole process, and a text format
    // must never be picked.
    std::unique_ptr<GdkPixbufLoader, LoaderDeleter> loader(gdk_pixbuf_loader_new_with_type(format.loader, nullptr));
    if (!loader) {
        reason = "no decoder for " + name + " pictures is installed (install the Debian package " +
                 format.package + ")";
        return nullptr;
    }
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &guard);
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), data, size, &error);
    std::string why = error && error->message ? error->message : "";
    g_clear_error(&error);
    // Closing is needed even after a failed write, or the loader complains
    // when it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
    if (why.empty() && error && error->message) why = error->message;
    g_clear_error(&error);
    if (guard.refused) {
        reason = RefusalReason(guard);
        return nullptr;
    }
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // GdkPixbuf's TIFF loader leaves out what libtiff itself reads (tiled
    // pages among them): those are read through libtiff's RGBA interface.
    if (pixbuf == nullptr && name == "TIFF") {
        std::string tiffReason;
        tiffPage = ReadTiffFirstPage(data, size, tiffReason);
        if (!tiffPage) reason = tiffReason;
        return nullptr;
    }
    if (pixbuf == nullptr) {
        reason = "the " + name + " data is damaged" + (why.empty() ? "" : ": " + why);
        return nullptr;
    }
    return PixbufPtr(static_cast<GdkPixbuf*>(g_object_ref(pixbuf)));
}

// A plain BMP (bmp_reader.h) within the bounds the loader is held to; null
// for any other, which the loader decodes or refuses with the reason.
std::unique_ptr<RasterPicture> ReadPlainBmpWithin(const std::uint8_t* data, std::size_t size, SizeGuard& guard) {
    if (std::string refused; !BmpHeaderMayBeRight(data, size, guard.fitted, refused)) return nullptr;
    const auto layout = PlainBmpLayoutOf(data, size);
    if (!layout || Refuses(guard, layout->width, layout->height)) return nullptr;
    guard.held = DecodeMemoryHold(guard.memory, std::uint64_t{3} * static_cast<std::uint64_t>(layout->width) *
                                                    static_cast<std::uint64_t>(layout->height));
    auto bmp = ReadPlainBmp(data, *layout);
    if (!bmp) return nullptr;
    // A BMP is drawn opaque, as the loader's are below.
    return std::make_unique<RasterPicture>(std::make_unique<RasterPicture::Pixels>(std::move(*bmp)), true);
}

bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The size a picture stored width x height is scaled to so that, turned
// upright by orientation, it is the upright picture fitted into box.
PictureSize StoredFit(int width, int height, int orientation, PictureSize box) {
    const bool swap = SwapsSides(orientation);
    const PictureSize fitted = FittedSize(swap ? PictureSize{height, width} : PictureSize{width, height}, box);
    return swap ? PictureSize{fitted.height, fitted.width} : fitted;
}

// The picture as stored, scaled to target with the best filter and then
// turned upright: scaled first, so the turn copies the small picture. Null
// when memory runs out.
PixbufPtr ScaleAndTurn(PixbufPtr stored, PictureSize target, int orientation) {
    PixbufPtr scaled;
    if (target == PictureSize{gdk_pixbuf_get_width(stored.get()), gdk_pixbuf_get_height(stored.get())}) {
        scaled = std::move(stored);
    } else {
        // A reduction to a few percent: every output pixel must average its
        // whole footprint, or fine detail turns into moiré.
        scaled.reset(gdk_pixbuf_scale_simple(stored.get(), target.width, target.height, GDK_INTERP_HYPER));
        stored.reset();
        if (!scaled) return nullptr;
    }
    if (orientation == 1) return scaled;
    // The decoder's own turn, which reads the orientation from this option.
    const std::string value = std::to_string(orientation);
    gdk_pixbuf_remove_option(scaled.get(), "orientation");
    gdk_pixbuf_set_option(scaled.get(), "orientation", value.c_str());
    return PixbufPtr(gdk_pixbuf_apply_embedded_orientation(scaled.get()));
}

int OrientationOption(const GdkPixbuf* pixbuf) {
    const gchar* value = gdk_pixbuf_get_option(const_cast<GdkPixbuf*>(pixbuf), "orientation");
    const int orientation = value ? std::atoi(value) : 1;
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// Fits the rows a decoder hands over into a new GdkPixbuf as they come.
class FittingSink : public RowSink {
public:
    FittingSink(PictureSize box, SizeGuard& guard) : box(box), guard(guard) {}

    bool Begin(int width, int height, int channels) override {
        if (Refuses(guard, width, height)) {
            why = RefusalReason(guard, true);
            return false;
        }
        this->width = width;
        this->channels = channels;
        const PictureSize target = FittedSize({width, height}, box);
        fitted.reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, channels == 4, 8, target.width, target.height));
        if (!fitted) {
            why = "there is not enough memory to fit the picture to the panel";
            return false;
        }
        if (target == PictureSize{width, height}) return true;
        // The decoder's frame is left by longjmp, not by an exception.
        try {
            scaler = std::make_unique<RowScaler>(width, height, target.width, target.height, channels,
                                                 gdk_pixbuf_get_pixels(fitted.get()),
                                                 static_cast<std::size_t>(gdk_pixbuf_get_rowstride(fitted.get())));
        } catch (const std::bad_alloc&) {
            why = "there is not enough memory to fit the picture to the panel";
            return false;
        }
        return true;
    }

    void Row(const std::uint8_t* row) override {
        if (scaler) {
            scaler->AddRow(row);
        } else if (rows < gdk_pixbuf_get_height(fitted.get())) {
            std::memcpy(gdk_pixbuf_get_pixels(fitted.get()) +
                            static_cast<std::size_t>(rows) * gdk_pixbuf_get_rowstride(fitted.get()),
                        row, static_cast<std::size_t>(width) * channels);
        }
        ++rows;
    }

    // Why Begin stopped the decoder; empty when it did not.
    const std::string& Reason() const { return why; }
    PixbufPtr Take() { return std::move(fitted); }

private:
    const PictureSize box;
    SizeGuard& guard;
    int width = 0;
    int channels = 0;
    int rows = 0;
    PixbufPtr fitted;
    std::unique_ptr<RowScaler> scaler;
    std::string why;
};

// Fitted, a PNG that is not interlaced and a TIFF stored top row first are
// read row by row into the scaler, so that only the rows its filter spans
// are held, whatever the picture's size; the pixels are those the loader
// and GdkPixbuf's scaling give. byRows is false for a picture that is not
// read so: the loader reads it, and says what is wrong with it.
PixbufPtr FitByRows(const PictureFormat& format, const std::uint8_t* data, std::size_t size, PictureSize box,
                    bool endsEarly, SizeGuard& guard, std::string& reason, bool& byRows) {
    byRows = false;
    const bool png = IsFormat(&format, "PNG");
    if (!png && !IsFormat(&format, "TIFF")) return nullptr;
    if (png && (PngDeclaredSize(data, size).read != HeaderRead::Size || IsInterlacedPng(data, size)))
        return nullptr;
    FittingSink sink(box, guard);
    if (png) {
        byRows = true;
        std::string why;
        if (!ReadPngRows(data, size, sink, why)) {
            reason = !sink.Reason().empty() ? sink.Reason() : endsEarly ? kEndsEarlyReason : why;
            return nullptr;
        }
        if (endsEarly) {
            reason = kEndsEarlyReason;
            return nullptr;
        }
        return sink.Take();
    }
    switch (ReadTiffRows(data, size, sink)) {
    case TiffRows::Read:
        byRows = true;
        return sink.Take();
    case TiffRows::Stopped:
        byRows = true;
        reason = sink.Reason();
        return nullptr;
    case TiffRows::NotByRows:
    case TiffRows::Failed:
        break;
    }
    return nullptr;
}

}  // namespace

RasterPicture::RasterPicture(std::unique_ptr<Pixels> pixels, bool opaque)
    : pixels(std::move(pixels)), opaque(opaque) {}

RasterPicture::~RasterPicture() = default;

PixelRows RasterPicture::Rows() const {
    if (pixels->pixbuf) return RowsOf(pixels->pixbuf, opaque);
    const PlainBmp& bmp = pixels->bmp;
    return {bmp.rgb.data(), bmp.width, bmp.height, bmp.width * 3, 3, false};
}

std::unique_ptr<RasterPicture> DecodeRasterAs(const PictureFormat& format, const std::uint8_t* data,
                                              std::size_t size, std::string& reason,
                                              const DecodeRequest& request) {
    const bool isBmp = std::strcmp(format.loader, "bmp") == 0;
    const bool isJpeg = std::strcmp(format.loader, "jpeg") == 0;
    PictureStream stream;
    if (!WalkBeforeDecoding(format, data, size, stream, reason)) return nullptr;
    // kEndsEarlyReason is given only once a decoder has made a picture of
    // the data: when it fails, its own reason says more.
    const PictureSize box{request.fitWidth, request.fitHeight};
    const bool fit = box.width > 0 && box.height > 0;
    SizeGuard guard;
    guard.fitted = fit;
    guard.maxSide = request.maxSide;
    guard.memory = request.memory;
    if (format.scalable) guard.drawWithin = box;
    std::unique_ptr<RasterPicture> tiffPage;
    PixbufPtr pixbuf;
    if (isJpeg) {
        // libjpeg itself, straight from memory, so that what it warns of is
        // heard: GdkPixbuf's loader fills a scan cut short with gray without
        // a word. Fitted, the orientation is read before the pixels, so that
        // the picture is decoded at the size it has once it stands upright
        // and is fitted.
        ScaledJpeg jpeg(data, size);
        JpegInfo info;
        std::string why;
        if (!jpeg.ReadInfo(info, why)) {
            reason = why;
            return nullptr;
        }
        const int orientation = request.upright ? info.orientation : 1;
        const PictureSize stored{info.width, info.height};
        const PictureSize target = fit ? StoredFit(info.width, info.height, orientation, box) : stored;
        const bool shrinks = target != stored;
        const int denom =
            shrinks ? ScaledJpegDenominator(info.width, info.height, target.width, target.height) : 1;
        PixbufPtr decoded;
        if (info.rgbOutput) {
            const std::uint64_t bytes = ScaledJpegDecodeBytes(info, denom);
            if (fit && bytes > kMaxDecodeBytes) {
                reason = TooLargeToFitReason(info.width, info.height, bytes) +
                         (info.buffersWholeImage ? " (a progressive JPEG is held whole)" : "");
                return nullptr;
            }
            // Unfitted, the bounds the loader's guard sets (OnSizePrepared).
            if (!fit && std::int64_t{info.width} * info.height > kMaxPicturePixels) {
                reason = TooLargeReason(info.width, info.height);
                return nullptr;
            }
            if (!fit && request.maxSide > 0 && (info.width > request.maxSide || info.height > request.maxSide)) {
                reason = OverSideReason(info.width, info.height, request.maxSide);
                return nullptr;
            }
            guard.held = DecodeMemoryHold(guard.memory, bytes);
            // A CMYK JPEG comes with an opaque alpha byte, as GdkPixbuf's
            // loader gave it, so that it is filtered as it always was.
            const JpegSize scaled = ScaledJpegSize(info, denom);
            decoded.reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, info.cmyk, 8, scaled.width, scaled.height));
            if (!decoded) {
                reason = "there is not enough memory to decode the picture";
                return nullptr;
            }
            const JpegTarget into{gdk_pixbuf_get_pixels(decoded.get()),
                                  static_cast<std::size_t>(gdk_pixbuf_get_rowstride(decoded.get())), info.cmyk};
            if (!jpeg.Decode(denom, into, kMaxDecodeBytes, why, request.processors)) {
                reason = why;
                return nullptr;
            }
        } else {
            // Colours of no kind libjpeg names: the general decoder, asked
            // for the same reduction.
            guard.denom = denom;
            decoded = DecodeWithLoader(format, data, size, guard, reason, tiffPage);
            if (!decoded) return nullptr;
        }
        if (stream.endsEarly) {
            reason = kEndsEarlyReason;
            return nullptr;
        }
        pixbuf = ScaleAndTurn(std::move(decoded), target, orientation);
    } else {
        bool byRows = false;
        if (fit) pixbuf = FitByRows(format, data, size, box, stream.endsEarly, guard, reason, byRows);
        if (byRows && !pixbuf) return nullptr;
        if (!byRows && isBmp && !fit) {
            if (auto plain = ReadPlainBmpWithin(data, size, guard)) return plain;
        }
        if (!byRows) {
            pixbuf = DecodeWithLoader(format, data, size, guard, reason, tiffPage);
            if (tiffPage) return tiffPage;
            if (!pixbuf) return nullptr;
            if (stream.endsEarly) {
                reason = kEndsEarlyReason;
                return nullptr;
            }
            // The TIFF loader gives the orientation as an option; the WebP
            // loader reads none, so its EXIF chunk is read here. HEIF and
            // AVIF come out turned already (their irot and imir boxes).
            int orientation = 1;
            if (request.upright)
                orientation = IsFormat(&format, "WebP") ? WebpOrientation(data, size) : OrientationOption(pixbuf.get());
            const PictureSize stored{gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get())};
            const PictureSize target = fit ? StoredFit(stored.width, stored.height, orientation, box) : stored;
            pixbuf = ScaleAndTurn(std::move(pixbuf), target, orientation);
        }
    }
    if (!pixbuf) {
        reason = "there is not enough memory to fit the picture to the panel";
        return nullptr;
    }
    if (!IsPlainRgb(pixbuf.get())) {
        reason = std::string("the ") + format.name + " picture has pixels of a kind that is not read";
        return nullptr;
    }
    // A BMP is drawn opaque: many writers leave the fourth byte of 32-bit
    // pixels 0, which read as alpha would make the picture vanish.
    return RasterOf(pixbuf.release(), isBmp);
}

}  // namespace panelcast
