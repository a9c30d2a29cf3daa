// Looks keys up in an arbitrary settings file: never more than nine
// characters, a key that is absent gives the fallback, and a file longer
// than the lookup reads is said to be cut.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "converter/output/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    const std::string path = (fuzzing::ScratchDir() / "advTimeSetting.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const char* key : {"StaticGifPlayTime", "DynamicGifLastPicPlayTime", ""}) {
        std::string problem;
        const std::string value =
            ReadProfileString(path, "IntervalTime", key, "fallback-x", kProfileValueLimit, &problem);
        FUZZ_CHECK(value.size() <= kProfileValueLimit);
        // A file cut by the lookup is said to be, whatever else is wrong with it.
        FUZZ_CHECK(size <= kProfileReadLimit ||
                   problem.find(std::to_string(kProfileReadLimit)) != std::string::npos);
    }
    // A key with a character no line can hold as a key is never found.
    FUZZ_CHECK(ReadProfileString(path, "IntervalTime", "no=key", "3000") == "3000");
    return 0;
}
