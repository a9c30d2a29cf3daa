// Microbenchmarks of the inner loops: the DOB encoder, the merged-colour
// analysis that a default run makes of every picture it writes, the GIF
// block walk and the text pager.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/output/dob.h"
#include "converter/output/merged_colors.h"
#include "converter/output/package.h"
#include "converter/output/text_pager.h"
#include "converter/picture/gif_walker.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::BuildGif;
using testing_support::GifFrameSpec;

void BM_EncodeDob(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    for (std::size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<std::uint32_t>(k * 2654435761u);
    for (auto _ : state) benchmark::DoNotOptimize(panelcast::EncodeDob(pixels.data(), side, side));
    state.SetItemsProcessed(state.iterations() * side * side);  // pixels
    state.SetLabel("items = pixels");
}
BENCHMARK(BM_EncodeDob)->Arg(16)->Arg(96)->Arg(255);

// A 255 x 255 screen, of range(0) colours that change every pixel (the worst
// case: no runs); 256 is a GIF frame's palette, 0 every pixel its own colour.
void BM_FindMergedColors(benchmark::State& state) {
    const auto colours = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint32_t> pixels(255 * 255);
    for (std::uint32_t k = 0; k < pixels.size(); ++k)
        pixels[k] = ((colours != 0 ? k % colours : k) * 2654435761u) & 0xFFFFFFu;
    for (auto _ : state) benchmark::DoNotOptimize(panelcast::FindMergedColors(pixels.data(), pixels.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pixels.size()));  // pixels
    state.SetLabel("items = pixels");
}
BENCHMARK(BM_FindMergedColors)->Arg(256)->Arg(0);

// A 200-frame animation of 255 x 255, every frame a quarter of the screen.
std::vector<std::uint8_t> BigAnimation(int count) {
    std::vector<GifFrameSpec> frames;
    for (int f = 0; f < count; ++f) {
        GifFrameSpec frame;
        frame.left = (f * 7) % 128;
        frame.top = (f * 13) % 128;
        frame.width = frame.height = 127;
        frame.indices.assign(127 * 127, static_cast<std::uint8_t>(f % 4));
        frame.disposal = 1 + f % 3;
        frames.push_back(frame);
    }
    return BuildGif(255, 255, {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}, frames);
}

void BM_GifWalk(benchmark::State& state) {
    const auto gif = BigAnimation(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        panelcast::GifStream stream;
        stream.gifData = gif.data();
        stream.gifSize = static_cast<std::uint32_t>(gif.size());
        stream.globalColorTableSize = 3 * 4;
        stream.gifPos = stream.FirstBlockPos();
        std::int64_t cut = 0;
        for (panelcast::FrameInfo info; stream.NextFrame(info);) {
            const auto frame = stream.CutFrame(info);
            if (!frame) break;
            cut += static_cast<std::int64_t>(frame->size());
        }
        benchmark::DoNotOptimize(cut);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));  // frames cut out
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(gif.size()));
}
BENCHMARK(BM_GifWalk)->Arg(20)->Arg(200);

std::string SampleText(std::size_t units) {
    std::string text;
    const char* words[] = {"panel ", "gray\t", "level\r\n", "frame ", "page\n", "cell "};
    for (std::size_t k = 0; text.size() < units; ++k) text += words[k % 6];
    text.resize(units);
    return text;
}

void BM_NormalizeText(benchmark::State& state) {
    const std::string text = SampleText(static_cast<std::size_t>(state.range(0)));
    std::u16string units;
    for (auto _ : state) {
        std::string bytes = text;
        benchmark::DoNotOptimize(
            panelcast::TextPager::NormalizeText(bytes, units, panelcast::TextEncoding::Utf8));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NormalizeText)->Arg(4000);

// The whole pager on a file, pages and index written to a scratch folder
// (put TMPDIR on a tmpfs to leave the disk out).
void BM_PageTextFile(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::string root = (fs::temp_directory_path() / "panelcast-bench-XXXXXX").string();
    if (!::mkdtemp(root.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    fs::create_directory(panelcast::OutputDirOf(root));
    const std::string source = root + "/notes.txt";
    const std::string text = SampleText(static_cast<std::size_t>(state.range(0)));
    testing_support::WriteFile(source, text);
    panelcast::SilentReporter silent;
    panelcast::TextPager pager(root, silent);
    for (auto _ : state) {
        pager.PageTextFile(source);
        state.PauseTiming();
        fs::remove(panelcast::IndexPathOf(panelcast::OutputDirOf(root)));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    fs::remove_all(root);
}
BENCHMARK(BM_PageTextFile)->Arg(4000);

}  // namespace

BENCHMARK_MAIN();
