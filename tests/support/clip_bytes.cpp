/*
 * Encodes frames drawn by a callback into a video file, using libavcodec to compress and
 * libavformat to write the container. WriteClip sets up the muxer, then the encoder, then the file
 * header, and after that feeds frames one at a time. Each picture goes from RGB through the scaler
 * to YUV 4:2:0 and into the encoder, and Drain moves finished packets on to the muxer. A last
 * flush and the trailer complete the file. Library error codes passed to Check become exceptions.
 */
#include "tests/support/clip_bytes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <stdexcept>

namespace testing_support {

namespace {

// Only negative codes are errors; some of these calls return positive values on success.
void Check(int error, const char* what) {
    if (error < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

// Takes packets until the encoder wants another frame (EAGAIN) or has been flushed dry (EOF). One
// frame sent may yield no packet or several. Times are rescaled because the muxer may choose its
// own time base: frame 5 at 25 fps is 0.2 s, which is 2560 in units of 1/12800. The write takes
// over the packet's data and leaves it blank, so the same packet serves again.
void Drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet) {
    for (;;) {
        const int got = avcodec_receive_packet(codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        Check(got, "avcodec_receive_packet");
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        Check(av_interleaved_write_frame(format, packet), "av_interleaved_write_frame");
    }
}

}  // namespace

void WriteClip(const std::string& path, const ClipSpec& shape) {
    // This setting is for the whole process, not just this clip.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    Check(avformat_alloc_output_context2(&format, nullptr, shape.container, path.c_str()), "muxer");
    const AVCodec* encoder = avcodec_find_encoder_by_name(shape.codec);
    if (!encoder) throw std::runtime_error(std::string("no encoder ") + shape.codec);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = shape.width;
    codec->height = shape.height;
    // One tick is one frame, so a frame's pts is simply its number.
    codec->time_base = AVRational{1, shape.fps};
    codec->framerate = AVRational{shape.fps, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = 12;
    // B-frames (which a reader may skip), unless the frames' times are given.
    codec->max_b_frames = shape.times.empty() ? 2 : 0;
    // Near lossless, so that gray levels come back as drawn.
    codec->flags |= AV_CODEC_FLAG_QSCALE;
    codec->global_quality = FF_QP2LAMBDA * 2;
    // Containers that keep codec headers once for the whole file need them from the encoder apart
    // from the packets. The flag has to be set before avcodec_open2.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(codec, encoder, nullptr), "avcodec_open2");
    // Copied after opening, when the encoder has filled in its headers.
    Check(avcodec_parameters_from_context(stream->codecpar, codec), "parameters");
    // Only a request: avformat_write_header may replace it, which is why Drain rescales.
    stream->time_base = codec->time_base;
    if (shape.rotation != 0) {
        auto* matrix = reinterpret_cast<std::int32_t*>(
            av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
        // As a phone stores a clip it turns clockwise: the mov muxer keeps
        // this matrix so that the demuxer reads back a rotation of
        // -rotation, counter-clockwise.
        av_display_rotation_set(matrix, shape.rotation);
    }
    Check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "avio_open");
    Check(avformat_write_header(format, nullptr), "avformat_write_header");

    // Both sizes are the same, so this converts only the pixel format.
    SwsContext* scale = sws_getContext(shape.width, shape.height, AV_PIX_FMT_RGB24, shape.width, shape.height,
                                       AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = shape.width;
    frame->height = shape.height;
    Check(av_frame_get_buffer(frame, 0), "av_frame_get_buffer");
    AVPacket* packet = av_packet_alloc();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(shape.width) * shape.height * 3);
    for (int k = 0; k < shape.frames; ++k) {
        shape.draw(k, rgb);
        // The encoder may still hold a reference to the last picture's buffers; this gives the
        // frame fresh ones in that case, so that drawing does not alter a picture waiting to be
        // encoded.
        Check(av_frame_make_writable(frame), "av_frame_make_writable");
        const std::uint8_t* planes[1] = {rgb.data()};
        const int strides[1] = {shape.width * 3};
        sws_scale(scale, planes, strides, 0, shape.height, frame->data, frame->linesize);
        // When times are given there must be one for each frame, in rising order. At 25 fps, a
        // time of 5 shows the frame at 0.2 s.
        frame->pts = shape.times.empty() ? k : shape.times[static_cast<std::size_t>(k)];
        Check(avcodec_send_frame(codec, frame), "avcodec_send_frame");
        Drain(codec, format, stream, packet);
    }
    // A null frame tells the encoder that no more will come, so it releases the pictures held back
    // for B-frames.
    Check(avcodec_send_frame(codec, nullptr), "flush");
    Drain(codec, format, stream, packet);
    // Needs the file still open, as the muxer finishes its index here; closing comes after.
    Check(av_write_trailer(format), "av_write_trailer");
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(scale);
    avcodec_free_context(&codec);
    avio_closep(&format->pb);
    avformat_free_context(format);
}

}  // namespace testing_support
