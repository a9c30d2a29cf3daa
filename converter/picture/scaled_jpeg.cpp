#include "converter/picture/scaled_jpeg.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it; jerror.h needs the
// configuration jpeglib.h reads (arithmetic coding among it).
#include <jpeglib.h>

#include <jerror.h>

#include "converter/picture/decoder_common.h"
#include "converter/picture/exif_orientation.h"
#include "converter/picture/picture_stream.h"
#include "converter/platform/process.h"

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
    bool madeUp;  // the decoder fills in pixels the data does not hold
};

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Whether a warning means that the decoder goes on with data it made up:
// past the end of the file or of a scan's data it decodes zeros, which show
// as gray, and after a bad code or a lost restart marker blocks of garbage.
// Bytes strewn before a restart marker mean the interval before it was
// decoded from the wrong bits; before any other marker they are left over
// after a whole scan, and the picture is all there.
bool MakesUpPixels(const jpeg_error_mgr& err) {
    switch (err.msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION: return true;
        case JWRN_EXTRANEOUS_DATA: return IsJpegRestart(static_cast<std::uint8_t>(err.msg_parm.i[1]));
        default: return false;
    }
}

// Warnings are not printed. A picture the decoder had to make up a part of
// would look whole while it is not, so such a warning fails the decode.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (MakesUpPixels(*info->err)) errors->madeUp = true;
    ++info->err->num_warnings;
}

void OnOutput(j_common_ptr) {}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// A row of CMYK as the writers of CMYK JPEGs store it, inverted (255 is no
// ink), into RGB: each colour's share of what the black leaves. GdkPixbuf's
// loader reads them so, and so did this program while it used that loader.
void CmykToRgb(const JSAMPLE* cmyk, JDIMENSION width, std::uint8_t* rgb, bool alpha) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += alpha ? 4 : 3) {
        const unsigned k = cmyk[3];
        rgb[0] = static_cast<std::uint8_t>(k * cmyk[0] / 255);
        rgb[1] = static_cast<std::uint8_t>(k * cmyk[1] / 255);
        rgb[2] = static_cast<std::uint8_t>(k * cmyk[2] / 255);
        if (alpha) rgb[3] = 0xFF;
    }
}

// What libjpeg is asked to give for a target of RGB, or RGB and alpha.
J_COLOR_SPACE OutputSpace(const JpegTarget& target) { return target.alpha ? JCS_EXT_RGBA : JCS_RGB; }

}  // namespace

struct ScaledJpeg::State {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    bool created = false;
    bool headerRead = false;
    bool cmyk = false;  // CMYK or YCCK, which libjpeg gives as CMYK
    std::vector<JSAMPLE> cmykRow;
    unsigned bandsDecoded = 0;
};

JpegSize ScaledJpegSize(const JpegInfo& info, int denom) {
    return {static_cast<int>(CeilDiv(static_cast<std::uint64_t>(info.width), denom)),
            static_cast<int>(CeilDiv(static_cast<std::uint64_t>(info.height), denom))};
}

std::uint64_t ScaledJpegDecodeBytes(const JpegInfo& info, int denom) {
    const JpegSize size = ScaledJpegSize(info, denom);
    const auto width = static_cast<std::uint64_t>(size.width),
               height = static_cast<std::uint64_t>(size.height);
    // The decoder's row buffers: a few rows of 8 (or 16 with subsampled
    // colour) at the stored width, for three components and the output.
    const std::uint64_t rows = 4 * 16 * static_cast<std::uint64_t>(info.width) * 3;
    return width * height * 3 + (info.buffersWholeImage ? info.coefficientBytes : 0) + rows;
}

int ScaledJpegDenominator(int width, int height, int targetWidth, int targetHeight) {
    // decoded >= 15/8 target, in whole numbers: 8 decoded >= 15 target.
    const auto atLeast = [](std::uint64_t decoded, int target) {
        return 8 * decoded >= 15 * static_cast<std::uint64_t>(target);
    };
    for (int denom = 8; denom > 1; denom /= 2) {
        if (atLeast(CeilDiv(static_cast<std::uint64_t>(width), denom), targetWidth) &&
            atLeast(CeilDiv(static_cast<std::uint64_t>(height), denom), targetHeight))
            return denom;
    }
    return 1;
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
        info.orientation = ExifSegmentOrientation(marker->data, marker->data_length);
        if (info.orientation != 1) break;
    }
    const J_COLOR_SPACE space = s.info.jpeg_color_space;
    s.cmyk = info.cmyk = space == JCS_CMYK || space == JCS_YCCK;
    info.rgbOutput = space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB || s.cmyk;
    info.buffersWholeImage = s.info.progressive_mode || s.info.comps_in_scan < s.info.num_components;
    for (int c = 0; c < s.info.num_components; ++c) {
        const jpeg_component_info& component = s.info.comp_info[c];
        info.coefficientBytes +=
            std::uint64_t{component.width_in_blocks} * component.height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
    }
    result = info;
    return true;
}

namespace {

// Decodes of this process running now: the processors are shared among them.
std::atomic<int> runningDecodes{0};

struct RunningDecode {
    RunningDecode() { ++runningDecodes; }
    ~RunningDecode() { --runningDecodes; }
    RunningDecode(const RunningDecode&) = delete;
    RunningDecode& operator=(const RunningDecode&) = delete;
};

// Each band is at least this many rows of MCUs, so that starting a decoder
// is a small part of its work.
constexpr std::uint64_t kMinBandRows = 16;

// A band of the picture that can be decoded on its own: it starts at a
// restart marker that begins a row of MCUs, where the DC predictions start
// again from zero.
struct Band {
    std::size_t entropyAt = 0;  // where its entropy-coded data starts
    unsigned interval = 0;      // the restart interval it starts with
    unsigned mcuRow = 0;        // the first row of MCUs it holds
};

// The data a band decoder reads: the file's headers up to its start of
// scan, then the entropy-coded data from the band's start on, in one piece
// to the file's end, as one decoder of the whole file sees it from there.
// Its restart markers go on counting from the band's first interval, not
// from 0.
struct BandSource {
    jpeg_source_mgr base;
    const JOCTET* rest = nullptr;
    std::size_t restSize = 0;
    bool restGiven = false;
    unsigned firstInterval = 0;
    bool restartsMismatched = false;
};

void BandInit(j_decompress_ptr) {}
void BandTerm(j_decompress_ptr) {}

boolean BandFill(j_decompress_ptr info) {
    auto* source = reinterpret_cast<BandSource*>(info->src);
    if (!source->restGiven && source->restSize > 0) {
        source->restGiven = true;
        source->base.next_input_byte = source->rest;
        source->base.bytes_in_buffer = source->restSize;
        return TRUE;
    }
    // As libjpeg's memory source: the data ends, an end of image follows.
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    source->base.next_input_byte = kEnd;
    source->base.bytes_in_buffer = 2;
    return TRUE;
}

void BandSkip(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<BandSource*>(info->src);
    if (count <= 0) return;
    auto left = static_cast<std::size_t>(count);
    while (left > source->base.bytes_in_buffer) {
        left -= source->base.bytes_in_buffer;
        BandFill(info);
    }
    source->base.next_input_byte += left;
    source->base.bytes_in_buffer -= left;
}

boolean BandResync(j_decompress_ptr info, int desired) {
    auto* source = reinterpret_cast<BandSource*>(info->src);
    if (info->unread_marker == static_cast<int>(JPEG_RST0 + ((desired + source->firstInterval) & 7))) {
        info->unread_marker = 0;
        return TRUE;
    }
    source->restartsMismatched = true;
    return jpeg_resync_to_restart(info, desired);
}

// The bands a single-scan JPEG with restart markers falls into, at most
// wanted of them, of about equal height; one (the whole) when the markers are
// not all where the header says they are or the scan is not followed by the
// end of the image, so that the serial decoder sees the damage and treats
// it as it does.
std::vector<Band> FindBands(const jpeg_decompress_struct& info, const std::uint8_t* data, std::size_t size,
                            std::size_t entropyStart, unsigned wanted) {
    std::vector<Band> bands{Band{entropyStart, 0, 0}};
    const unsigned mcuWidth = static_cast<unsigned>(info.max_h_samp_factor) * DCTSIZE;
    const unsigned mcuHeight = static_cast<unsigned>(info.max_v_samp_factor) * DCTSIZE;
    const std::uint64_t mcusPerRow = (info.image_width + mcuWidth - 1) / mcuWidth;
    const std::uint64_t mcuRows = (info.image_height + mcuHeight - 1) / mcuHeight;
    const std::uint64_t interval = info.restart_interval;
    const std::uint64_t intervals = (mcusPerRow * mcuRows + interval - 1) / interval;
    wanted = static_cast<unsigned>(std::min<std::uint64_t>(wanted, mcuRows / kMinBandRows));
    if (wanted < 2) return bands;
    std::vector<Band> starts;  // every interval that starts a row of MCUs
    std::uint64_t seen = 0;    // restart markers so far
    for (std::size_t code = NextJpegMarker(data, size, entropyStart);;
         code = NextJpegMarker(data, size, code + 1)) {
        if (code >= size) return bands;  // cut short: the serial decoder says so
        const std::uint8_t kind = data[code];
        // The scan ends. One decoder reads on after its rows to the end of
        // the image and may refuse what it meets there (another scan, a file
        // without its end); the bands stop at their rows, so only a file
        // whose end of image follows its scan is cut.
        if (kind == kJpegEndOfImage) break;
        if (kind != JPEG_RST0 + (seen & 7)) return bands;
        ++seen;
        const std::uint64_t firstMcu = seen * interval;
        if (firstMcu % mcusPerRow == 0)
            starts.push_back(
                Band{code + 1, static_cast<unsigned>(seen), static_cast<unsigned>(firstMcu / mcusPerRow)});
    }
    if (seen + 1 != intervals || starts.empty()) return bands;
    for (unsigned b = 1; b < wanted; ++b) {
        const std::uint64_t row = mcuRows * b / wanted;
        const auto next = std::lower_bound(starts.begin(), starts.end(), row,
                                           [](const Band& band, std::uint64_t r) { return band.mcuRow < r; });
        if (next == starts.end()) break;
        if (next->mcuRow - bands.back().mcuRow >= kMinBandRows && mcuRows - next->mcuRow >= kMinBandRows)
            bands.push_back(*next);
    }
    return bands;
}

// What a band decoder is given and what it tells.
struct BandJob {
    const std::uint8_t* data = nullptr;
    std::size_t entropyStart = 0;
    std::size_t size = 0;
    Band band;
    int denom = 1;
    long memoryLimit = 0;
    JDIMENSION outputWidth = 0;
    JDIMENSION firstRow = 0;  // of the output picture
    JDIMENSION rows = 0;
    JpegTarget target;
    // A band that another follows decodes one row more, into this, so that
    // its decoder reads the restart marker the next band starts at and
    // warns as one decoder would of bytes strewn before it. Made before the
    // decoder starts, as nothing may be made between its setjmp and the
    // libjpeg calls.
    std::vector<JSAMPLE> nextRow;
    bool done = false;
};

// Decodes one band into its rows of the picture; done stays false on any
// error or warning, and the caller decodes the whole picture serially.
void DecodeBand(BandJob* job) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    BandSource source{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    errors.base.output_message = OnOutput;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    source.base.init_source = BandInit;
    source.base.fill_input_buffer = BandFill;
    source.base.skip_input_data = BandSkip;
    source.base.resync_to_restart = BandResync;
    source.base.term_source = BandTerm;
    const bool first = job->band.interval == 0;
    source.base.next_input_byte = job->data;
    source.base.bytes_in_buffer = first ? job->size : job->entropyStart;
    source.rest = job->data + job->band.entropyAt;
    source.restSize = first ? 0 : job->size - job->band.entropyAt;
    source.firstInterval = job->band.interval;
    info.src = &source.base;
    jpeg_read_header(&info, TRUE);
    const long warnings = info.err->num_warnings;
    info.mem->max_memory_to_use = job->memoryLimit;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(job->denom);
    info.out_color_space = OutputSpace(job->target);
    jpeg_start_decompress(&info);
    // The header is the whole file's: the band's rows are its first ones.
    bool ok = info.output_width == job->outputWidth && info.output_height >= job->rows;
    while (ok && info.output_scanline < job->rows) {
        JSAMPROW row =
            job->target.pixels + std::size_t{job->firstRow + info.output_scanline} * job->target.stride;
        jpeg_read_scanlines(&info, &row, 1);
        ok = info.err->num_warnings == warnings && !source.restartsMismatched;
    }
    if (ok && !job->nextRow.empty()) {
        JSAMPROW row = job->nextRow.data();
        ok = info.output_scanline < info.output_height;
        if (ok) jpeg_read_scanlines(&info, &row, 1);
        ok = ok && info.err->num_warnings == warnings && !source.restartsMismatched;
    }
    job->done = ok;
    jpeg_destroy_decompress(&info);
}

// The bands a decode may take: processors (0: every usable one) shared
// among the decodes running now (each worker of a run decodes its own
// pictures), at least 1.
unsigned BandsAvailable(unsigned processors) {
    const unsigned budget = processors ? processors : std::max(1u, platform::UsableProcessors());
    return std::max(1u, budget / static_cast<unsigned>(std::max(1, runningDecodes.load())));
}

}  // namespace

bool ScaledJpeg::DecodeInBands(const JpegTarget& target, int denom, std::uint64_t memoryLimit,
                               unsigned bandsWanted) {
    State& s = *state;
    // A band's rows must not need the rows of the next: one scan holding
    // every component (no progressive or multi-scan picture), restart
    // markers, Huffman coding, and no colour component that is upsampled
    // vertically at this scale (that would blend rows across a band's edge).
    if (bandsWanted < 2 || s.cmyk || s.info.restart_interval == 0 || s.info.progressive_mode ||
        s.info.arith_code || s.info.comps_in_scan != s.info.num_components)
        return false;
    // A scan of one component has MCUs of one block at its own sampling;
    // only a plain gray picture, whose blocks are the picture's, is cut.
    if (s.info.num_components == 1 && (s.info.max_h_samp_factor != 1 || s.info.max_v_samp_factor != 1))
        return false;
    for (int c = 0; c < s.info.num_components; ++c) {
        const jpeg_component_info& component = s.info.comp_info[c];
        if (component.v_samp_factor * component.DCT_scaled_size !=
            s.info.max_v_samp_factor * s.info.min_DCT_scaled_size)
            return false;
    }
    const std::size_t entropyStart = s.size - s.info.src->bytes_in_buffer;
    const std::vector<Band> bands = FindBands(s.info, s.data, s.size, entropyStart, bandsWanted);
    if (bands.size() < 2) return false;

    const JDIMENSION outputHeight = s.info.output_height;
    const unsigned mcuHeight = static_cast<unsigned>(s.info.max_v_samp_factor) * DCTSIZE;
    std::vector<BandJob> jobs(bands.size());
    for (std::size_t b = 0; b < bands.size(); ++b) {
        BandJob& job = jobs[b];
        job.data = s.data;
        job.entropyStart = entropyStart;
        job.size = s.size;
        job.band = bands[b];
        job.denom = denom;
        // Each band's decoder takes its share of what the picture may take.
        job.memoryLimit = static_cast<long>(memoryLimit / bands.size());
        job.outputWidth = s.info.output_width;
        // A band starts at a row of MCUs, 8 or more rows high: a whole
        // number of output rows at 1/2, 1/4 and 1/8.
        job.firstRow = static_cast<JDIMENSION>(std::uint64_t{bands[b].mcuRow} * mcuHeight / denom);
        job.target = target;
    }
    for (std::size_t b = 0; b < jobs.size(); ++b) {
        jobs[b].rows = (b + 1 < jobs.size() ? jobs[b + 1].firstRow : outputHeight) - jobs[b].firstRow;
        if (b + 1 < jobs.size()) jobs[b].nextRow.resize(target.stride);
    }
    std::vector<std::thread> threads;
    threads.reserve(jobs.size() - 1);
    try {
        for (std::size_t b = 1; b < jobs.size(); ++b) threads.emplace_back(DecodeBand, &jobs[b]);
    } catch (const std::system_error&) {
        // No thread to be had: what has started finishes, the rest is
        // decoded here.
    }
    DecodeBand(&jobs[0]);
    for (std::size_t b = threads.size() + 1; b < jobs.size(); ++b) DecodeBand(&jobs[b]);
    for (std::thread& thread : threads) thread.join();
    if (!std::all_of(jobs.begin(), jobs.end(), [](const BandJob& job) { return job.done; })) return false;
    s.bandsDecoded = static_cast<unsigned>(jobs.size());
    return true;
}

unsigned ScaledJpeg::BandsDecoded() const { return state->bandsDecoded; }

bool ScaledJpeg::Decode(int denom, const JpegTarget& target, std::uint64_t memoryLimit, std::string& reason,
                        unsigned processors) {
    State& s = *state;
    if (!s.headerRead) return false;
    RunningDecode running;
    if (s.cmyk) s.cmykRow.resize(CeilDiv(s.info.image_width, static_cast<std::uint64_t>(denom)) * 4);
    if (setjmp(s.errors.jump)) {
        reason = std::string("the JPEG data is damaged: ") + s.errors.message;
        return false;
    }
    // What the header held before the scan (bytes strewn between its
    // segments, a stray restart marker) is no part of the picture, as the
    // band decoders, which read the header again, do not count it either.
    s.errors.madeUp = false;
    s.info.mem->max_memory_to_use = static_cast<long>(memoryLimit);
    s.info.scale_num = 1;
    s.info.scale_denom = static_cast<unsigned>(denom);
    s.info.out_color_space = s.cmyk ? JCS_CMYK : OutputSpace(target);
    jpeg_calc_output_dimensions(&s.info);
    if (DecodeInBands(target, denom, memoryLimit, BandsAvailable(processors))) return true;
    s.bandsDecoded = 1;
    jpeg_start_decompress(&s.info);
    while (s.info.output_scanline < s.info.output_height && !s.errors.madeUp) {
        std::uint8_t* out = target.pixels + std::size_t{s.info.output_scanline} * target.stride;
        JSAMPROW row = s.cmyk ? s.cmykRow.data() : out;
        jpeg_read_scanlines(&s.info, &row, 1);
        if (s.cmyk) CmykToRgb(s.cmykRow.data(), s.info.output_width, out, target.alpha);
    }
    if (!s.errors.madeUp) jpeg_finish_decompress(&s.info);
    if (s.errors.madeUp) {
        reason = decoding::kEndsEarlyReason;
        return false;
    }
    return true;
}

}  // namespace panelcast
