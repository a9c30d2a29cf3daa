// Pages arbitrary bytes as a text file and checks that every unit lands in
// exactly one page, in order (once controls are left out and letters
// composed), and that no page holds more than 55 units; or
// that a file refused as no text leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "converter/output/codepage.h"
#include "converter/output/package.h"
#include "converter/output/text_pager.h"
#include "converter/output/text_units.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Quiet : public panelcast::Reporter {
public:
    // A text that does not decode cleanly is still paged whole: only
    // failures count.
    void Report(const panelcast::Problem& problem) override {
        if (problem.kind == panelcast::ProblemKind::Failure) ++count;
    }
    int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace panelcast;
    const auto& dir = fuzzing::ScratchDir();
    fuzzing::ResetFolder(dir / "adv");
    const std::string source = (dir / "t.txt").string();
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Quiet reporter;
    TextPager(dir.string(), reporter).PageTextFile(source);
    // A file that is refused (no text, not a text, a known other kind, too
    // long) leaves nothing behind.
    if (reporter.count > 0) {
        FUZZ_CHECK(Slurp(dir / "adv" / "advertising.index").empty());
        return 0;
    }

    // What the pages must add up to.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::u16string units;
    switch (TextPager::DetectTextEncoding(source)) {
        case TextEncoding::Utf16Le:
            for (std::size_t i = 2; i + 1 < size; i += 2)
                units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
            break;
        case TextEncoding::Utf16Be:
            for (std::size_t i = 2; i + 1 < size; i += 2)
                units.push_back(static_cast<char16_t>((data[i] << 8) | data[i + 1]));
            break;
        case TextEncoding::Utf8:
            bytes.erase(0, 3);
            TextPager::NormalizeText(bytes, units, TextEncoding::Utf8);
            break;
        default: TextPager::NormalizeText(bytes, units, TextEncoding::Ansi);
    }

    // Controls are left out and letters composed with their marks, as in
    // every text.
    LeaveOutControls(units);
    units = ComposedText(units);

    std::istringstream index(Slurp(dir / "adv" / "advertising.index"));
    std::string line, joined;
    unsigned page = 0;
    while (std::getline(index, line)) {
        ++page;
        const std::string name = "t-" + TwoDigitNumber(page) + ".txt";
        FUZZ_CHECK(line == name + ",6000");
        const std::string text = Slurp(dir / "adv" / name);
        FUZZ_CHECK(!text.empty());
        FUZZ_CHECK(Utf8ToUtf16(text).size() <= static_cast<std::size_t>(kPageCells));
        joined += text;
    }
    FUZZ_CHECK(joined == Utf16ToUtf8(units));
    return 0;
}
