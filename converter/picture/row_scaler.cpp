#include "converter/picture/row_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace panelcast {

namespace {

// Positions in the source are fixed point with 16 bits of fraction; a
// filter's weights are tabled for 16 phases of that fraction on each axis.
constexpr int kShift = 16;
constexpr int kPhaseBits = 4;
constexpr int kPhases = 1 << kPhaseBits;
constexpr int kPhaseMask = kPhases - 1;
// The filter starts one source pixel before the one a position falls in.
constexpr std::int64_t kOffset = -(std::int64_t{1} << kShift);
// More taps than this in one pass and the reduction is done in two.
constexpr int kMaxTaps = 1000;

int TapsFor(double scale) { return static_cast<int>(std::ceil(1 / scale + 3.0)); }

// The integral from b0 to b1 of x on [0, 1) (0 elsewhere): half of a
// triangle, two of which make the bilinear spike the box is convolved with.
double LinearBoxHalf(double b0, double b1) {
    double x0, x1;
    if (0.0 < b0) {
        if (1.0 <= b0) return 0;
        x0 = b0;
    } else {
        if (b1 <= 0.0) return 0;
        x0 = 0.0;
    }
    x1 = 1.0 < b1 ? 1.0 : b1;
    return 0.5 * (x1 * x1 - x0 * x0);
}

// One axis of the filter: taps weights for each of the 16 phases.
std::vector<double> AxisWeights(double scale, int taps) {
    std::vector<double> weights;
    weights.reserve(static_cast<std::size_t>(kPhases) * taps);
    for (int phase = 0; phase < kPhases; ++phase) {
        const double x = static_cast<double>(phase) / kPhases;
        const double a = x + 1 / scale;
        for (int i = 0; i < taps; ++i) {
            double w = LinearBoxHalf(0.5 + i - a, 0.5 + i - x);
            w += LinearBoxHalf(1.5 + x - i, 1.5 + a - i);
            weights.push_back(w * scale);
        }
    }
    return weights;
}

// Rounding leaves the integer weights of a phase off their sum of 65536;
// the difference is spread from the last weight back, halving the step
// until it is all placed.
void CorrectTotal(int* weights, int count, int total) {
    const int correction = static_cast<int>(0.5 + 65536 * 1.0) - total;
    if (correction == 0) return;
    int remaining = correction;
    for (int d = 1, c = correction; c != 0 && remaining != 0; ++d, c = correction / d) {
        for (int i = count - 1; i >= 0 && c != 0 && remaining != 0; --i) {
            if (weights[i] + c < 0) continue;
            weights[i] += c;
            remaining -= c;
            if ((0 < remaining && remaining < c) || (0 > remaining && remaining > c)) c = remaining;
        }
    }
}

// Division rounding down for a negative dividend too (-1 / 5 is -1).
std::int64_t DivideDown(std::int64_t a, std::int64_t b) { return a > 0 ? a / b : (a - b + 1) / b; }

}  // namespace

// One reduction by scaleX x scaleY: rows in, rows out, holding the taps
// rows the filter spans.
class RowScaler::Pass {
public:
    Pass(int sourceWidth, int sourceHeight, int width, int height, double scaleX, double scaleY, int channels)
        : sourceWidth(sourceWidth), sourceHeight(sourceHeight), width(width), height(height), channels(channels),
          xStep(static_cast<std::int64_t>((1 << kShift) / scaleX)),
          yStep(static_cast<std::int64_t>((1 << kShift) / scaleY)), tapsX(TapsFor(scaleX)), tapsY(TapsFor(scaleY)),
          rowBytes(static_cast<std::size_t>(sourceWidth) * channels),
          ring(rowBytes * static_cast<std::size_t>(tapsY)), rows(static_cast<std::size_t>(tapsY)) {
        const std::vector<double> wx = AxisWeights(scaleX, tapsX), wy = AxisWeights(scaleY, tapsY);
        const int perPhase = tapsX * tapsY;
        table.resize(static_cast<std::size_t>(kPhases) * kPhases * perPhase);
        for (int py = 0; py < kPhases; ++py) {
            for (int px = 0; px < kPhases; ++px) {
                int* weights = &table[static_cast<std::size_t>(py * kPhases + px) * perPhase];
                int total = 0;
                for (int i = 0; i < tapsY; ++i) {
                    for (int j = 0; j < tapsX; ++j) {
                        const double weight = wx[static_cast<std::size_t>(px) * tapsX + j] *
                                                  wy[static_cast<std::size_t>(py) * tapsY + i] * 1.0 * 65536 +
                                              0.5;
                        total += static_cast<int>(weight);
                        weights[tapsX * i + j] = static_cast<int>(weight);
                    }
                }
                CorrectTotal(weights, perPhase, total);
            }
        }
        // Output pixels up to runEnd have every tap inside the row, and are
        // summed without clamping (and rounded otherwise) as GdkPixbuf does.
        // Its count is taken in 32-bit arithmetic there, which wraps for
        // rows over 32767 pixels: none then.
        const auto lastFull =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(sourceWidth - tapsX + 1) << kShift);
        runEnd = std::min<std::int64_t>(DivideDown(lastFull - kOffset + xStep - 1, xStep), width);
    }

    // Where the output rows go: the next pass, or rows stride bytes apart.
    void SendTo(Pass* pass) {
        next = pass;
        line.resize(static_cast<std::size_t>(width) * channels);
    }
    void WriteTo(std::uint8_t* bytes, std::size_t rowStride) {
        output = bytes;
        stride = rowStride;
    }

    void Add(const std::uint8_t* row) {
        if (received >= sourceHeight) return;
        std::memcpy(&ring[static_cast<std::size_t>(received % tapsY) * rowBytes], row, rowBytes);
        ++received;
        while (made < height && LastRowFor(made) < received) Make(made++);
    }

private:
    std::int64_t SourceY(int y) const { return y * yStep + kOffset; }

    int LastRowFor(int y) const {
        const int first = static_cast<int>(SourceY(y) >> kShift);
        return std::clamp(first + tapsY - 1, 0, sourceHeight - 1);
    }

    void Make(int y) {
        const std::int64_t sy = SourceY(y);
        const int first = static_cast<int>(sy >> kShift);
        for (int i = 0; i < tapsY; ++i) {
            const int row = std::clamp(first + i, 0, sourceHeight - 1);
            rows[static_cast<std::size_t>(i)] = &ring[static_cast<std::size_t>(row % tapsY) * rowBytes];
        }
        const int perPhase = tapsX * tapsY;
        const int* phaseRow = &table[static_cast<std::size_t>((sy >> (kShift - kPhaseBits)) & kPhaseMask) *
                                     kPhases * perPhase];
        std::uint8_t* out = next ? line.data() : output + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, out += channels) {
            const std::int64_t sx = x * xStep + kOffset;
            const int* weights = phaseRow + ((sx >> (kShift - kPhaseBits)) & kPhaseMask) * perPhase;
            const int firstX = static_cast<int>(sx >> kShift);
            if (firstX >= 0 && x < runEnd)
                Inside(weights, firstX, out);
            else
                AtEdge(weights, firstX, out);
        }
        if (next) next->Add(line.data());
    }

    // Every tap inside the row.
    void Inside(const int* weights, int firstX, std::uint8_t* out) const {
        std::uint32_t r = 0, g = 0, b = 0, a = 0;
        for (int i = 0; i < tapsY; ++i) {
            const std::uint8_t* q = rows[static_cast<std::size_t>(i)] + static_cast<std::size_t>(firstX) * channels;
            const int* w = weights + tapsX * i;
            for (int j = 0; j < tapsX; ++j, q += channels) {
                const std::uint32_t ta = channels == 4 ? q[3] * static_cast<std::uint32_t>(w[j])
                                                       : static_cast<std::uint32_t>(w[j]);
                r += ta * q[0];
                g += ta * q[1];
                b += ta * q[2];
                a += ta;
            }
        }
        if (channels == 4) {
            Unweight(r, g, b, a, out);
        } else {
            out[0] = static_cast<std::uint8_t>((r + 0xFFFF) >> 16);
            out[1] = static_cast<std::uint8_t>((g + 0xFFFF) >> 16);
            out[2] = static_cast<std::uint8_t>((b + 0xFFFF) >> 16);
        }
    }

    // Taps past either end of the row take its end pixel; sums are of
    // weights times 255 for opaque pixels.
    void AtEdge(const int* weights, int firstX, std::uint8_t* out) const {
        std::uint32_t r = 0, g = 0, b = 0, a = 0;
        for (int i = 0; i < tapsY; ++i) {
            const int* w = weights + tapsX * i;
            for (int j = 0; j < tapsX; ++j) {
                const int x = std::clamp(firstX + j, 0, sourceWidth - 1);
                const std::uint8_t* q = rows[static_cast<std::size_t>(i)] + static_cast<std::size_t>(x) * channels;
                const std::uint32_t ta = (channels == 4 ? q[3] : 0xFFu) * static_cast<std::uint32_t>(w[j]);
                r += ta * q[0];
                g += ta * q[1];
                b += ta * q[2];
                a += ta;
            }
        }
        if (channels == 4) {
            Unweight(r, g, b, a, out);
        } else {
            out[0] = static_cast<std::uint8_t>((r + 0xFFFFFF) >> 24);
            out[1] = static_cast<std::uint8_t>((g + 0xFFFFFF) >> 24);
            out[2] = static_cast<std::uint8_t>((b + 0xFFFFFF) >> 24);
        }
    }

    // Colours were summed weighted by alpha: divided by the alpha's sum,
    // through its reciprocal in double but when it is all opaque.
    static void Unweight(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a, std::uint8_t* out) {
        constexpr std::uint32_t kOpaque = 0xFF0000;
        if (a == 0) {
            std::memset(out, 0, 4);
        } else if (a == kOpaque) {
            out[0] = static_cast<std::uint8_t>(r / kOpaque);
            out[1] = static_cast<std::uint8_t>(g / kOpaque);
            out[2] = static_cast<std::uint8_t>(b / kOpaque);
            out[3] = 0xFF;
        } else {
            const double reciprocal = 1.0 / a;
            out[0] = static_cast<std::uint8_t>(r * reciprocal);
            out[1] = static_cast<std::uint8_t>(g * reciprocal);
            out[2] = static_cast<std::uint8_t>(b * reciprocal);
            out[3] = static_cast<std::uint8_t>(a >> 16);
        }
    }

    const int sourceWidth, sourceHeight, width, height, channels;
    const std::int64_t xStep, yStep;
    const int tapsX, tapsY;
    const std::size_t rowBytes;
    std::vector<int> table;      // phase y, phase x, then tapsY x tapsX weights
    std::vector<std::uint8_t> ring;  // the last tapsY source rows, row k at k % tapsY
    std::vector<const std::uint8_t*> rows;
    std::int64_t runEnd = 0;
    int received = 0;  // source rows so far
    int made = 0;      // output rows so far
    Pass* next = nullptr;
    std::vector<std::uint8_t> line;
    std::uint8_t* output = nullptr;
    std::size_t stride = 0;
};

namespace {

// The passes that reduce width x height by scaleX x scaleY, in order: a
// reduction of too many taps is first made by the square root of its
// scale (itself split again when it must be), then by what is left.
void PlanPasses(int sourceWidth, int sourceHeight, int width, int height, double scaleX, double scaleY,
                int channels, std::vector<std::unique_ptr<RowScaler::Pass>>& passes) {
    if (TapsFor(scaleX) * TapsFor(scaleY) > kMaxTaps) {
        const double firstX = std::sqrt(scaleX), firstY = std::sqrt(scaleY);
        const int betweenWidth = static_cast<int>(std::lrint(sourceWidth * firstX));
        const int betweenHeight = static_cast<int>(std::lrint(sourceHeight * firstY));
        PlanPasses(sourceWidth, sourceHeight, betweenWidth, betweenHeight, firstX, firstY, channels, passes);
        passes.push_back(std::make_unique<RowScaler::Pass>(betweenWidth, betweenHeight, width, height,
                                                           scaleX / firstX, scaleY / firstY, channels));
        return;
    }
    passes.push_back(
        std::make_unique<RowScaler::Pass>(sourceWidth, sourceHeight, width, height, scaleX, scaleY, channels));
}

}  // namespace

RowScaler::RowScaler(int sourceWidth, int sourceHeight, int width, int height, int channels, std::uint8_t* output,
                     std::size_t stride) {
    PlanPasses(sourceWidth, sourceHeight, width, height, static_cast<double>(width) / sourceWidth,
               static_cast<double>(height) / sourceHeight, channels, passes);
    for (std::size_t k = 0; k + 1 < passes.size(); ++k) passes[k]->SendTo(passes[k + 1].get());
    passes.back()->WriteTo(output, stride);
}

RowScaler::~RowScaler() = default;

void RowScaler::AddRow(const std::uint8_t* row) { passes.front()->Add(row); }

}  // namespace panelcast
