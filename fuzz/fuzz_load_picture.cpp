// Loads arbitrary bytes as a picture and converts whatever loads: a still
// picture is drawn and written, an animation played through to its end.
// Afterwards every index line must name a DOB image that is there whole.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "converter/output/dob.h"
#include "converter/output/little_endian.h"
#include "converter/picture/convert_picture.h"
#include "converter/picture/dob_output.h"
#include "converter/picture/picture_ctrl.h"
#include "tests/support/gif_oracle.h"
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

// Pictures far beyond what a DOB image holds only cost the fuzzer time in
// the decoder; the conversion has nothing more to show on them.
bool DeclaresHugePicture(const std::uint8_t* data, std::size_t size) {
    constexpr std::int64_t kLimit = 512 * 512;
    using panelcast::Le16At, panelcast::Le32At;
    if (size >= 10 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F')
        return std::int64_t{Le16At(data + 6)} * Le16At(data + 8) > kLimit;
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        const std::int64_t w = static_cast<std::int32_t>(Le32At(data + 18));
        const std::int64_t h = static_cast<std::int32_t>(Le32At(data + 22));
        return (w < 0 ? -w : w) * (h < 0 ? -h : h) > kLimit;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    if (size > 0xFFFFFFFFu || DeclaresHugePicture(data, size)) return 0;
    const auto& dir = fuzzing::ScratchDir();
    Quiet reporter;
    // A picture must give the same package however it is converted: by the
    // engine, which reads an animation's frames from the file again as they
    // play, and by the window's player from the bytes handed to it; an
    // animation whose frames are decoded as they play gives the frames the
    // decoder composes itself (the oracle).
    const std::filesystem::path input = dir / "fuzz.gif";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto package = [](const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files[entry.path().filename().string()] = Slurp(entry.path());
        return files;
    };
    fuzzing::ResetFolder(dir / "adv");
    {
        OutputFolderWriter writer(dir.string(), OutputFolderWriter::Opening::PerItem);
        ConvertPicture(input.string(), PictureOptions{}, writer, reporter);
    }
    if (size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') {
        const auto converted = package(dir / "adv");
        const std::filesystem::path played = dir / "played";
        fuzzing::ResetFolder(played / "adv");
        {
            PictureCtrl control(played.string(), reporter);
            control.ExtractBaseName(input.string());
            if (control.LoadFromMemory(data, static_cast<std::uint32_t>(size))) {
                control.Draw();
                control.WaitForPlayback();
            }
        }
        FUZZ_CHECK(package(played / "adv") == converted);
        if (const auto oracle = testing_support::OracleDobFrames(data, size)) {
            FUZZ_CHECK(converted.size() == oracle->size() + 1);
            for (std::size_t k = 0; k < oracle->size(); ++k) {
                const auto found = converted.find(FrameDobName("fuzz", static_cast<unsigned>(k)));
                FUZZ_CHECK(found != converted.end());
                FUZZ_CHECK(found->second == std::string(oracle->at(k).begin(), oracle->at(k).end()));
            }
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
