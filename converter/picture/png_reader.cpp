/*
 * Decodes a PNG held in memory and pushes its rows one at a time into a sink. libpng pulls the
 * bytes through ReadData, and its errors come back through OnError; both work on the one PngInput
 * in ReadPngRows's frame. Errors and a refusal by the sink leave by the same jump, so cleanup and
 * the choice of reason sit in one place.
 */
#include "converter/picture/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace panelcast {

namespace {

struct PngInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    char message[256];
};

void ReadData(png_structp png, png_bytep out, png_size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // Compared with what is left, not as at + length, which could wrap; png_error does not return,
    // so at never passes size.
    if (length > input->size - input->at) png_error(png, "the data ends early");
    std::memcpy(out, input->data + input->at, length);
    input->at += length;
}

// libpng requires that this not return. The text is copied first, cut to 255 characters, since the
// reason is built only after the jump.
void OnError(png_structp png, png_const_charp message) {
    auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(input->message, sizeof input->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The transformations GdkPixbuf's loader asks for: palettes, gray below 8
// bits and a transparent colour expanded, 16 bits cut to 8, gray made RGB.
void AskForRgb(png_structp png, png_infop info) {
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    if ((type == PNG_COLOR_TYPE_PALETTE && depth <= 8) || (type == PNG_COLOR_TYPE_GRAY && depth < 8) ||
        png_get_valid(png, info, PNG_INFO_tRNS) || depth < 8)
        png_set_expand(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Makes the getters report the transformed layout: 16-bit gray with alpha now reads as 8 bits
    // and 4 channels.
    png_read_update_info(png, info);
}

}  // namespace

bool IsInterlacedPng(const std::uint8_t* data, std::size_t size) { return size > 28 && data[28] != 0; }

bool ReadPngRows(const std::uint8_t* data, std::size_t size, RowSink& sink, std::string& reason) {
    // No object with a destructor lives in this frame: libpng leaves it by
    // longjmp when it stops.
    PngInput input{data, size, 0, ""};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        reason = "there is not enough memory to decode the picture";
        return false;
    }
    // Both change after setjmp, so without volatile their values would be indeterminate after the
    // jump. A null row is harmless to png_free.
    png_bytep volatile row = nullptr;
    bool volatile stoppedBySink = false;
    if (setjmp(png_jmpbuf(png))) {
        png_free(png, row);
        png_destroy_read_struct(&png, &info, nullptr);
        reason = stoppedBySink ? "" : std::string("the PNG data is damaged: ") + input.message;
        return false;
    }
    png_set_read_fn(png, &input, ReadData);
    png_read_info(png, info);
    AskForRgb(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    if (png_get_bit_depth(png, info) != 8 || (channels != 3 && channels != 4) || width == 0 || height == 0 ||
        width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        png_error(png, "its pixels are not 8-bit RGB or RGBA once expanded");
    if (!sink.Begin(static_cast<int>(width), static_cast<int>(height), channels)) {
        // Set before the jump, so that the reason comes out empty.
        stoppedBySink = true;
        png_longjmp(png, 1);
    }
    row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    for (png_uint_32 y = 0; y < height; ++y) {
        // The same buffer takes each row, so a sink must copy what it keeps.
        png_read_row(png, row, nullptr);
        sink.Row(row);
    }
    // Reads on to the closing chunk: data cut off after the last row still fails.
    png_read_end(png, nullptr);
    png_free(png, row);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace panelcast
