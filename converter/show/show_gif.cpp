// The show as an animated GIF, on every system (gif_encoder.h writes it).
#include "converter/show/show_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "converter/show/gif_encoder.h"

namespace panelcast {

// Measures every entry first, because the encoder needs the screen size before any frame, then
// draws, centres and encodes one entry at a time, so the drawn pictures are never all held at
// once. Errors from measuring or drawing are passed on as those calls set them, while encoder
// errors get the path put in front. The GIF is complete only when Finish succeeds.
bool WriteShowGif(const Show& show, const DrawOptions& options, const std::string& path,
                  const ShowProgress& progress, std::string* error) {
    int width = 0, height = 0;
    if (!MeasureShow(show, options, width, height, error)) return false;
    std::vector<std::uint32_t> milliseconds;
    for (const auto& entry : show.entries) milliseconds.push_back(entry.milliseconds);
    const std::vector<std::uint32_t> delays = GifDelays(milliseconds);

    ShowGifEncoder encoder(path);
    auto fail = [&] {
        if (error) *error = path + ": " + encoder.Failure();
        return false;
    };
    if (!encoder.Start(width, height)) return fail();
    for (std::size_t i = 0; i < show.entries.size(); ++i) {
        GrayPicture item;
        if (!DrawEntry(show, show.entries[i], options, item, error))
            return false;  // the encoder removes the unfinished file
        GrayPicture canvas(width, height);
        PasteCentred(canvas, item);
        std::uint32_t delay = delays[i];
        // A delay too long for one frame is spread over repeats of the same canvas: two and a half
        // times the limit gives three frames. A delay of 0 still gets its one frame.
        do {
            const std::uint32_t part = std::min(delay, kLongestGifDelay);
            if (!encoder.AddFrame(canvas, part)) return fail();
            delay -= part;
        } while (delay > 0);
        if (progress) progress(i + 1, show.entries.size());
    }
    return encoder.Finish() || fail();
}

}  // namespace panelcast
