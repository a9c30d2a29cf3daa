#include "converter/picture/scaled_jpeg.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace panelcast {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the call that began the work. Between a setjmp
// and the libjpeg calls it guards only plain values live, so the jump skips
// no destructor.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endedEarly;
};

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are not printed. A file cut short is one the decoder fills up
// with gray; the picture would look whole while its lower part is made up.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (info->err->msg_code == JWRN_JPEG_EOF) errors->endedEarly = true;
    ++info->err->num_warnings;
}

void OnOutput(j_common_ptr) {}

std::uint32_t ExifNumber(const JOCTET* at, int length, bool bigEndian) {
    std::uint32_t value = 0;
    for (int k = 0; k < length; ++k) value |= std::uint32_t{at[bigEndian ? k : length - 1 - k]} << (8 * (length - 1 - k));
    return value;
}

// The orientation tag (0x0112) of the first image directory of an EXIF
// block: "Exif\0\0", then a TIFF header (byte order, 42, where the
// directory starts) and the directory (a count, then entries of 12 bytes:
// tag, type, count, value). 1 when there is none or it is out of range.
int ExifOrientation(const JOCTET* data, unsigned length) {
    constexpr unsigned kTiffAt = 6;
    if (length < kTiffAt + 8 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
    const JOCTET* tiff = data + kTiffAt;
    const unsigned tiffLength = length - kTiffAt;
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
    if (ExifNumber(tiff + 2, 2, bigEndian) != 42) return 1;
    const std::uint32_t directory = ExifNumber(tiff + 4, 4, bigEndian);
    if (directory > tiffLength || tiffLength - directory < 2) return 1;
    const std::uint32_t entries = ExifNumber(tiff + directory, 2, bigEndian);
    for (std::uint32_t k = 0; k < entries; ++k) {
        const std::uint64_t at = std::uint64_t{directory} + 2 + 12 * std::uint64_t{k};
        if (at + 12 > tiffLength) return 1;
        const JOCTET* entry = tiff + at;
        if (ExifNumber(entry, 2, bigEndian) != 0x0112) continue;
        if (ExifNumber(entry + 2, 2, bigEndian) != 3 || ExifNumber(entry + 4, 4, bigEndian) != 1) return 1;
        const std::uint32_t value = ExifNumber(entry + 8, 2, bigEndian);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

}  // namespace

struct ScaledJpeg::State {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool created = false;
    bool headerRead = false;
};

std::uint64_t ScaledJpegDecodeBytes(const JpegInfo& info, int denom) {
    const std::uint64_t width = CeilDiv(static_cast<std::uint64_t>(info.width), denom);
    const std::uint64_t height = CeilDiv(static_cast<std::uint64_t>(info.height), denom);
    // The decoder's row buffers: a few rows of 8 (or 16 with subsampled
    // colour) at the stored width, for three components and the output.
    const std::uint64_t rows = 4 * 16 * static_cast<std::uint64_t>(info.width) * 3;
    return width * height * 3 + (info.buffersWholeImage ? info.coefficientBytes : 0) + rows;
}

ScaledJpeg::ScaledJpeg(const std::uint8_t* data, std::size_t size) : state(std::make_unique<State>()) {
    state->data = data;
    state->size = size;
}

ScaledJpeg::~ScaledJpeg() {
    if (state->created) jpeg_destroy_decompress(&state->info);
}

bool ScaledJpeg::ReadInfo(JpegInfo& result, std::string& reason) {
    State& s = *state;
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = OnError;
    s.errors.base.emit_message = OnMessage;
    s.errors.base.output_message = OnOutput;
    if (setjmp(s.errors.jump)) {
        reason = std::string("the JPEG data is damaged: ") + s.errors.message;
        return false;
    }
    jpeg_create_decompress(&s.info);
    s.created = true;
    jpeg_mem_src(&s.info, s.data, static_cast<unsigned long>(s.size));
    jpeg_save_markers(&s.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&s.info, TRUE);
    s.headerRead = true;

    JpegInfo info;
    info.width = static_cast<int>(s.info.image_width);
    info.height = static_cast<int>(s.info.image_height);
    for (jpeg_saved_marker_ptr marker = s.info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        info.orientation = ExifOrientation(marker->data, marker->data_length);
        if (info.orientation != 1) break;
    }
    const J_COLOR_SPACE space = s.info.jpeg_color_space;
    info.rgbOutput = space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
    info.buffersWholeImage = s.info.progressive_mode || s.info.comps_in_scan < s.info.num_components;
    for (int c = 0; c < s.info.num_components; ++c) {
        const jpeg_component_info& component = s.info.comp_info[c];
        info.coefficientBytes += std::uint64_t{component.width_in_blocks} * component.height_in_blocks *
                                 DCTSIZE2 * sizeof(JCOEF);
    }
    result = info;
    return true;
}

void* ScaledJpeg::Decode(int denom, std::uint64_t memoryLimit, std::string& reason) {
    State& s = *state;
    if (!s.headerRead) return nullptr;
    GdkPixbuf* volatile pixbuf = nullptr;
    if (setjmp(s.errors.jump)) {
        if (pixbuf) g_object_unref(pixbuf);
        reason = std::string("the JPEG data is damaged: ") + s.errors.message;
        return nullptr;
    }
    s.info.mem->max_memory_to_use = static_cast<long>(memoryLimit);
    s.info.scale_num = 1;
    s.info.scale_denom = static_cast<unsigned>(denom);
    s.info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&s.info);
    pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, static_cast<int>(s.info.output_width),
                            static_cast<int>(s.info.output_height));
    if (pixbuf == nullptr) {
        reason = "there is not enough memory to decode the picture";
        return nullptr;
    }
    guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    jpeg_start_decompress(&s.info);
    while (s.info.output_scanline < s.info.output_height && !s.errors.endedEarly) {
        JSAMPROW row = pixels + static_cast<std::ptrdiff_t>(s.info.output_scanline) * stride;
        jpeg_read_scanlines(&s.info, &row, 1);
    }
    if (!s.errors.endedEarly) jpeg_finish_decompress(&s.info);
    if (s.errors.endedEarly) {
        g_object_unref(pixbuf);
        reason = "the JPEG data ends early";
        return nullptr;
    }
    return pixbuf;
}

}  // namespace panelcast
