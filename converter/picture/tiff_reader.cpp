/*
 * Decodes the first page of a TIFF held in memory, either whole into a GdkPixbuf or band by band
 * into a row sink, and counts pages. Each entry point puts a MemoryFile on its stack and opens
 * libtiff over it through the callbacks below, which receive it as their handle. The MemoryFile is
 * declared before the TIFF, so it outlives it; libtiff still calls back while closing. Both
 * decoders check the header's sizes and whether libtiff can make RGBA of the page before they
 * allocate pixels.
 */
#include "converter/picture/tiff_reader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "converter/picture/pixbuf_raster.h"

namespace panelcast {

namespace {

// The bytes libtiff reads from, as a file it can seek in.
struct MemoryFile {
    // Borrows the bytes without copying them, so they must stay valid for as long as a TIFF is
    // open over this.
    MemoryFile(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    const std::uint8_t* data;
    std::size_t size;
    // May lie past the end after a seek; ReadProc then gives nothing.
    toff_t at = 0;
    std::string error;  // libtiff's first error, for the reason
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    // The test against the size comes before the subtraction below, which is unsigned and would
    // wrap. With 100 bytes and at = 90, a request for 20 gives 10 and the next gives 0.
    if (count < 0 || file->at >= file->size) return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), file->size - file->at);
    std::memcpy(buffer, file->data + file->at, n);
    file->at += n;
    return static_cast<tmsize_t>(n);
}

// The file is opened for reading, but libtiff requires a write callback all the same.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    const toff_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->size : 0;
    // toff_t is unsigned, so a step back arrives as a huge number and the sum wraps to the right
    // place: 100 plus -10 is 90.
    file->at = base + offset;
    return file->at;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }

// The bytes are in memory already: libtiff reads them in place.
int MapProc(thandle_t handle, void** base, toff_t* size) {
    auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(file->data);
    *size = file->size;
    // Non-zero tells libtiff that the mapping worked.
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* handle, const char*, const char* format, va_list args) {
    auto* file = static_cast<MemoryFile*>(handle);
    // Later errors are often consequences of the first, so the first is kept. A message longer
    // than 255 characters is cut.
    if (file->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        file->error = text;
    }
    return 1;  // handled: nothing goes to standard error
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// Opened with libtiff's messages caught, so that nothing is printed and
// several threads may read at once.
std::unique_ptr<TIFF, TiffCloser> OpenTiff(MemoryFile& file) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &file);
    // No single buffer of a damaged header may ask for more than a page of
    // the largest picture that is decoded would need.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxPicturePixels * 8);
    TIFF* tiff = TIFFClientOpenExt("memory", "r", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                   MapProc, UnmapProc, options);
    // The options are needed just for opening and are freed whether or not it succeeded.
    TIFFOpenOptionsFree(options);
    return std::unique_ptr<TIFF, TiffCloser>(tiff);
}

// Frees with g_free because the pixels come from g_try_malloc; GdkPixbuf calls it when the pixbuf
// goes.
void FreePixels(guchar* pixels, gpointer) { g_free(pixels); }

}  // namespace

std::uint32_t TiffPageCount(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(data, size);
    const auto tiff = OpenTiff(file);
    return tiff ? TIFFNumberOfDirectories(tiff.get()) : 0;
}

std::unique_ptr<RasterPicture> ReadTiffFirstPage(const std::uint8_t* data, std::size_t size, std::string& reason) {
    MemoryFile file(data, size);
    const auto tiff = OpenTiff(file);
    // Adds libtiff's own message, if it gave one, after a colon.
    auto fail = [&](const std::string& what) -> std::unique_ptr<RasterPicture> {
        reason = what + (file.error.empty() ? "" : ": " + file.error);
        return nullptr;
    };
    if (!tiff) return fail("the TIFF data is damaged");
    // A missing tag leaves its variable untouched, so 0 stands for missing too.
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0) return fail("the TIFF data is damaged");
    // Multiplied in 64 bits: 65536 x 65536 would be 0 in 32 and pass the limit.
    if (std::uint64_t{width} * height > static_cast<std::uint64_t>(kMaxPicturePixels)) {
        reason = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than the " + std::to_string(kMaxPicturePixels) + " pixels that are decoded";
        return nullptr;
    }
    char why[1024] = "";
    if (!TIFFRGBAImageOK(tiff.get(), why))
        return fail(std::string("the TIFF picture is of a kind that is not read: ") + why);
    const std::size_t count = std::size_t{width} * height;
    // Unlike g_malloc, this returns null instead of ending the program when memory runs out.
    auto* pixels = static_cast<std::uint32_t*>(g_try_malloc(count * 4));
    if (pixels == nullptr) return fail("there is not enough memory to decode the picture");
    // The final 0 lets libtiff carry on past a read error, so a partly damaged page can still give
    // a picture. Top-left puts the top row first, where libtiff's default is the bottom one.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, pixels, ORIENTATION_TOPLEFT, 0)) {
        g_free(pixels);
        return fail("the TIFF data is damaged");
    }
    // libtiff gives R, G, B, A in the bytes of each value from the lowest
    // up, with the colour multiplied by alpha; GdkPixbuf wants R, G, B, A
    // bytes with the colour as it is.
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    // Works in place: the value is copied out before its four bytes are overwritten.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = pixels[i];
        std::uint8_t rgba[4] = {static_cast<std::uint8_t>(TIFFGetR(v)), static_cast<std::uint8_t>(TIFFGetG(v)),
                                static_cast<std::uint8_t>(TIFFGetB(v)), static_cast<std::uint8_t>(TIFFGetA(v))};
        // Undoes the multiplication, rounding to nearest: 64 at alpha 128 gives (16320 + 64) / 128
        // = 128. Alpha 255 needs no change and alpha 0 would divide by zero. A colour above its
        // alpha is held at 255.
        if (rgba[3] != 0xFF && rgba[3] != 0)
            for (int c = 0; c < 3; ++c)
                rgba[c] = static_cast<std::uint8_t>(std::min(255u, (rgba[c] * 255u + rgba[3] / 2u) / rgba[3]));
        std::memcpy(bytes + 4 * i, rgba, 4);
    }
    // The pixbuf uses the bytes where they are and from here on owns them.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                                 static_cast<int>(height), static_cast<int>(width) * 4, FreePixels,
                                                 nullptr);
    // No pixbuf took the pixels over, so they are still freed here.
    if (pixbuf == nullptr) {
        g_free(pixels);
        return fail("there is not enough memory to decode the picture");
    }
    return RasterOf(pixbuf, false);
}

// NotByRows may come before or after the sink's Begin, but never after a row has gone to it.
TiffRows ReadTiffRows(const std::uint8_t* data, std::size_t size, RowSink& sink) {
    MemoryFile file(data, size);
    const auto tiff = OpenTiff(file);
    if (!tiff) return TiffRows::NotByRows;
    std::uint32_t width = 0, height = 0;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    char why[1024] = "";
    // Sizes above 0x7FFFFFFF would not fit the int that Begin takes.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        orientation != ORIENTATION_TOPLEFT || !TIFFRGBAImageOK(tiff.get(), why))
        return TiffRows::NotByRows;
    std::uint32_t band = 0;
    if (TIFFIsTiled(tiff.get()))
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &band);
    // A file without the rows-per-strip tag gets libtiff's default, the largest 32-bit number,
    // meaning one strip; it is brought down to the height here.
    if (band == 0 || band > height) band = height;
    // The sink refuses a size it cannot take before a band is allocated;
    // the band is made before libtiff's image, which has no destructor.
    if (!sink.Begin(static_cast<int>(width), static_cast<int>(height), 4)) return TiffRows::Stopped;
    std::vector<std::uint32_t> raster(std::size_t{width} * band);
    std::vector<std::uint8_t> line(std::size_t{width} * 4);
    TIFFRGBAImage image;
    // The 1 makes libtiff stop at the first read error, so damage ends in Failed instead of blank
    // rows.
    if (!TIFFRGBAImageBegin(&image, tiff.get(), 1, why)) return TiffRows::NotByRows;
    image.req_orientation = ORIENTATION_TOPLEFT;
    TiffRows result = TiffRows::Read;
    // The last band may be short: 100 rows in bands of 32 start at 0, 32, 64 and 96, the last with
    // 4 rows.
    for (std::uint32_t row = 0; row < height; row += band) {
        const std::uint32_t rows = std::min(band, height - row);
        image.row_offset = static_cast<int>(row);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), width, rows)) {
            result = TiffRows::Failed;
            break;
        }
        for (std::uint32_t k = 0; k < rows; ++k) {
            const std::uint32_t* from = &raster[std::size_t{k} * width];
            for (std::uint32_t x = 0; x < width; ++x) {
                line[4 * x] = static_cast<std::uint8_t>(TIFFGetR(from[x]));
                line[4 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(from[x]));
                line[4 * x + 2] = static_cast<std::uint8_t>(TIFFGetB(from[x]));
                line[4 * x + 3] = static_cast<std::uint8_t>(TIFFGetA(from[x]));
            }
            // The same line buffer is overwritten for the next row, so the sink has to be done
            // with it on return.
            sink.Row(line.data());
        }
    }
    // Reached after a failed band as well, which is why the loop breaks instead of returning.
    TIFFRGBAImageEnd(&image);
    return result;
}

}  // namespace panelcast
