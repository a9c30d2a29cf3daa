// Reads arbitrary bytes with each header reader. Besides running clean under
// the sanitizers, a reader must stop at the size fields: when the first part
// of the data gives a size, the whole gives the same one.
#include <cstddef>
#include <cstdint>

#include "converter/picture/picture_header.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    using Reader = DeclaredSize (*)(const std::uint8_t*, std::size_t);
    // The cut is taken from the data, so that the fuzzer moves it too.
    const std::size_t cut = size == 0 ? 0 : data[0] * size / 256;
    for (Reader read : {PngDeclaredSize, WebPDeclaredSize, HeifDeclaredSize}) {
        const DeclaredSize whole = read(data, size);
        FUZZ_CHECK(whole.read != HeaderRead::NotRead);
        FUZZ_CHECK(whole.read == HeaderRead::Size || (whole.width == 0 && whole.height == 0));
        const DeclaredSize first = read(data, cut);
        if (first.read == HeaderRead::Size) {
            FUZZ_CHECK(whole.read == HeaderRead::Size);
            FUZZ_CHECK(whole.width == first.width && whole.height == first.height);
        }
    }
    if (const PictureFormat* format = PictureFormatOf(data, size)) DeclaredSizeOf(*format, data, size);
    return 0;
}
