/*
 * Turns a video file into the frames of an animation with FFmpeg's libraries. OpenVideoClip opens
 * a Clip, plans the frame times and size from its dimensions and duration, and hands it to
 * ClipPictures, which draws a frame when asked for a time. Bytes go from the InputFile through
 * ReadPacket and Seek to the demuxer, then to the decoder, whose pictures pass from decoded to
 * pending to held and are scaled and turned into the RGB buffer. Times must rise between calls;
 * going back takes a Rewind, which restarts both demuxer and decoder.
 */
#include "converter/picture/video_clip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "converter/picture/clip_frames.h"
#include "converter/picture/gif_scan.h"

namespace panelcast {

namespace {

constexpr unsigned kMaxDecoderThreads = 12;

std::string Describe(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    std::string words = text;
    // The first letter is lowered because the words follow others in a sentence. The cast to
    // unsigned char is needed because tolower is undefined for negative values.
    if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

// FFmpeg reads the clip through the open file, at the offsets it asks for.
struct ClipInput {
    std::unique_ptr<InputFile> file;
    // The position is kept here, not in the file, and is moved by both callbacks.
    std::uint64_t at = 0;
    std::string why;  // a read that failed, for the reason
};

// Gives FFmpeg up to size bytes from the current position. The end is AVERROR_EOF, as FFmpeg does
// not take 0 for it; a failed read is EIO, with its words left in why for the message to the user.
int ReadPacket(void* opaque, std::uint8_t* into, int size) {
    auto* input = static_cast<ClipInput*>(opaque);
    // Also covers a position past the end, which Seek allows.
    if (input->at >= input->file->Size()) return AVERROR_EOF;
    std::size_t got = 0;
    if (input->file->ReadInto(input->at, into, static_cast<std::size_t>(size), got, &input->why) !=
        InputFault::None)
        return AVERROR(EIO);
    if (got == 0) return AVERROR_EOF;
    input->at += got;
    return static_cast<int>(got);
}

std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* input = static_cast<ClipInput*>(opaque);
    const auto size = static_cast<std::int64_t>(input->file->Size());
    // AVSEEK_FORCE is a hint that may be combined with the other values, so it is masked out.
    // AVSEEK_SIZE asks for the size and must not move the position.
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: break;
        case SEEK_CUR: offset += static_cast<std::int64_t>(input->at); break;
        case SEEK_END: offset += size; break;
        default: return AVERROR(EINVAL);
    }
    // Refused before at is changed, so a bad seek leaves the position as it was. In a file of 1000
    // bytes, -100 from the end gives 900 and -1100 is refused.
    if (offset < 0) return AVERROR(EINVAL);
    input->at = static_cast<std::uint64_t>(offset);
    return offset;
}

struct FormatFree {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct IoFree {
    void operator()(AVIOContext* io) const {
        // FFmpeg may have replaced the buffer it was given, so the one now in the context is
        // freed; avio_context_free does not do it.
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFree {
    void operator()(SwsContext* scale) const { sws_freeContext(scale); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// The clip open: its demuxer over the file, the decoder of its video stream.
class Clip {
public:
    // Returns false with the reason at the first step that fails; what was opened until then is
    // released by the members.
    bool Open(std::unique_ptr<InputFile> file, unsigned processors, std::string& reason) {
        input.file = std::move(file);
        constexpr int kBufferBytes = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        if (!buffer) return NoMemory(reason);
        // FFmpeg keeps the address of input, so a Clip must not move once opened; it lives behind
        // a unique_ptr. The 0 and the null callback make it read-only.
        io.reset(avio_alloc_context(buffer, kBufferBytes, 0, &input, ReadPacket, nullptr, Seek));
        if (!io) {
            // Without a context nothing owns the buffer yet.
            av_free(buffer);
            return NoMemory(reason);
        }
        AVFormatContext* opened = avformat_alloc_context();
        if (!opened) return NoMemory(reason);
        opened->pb = io.get();
        // Tells FFmpeg that the I/O context is the caller's, so closing the format leaves it for
        // IoFree.
        opened->flags |= AVFMT_FLAG_CUSTOM_IO;
        AVDictionary* settings = nullptr;
        // Only the file itself, and only the demuxers of the formats taken:
        // no playlist or reference reaches another file or the network.
        av_dict_set(&settings, "protocol_whitelist", "file", 0);
        av_dict_set(&settings, "format_whitelist", kVideoDemuxers, 0);
        // On failure this frees the context itself, so format takes it over only after success.
        // The name is null because the bytes come through pb.
        int error = avformat_open_input(&opened, nullptr, nullptr, &settings);
        // Holds the settings that were not used up, so it is freed on success and failure alike.
        av_dict_free(&settings);
        if (error < 0) return Failed(reason, "it is in no format that is read (" + Describe(error) + ")");
        format.reset(opened);
        // Reads some packets to learn what the header leaves out, such as sizes.
        if ((error = avformat_find_stream_info(format.get(), nullptr)) < 0) return Failed(reason, Describe(error));
        const AVCodec* decoder = nullptr;
        // Chooses the stream and its decoder together; a negative result is an error code, told
        // apart below.
        stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder) {
            reason = stream == AVERROR_DECODER_NOT_FOUND ? "its video is in a codec this system does not decode"
                                                         : "the file holds no video stream";
            return false;
        }
        const AVStream* video = format->streams[stream];
        // Audio and every other stream are left unread.
        for (unsigned k = 0; k < format->nb_streams; ++k)
            if (static_cast<int>(k) != stream) format->streams[k]->discard = AVDISCARD_ALL;
        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec) return NoMemory(reason);
        if ((error = avcodec_parameters_to_context(codec.get(), video->codecpar)) < 0)
            return Failed(reason, Describe(error));
        // The decoder's own threads, each holding frames of its own (about
        // 7 MB a thread for a 1080p clip): twelve are as fast as ffmpeg's
        // sixteen on bench/video-fit, and keep the peak under 150 MB.
        const unsigned usable = processors != 0 ? processors : std::max(1u, std::thread::hardware_concurrency());
        codec->thread_count = static_cast<int>(std::min(usable, kMaxDecoderThreads));
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        // A frame no other refers to is not needed to decode the rest: at a
        // frame every 500 ms most of them are never shown. Only where the
        // decoder still gives the frames it keeps their own times (H.264's
        // and HEVC's; MPEG-4 Visual's passes the skipped B-frames' times on).
        if (decoder->id == AV_CODEC_ID_H264 || decoder->id == AV_CODEC_ID_HEVC) codec->skip_frame = AVDISCARD_NONREF;
        if ((error = avcodec_open2(codec.get(), decoder, nullptr)) < 0) return Failed(reason, Describe(error));
        timeBase = video->time_base;
        // A stream need not start at 0; FrameAt adds this so that its ms count from the first
        // moment of the video.
        startTime = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
        // The stream's own length comes first, in its time base: 51200 ticks of 1/12800 s are 4000
        // ms. Next is the container's, in units of AV_TIME_BASE. With neither, milliseconds stays
        // 0.
        if (video->duration != AV_NOPTS_VALUE && video->duration > 0)
            milliseconds = av_rescale_q(video->duration, timeBase, AVRational{1, 1000});
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            milliseconds = av_rescale(format->duration, 1000, AV_TIME_BASE);
        if (const auto* matrix = reinterpret_cast<const std::int32_t*>(
                av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, nullptr))) {
            const double degrees = av_display_rotation_get(matrix);
            // Counter-clockwise in the matrix; the picture is turned clockwise back.
            if (!std::isnan(degrees)) turns = (static_cast<int>(std::lround(-degrees / 90.0)) % 4 + 4) % 4;
        }
        packet.reset(av_packet_alloc());
        decoded.reset(av_frame_alloc());
        pending.reset(av_frame_alloc());
        held.reset(av_frame_alloc());
        if (!packet || !decoded || !pending || !held) return NoMemory(reason);
        return true;
    }

    int Width() const { return codec->width; }
    int Height() const { return codec->height; }
    std::int64_t Milliseconds() const { return milliseconds; }
    int Turns() const { return turns; }

    // The frame on screen at ms into the clip (the last one that starts by
    // then, or the clip's last), in held. Times only go forward; Rewind
    // starts from the beginning again.
    bool FrameAt(std::int64_t ms, std::string& reason) {
        // From here on times are compared in the stream's ticks: 500 ms at 1/12800 s is 6400 ticks
        // after the start.
        const std::int64_t until = startTime + av_rescale_q(ms, AVRational{1, 1000}, timeBase);
        for (;;) {
            // One frame is decoded ahead, since a frame is known to be the right one when the next
            // starts too late. With frames at 0, 40 and 80 ms and 50 asked for, 0 and then 40
            // become held, and 80 stays pending for a later call.
            if (hasPending) {
                // Without a held frame the pending one is taken even if it starts later, so a time
                // before the first frame shows that first frame.
                if (hasHeld && pendingAt > until) return true;
                av_frame_unref(held.get());
                av_frame_move_ref(held.get(), pending.get());
                hasHeld = true;
                hasPending = false;
                // A frame that starts exactly on time needs no look at the next one.
                if (pendingAt >= until) return true;
            }
            if (ended) {
                // Past the end the last frame stays on screen, however late the time asked for.
                if (hasHeld) return true;
                reason = "the clip holds no frame that decodes";
                return false;
            }
            // Success means that there is a pending frame or that the clip has ended, so the loop
            // goes on to one of the cases above.
            if (!Next(reason)) return false;
        }
    }
    const AVFrame& Held() const { return *held; }

    bool Rewind(std::string& reason) {
        // Backward allows a key frame before the start time, from which decoding can begin.
        const int error = av_seek_frame(format.get(), stream, startTime, AVSEEK_FLAG_BACKWARD);
        if (error < 0) {
            reason = Describe(error);
            return false;
        }
        // Drops frames still inside the decoder from the old position, and lets it take packets
        // again after it was drained at the clip's end.
        avcodec_flush_buffers(codec.get());
        av_frame_unref(held.get());
        av_frame_unref(pending.get());
        hasHeld = hasPending = ended = flushing = false;
        return true;
    }

    const std::string& ReadFault() const { return input.why; }

private:
    static bool NoMemory(std::string& reason) {
        reason = "there is not enough memory to read it";
        return false;
    }
    bool Failed(std::string& reason, const std::string& why) {
        // A failed read of the file says more than the error FFmpeg made of it, so it goes first.
        reason = input.why.empty() ? why : input.why;
        return false;
    }

    // Decodes the next frame into pending; ended at the clip's end.
    bool Next(std::string& reason) {
        for (;;) {
            // The decoder is asked for a frame before it is fed, as one packet may give several
            // frames or none. AVERROR(EAGAIN) means that it needs another packet.
            const int got = avcodec_receive_frame(codec.get(), decoded.get());
            if (got == 0) {
                // The decoder's best guess is preferred, then the frame's own time, and failing
                // both the time of the frame before, so that a frame without a time does not move
                // the clip back.
                std::int64_t at = decoded->best_effort_timestamp;
                if (at == AV_NOPTS_VALUE) at = decoded->pts;
                if (at == AV_NOPTS_VALUE) at = lastAt;
                lastAt = at;
                av_frame_unref(pending.get());
                av_frame_move_ref(pending.get(), decoded.get());
                pendingAt = at;
                hasPending = true;
                return true;
            }
            if (got == AVERROR_EOF) {
                ended = true;
                return true;
            }
            if (got != AVERROR(EAGAIN)) {
                reason = "its video does not decode: " + Describe(got);
                return false;
            }
            // There are no more packets to give, so a decoder still asking for one is taken as
            // finished.
            if (flushing) {
                ended = true;
                return true;
            }
            const int read = av_read_frame(format.get(), packet.get());
            if (read == AVERROR_EOF) {
                // A null packet starts the draining: frames the decoder holds back for reordering
                // or in its threads still come out before AVERROR_EOF.
                flushing = true;
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (read < 0) {
                reason = input.why.empty() ? "it cannot be read: " + Describe(read) : input.why;
                return false;
            }
            if (packet->stream_index == stream) {
                const int sent = avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
                // A damaged packet is the decoder's to pass over; it says so
                // only for data it cannot take at all.
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                    reason = "its video does not decode: " + Describe(sent);
                    return false;
                }
            } else {
                av_packet_unref(packet.get());
            }
        }
    }

    // The order of the members matters, as they are destroyed from last to first: the codec and
    // the format go before io, and io before the input its callbacks use.
    ClipInput input;
    std::unique_ptr<AVIOContext, IoFree> io;
    std::unique_ptr<AVFormatContext, FormatFree> format;
    std::unique_ptr<AVCodecContext, CodecFree> codec;
    std::unique_ptr<AVPacket, PacketFree> packet;
    // decoded receives from the decoder, pending is the frame read ahead and held is the one on
    // screen. Moving references between them avoids copying pixels.
    Frame decoded, pending, held;
    int stream = -1;
    AVRational timeBase{1, 1000};
    std::int64_t startTime = 0;
    std::int64_t milliseconds = 0;
    std::int64_t pendingAt = 0, lastAt = 0;
    int turns = 0;  // quarter turns clockwise that put the picture upright
    bool hasHeld = false, hasPending = false, ended = false, flushing = false;
};

// The clip's frames, each scaled by sws_scale from the decoder's picture.
class ClipPictures final : public ClipFrames {
public:
    ClipPictures(std::unique_ptr<Clip> clip, int width, int height, std::uint32_t step)
        : ClipFrames(width, height, step), clip(std::move(clip)) {}

private:
    bool Rewind(std::string& reason) override { return clip->Rewind(reason); }
    bool DrawAt(std::int64_t ms, std::string& reason) override {
        // Scales again from the held picture at each call, even when the same frame is still on
        // screen.
        return clip->FrameAt(ms, reason) && Scale(clip->Held(), reason);
    }

    // The decoder's picture to the fitted size in one step, then turned.
    bool Scale(const AVFrame& picture, std::string& reason) {
        const int turns = clip->Turns();
        // width and height are those of the upright result, so for an odd number of turns the
        // scaling aims at the swapped size: a result of 32 x 64 is first scaled to 64 x 32.
        const int scaledWidth = turns % 2 ? height : width, scaledHeight = turns % 2 ? width : height;
        // The old context is released to the call, which returns it if the settings are unchanged
        // and otherwise frees it and makes another; keeping it in the pointer would free it twice.
        // Size and format are the frame's own, so they may change within a clip.
        scale.reset(sws_getCachedContext(scale.release(), picture.width, picture.height,
                                         static_cast<AVPixelFormat>(picture.format), scaledWidth, scaledHeight,
                                         AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr));
        if (!scale) {
            reason = "its frames cannot be scaled";
            return false;
        }
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
        // An upright picture is scaled straight into the RGB buffer. Otherwise turned takes it,
        // which despite its name holds the picture before the turn.
        std::uint8_t* target = turns == 0 ? Rgb() : (turned.resize(bytes), turned.data());
        std::uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
        int strides[4] = {scaledWidth * 3, 0, 0, 0};
        // Returns the number of rows written, so anything but the full height is a failure.
        if (sws_scale(scale.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) != scaledHeight) {
            reason = "its frames cannot be scaled";
            return false;
        }
        if (turns != 0) TurnInto(turned.data(), 3, false, turns);
        return true;
    }

    std::unique_ptr<Clip> clip;
    std::unique_ptr<SwsContext, ScaleFree> scale;
    std::vector<std::uint8_t> turned;
};

}  // namespace

bool OpenVideoClip(std::unique_ptr<InputFile> file, const PictureOptions& options, AnimationScan& scan,
                   std::string& reason) {
    // FFmpeg's log level belongs to the whole process, so it is set once, even with several
    // threads opening clips.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    // Cleared first, so that a refusal leaves nothing of an earlier scan.
    scan = AnimationScan{};
    auto clip = std::make_unique<Clip>();
    if (!clip->Open(std::move(file), options.processors, reason)) return false;
    // The plan is made for the picture as shown: a clip stored as 64 x 32 with one quarter turn is
    // planned as 32 x 64.
    const bool turned = clip->Turns() % 2 != 0;
    const int width = turned ? clip->Height() : clip->Width();
    const int height = turned ? clip->Width() : clip->Height();
    if (!PlanClipFrames(width, height, clip->Milliseconds(), options, scan, reason)) return false;
    const std::uint32_t step = std::max(options.frameStep, kShortestFrameTime);
    // Comes after the plan, which sets the scan's width and height. The source takes the clip
    // over, so the file stays open for as long as the source lives.
    scan.source = std::make_unique<ClipPictures>(std::move(clip), scan.width, scan.height, step);
    return true;
}

}  // namespace panelcast

// The module's entry, the only name it exports.
extern "C" __attribute__((visibility("default"))) const panelcast::VideoClipReader* panelcast_video_clip_reader() {
    // Static, so the pointer returned stays valid after the call and is the same for each caller,
    // who must not delete it.
    static const panelcast::VideoClipReader reader{&panelcast::OpenVideoClip};
    return &reader;
}
