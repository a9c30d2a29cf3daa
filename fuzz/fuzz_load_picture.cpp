// Loads arbitrary bytes as a picture and converts whatever loads: a still
// picture is drawn and written, an animation played through to its end.
// Afterwards every index line must name a DOB image that is there whole.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "converter/output/dob.h"
#include "converter/picture/picture_ctrl.h"
#include "fuzz/fuzz_support.h"

namespace {

class Quiet : public panelcast::Reporter {
public:
    void Report(const panelcast::Problem&) override {}
};

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    if (size > 0xFFFFFFFFu) return 0;
    const auto& dir = fuzzing::ScratchDir();
    fuzzing::ResetFolder(dir / "adv");
    Quiet reporter;
    {
        PictureCtrl control(dir.string(), reporter);
        control.ExtractBaseName("/in/fuzz.gif");
        if (control.LoadFromMemory(data, static_cast<std::uint32_t>(size))) {
            control.Draw();
            control.WaitForPlayback();
        }
    }
    std::istringstream index(Slurp(dir / "adv" / "advertising.index"));
    std::string line;
    while (std::getline(index, line)) {
        if (line.empty()) continue;
        const std::string name = line.substr(0, line.find(','));
        const std::string dob = Slurp(dir / "adv" / name);
        FUZZ_CHECK(dob.size() >= 3);
        const int width = static_cast<unsigned char>(dob[0]);
        const int height = static_cast<unsigned char>(dob[1]);
        FUZZ_CHECK(width > 0 && height > 0);
        FUZZ_CHECK(dob.size() == DobFileLength(width, height));
    }
    return 0;
}
