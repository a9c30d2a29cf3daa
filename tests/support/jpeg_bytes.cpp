/*
 * Compresses a picture that exists only as a callback: one row at a time is filled from sample and
 * handed to libjpeg, which writes into memory it allocates itself. The settings follow the order
 * libjpeg needs: defaults first, the shape's choices over them, and all of it before compression
 * starts.
 */
#include "tests/support/jpeg_bytes.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace testing_support {

Bytes BuildJpeg(const JpegShape& shape, const JpegSample& sample) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(shape.width);
    info.image_height = static_cast<JDIMENSION>(shape.height);
    const bool gray = shape.kind == JpegKind::Gray, cmyk = shape.kind == JpegKind::Cmyk;
    info.input_components = gray ? 1 : cmyk ? 4 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (!gray && !cmyk) {
        // Factors count relative to chroma, which the defaults leave at 1x1: luma at 2x2 halves
        // chroma both ways (4:2:0), 2x1 only across (4:2:2), 1x1 not at all.
        const int h = shape.kind == JpegKind::Yuv444 ? 1 : 2, v = shape.kind == JpegKind::Yuv420 ? 2 : 1;
        info.comp_info[0].h_samp_factor = h;
        info.comp_info[0].v_samp_factor = v;
    }
    if (shape.progressive) jpeg_simple_progression(&info);
    info.restart_in_rows = shape.restartRows;
    info.restart_interval = static_cast<unsigned>(shape.restartMcus);
    info.optimize_coding = shape.optimized ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(shape.width) * info.input_components);
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[static_cast<std::size_t>(x) * info.input_components + c] = sample(x, y, c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(buffer, buffer + size);
    // The memory destination leaves its buffer to the caller; destroying the compressor does not
    // release it.
    std::free(buffer);
    return bytes;
}

}  // namespace testing_support
