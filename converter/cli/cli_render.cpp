#include "converter/cli/cli_render.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ostream>

#include "converter/output/dob.h"
#include "converter/output/dob_file.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/output/user_file.h"
#include "converter/show/gray_picture.h"
#include "converter/show/text_page_drawing.h"

namespace panelcast {
namespace {

constexpr const char* kRenderUsage =
    "Usage: panelcast-cli render FILE.dob|FILE.txt -o FILE.png [--scale N] [--cell N]\n";

// The largest DOB image (255 x 255) has 32515 bytes; a file far longer is
// refused by its size alone.
constexpr std::uintmax_t kDobReadLimit = 1 << 20;

bool ParseNumber(const std::string& text, int low, int high, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

}  // namespace

namespace {

// What ParseDrawingOption made of args[i].
enum class DrawingOption { NotOne, Taken, Bad };

// Looks at args[i]: when it is one of the shared options, takes its value
// (and steps i over it). A missing or bad value is said on err, naming
// command, and answered Bad.
DrawingOption ParseDrawingOption(const char* command, const std::vector<std::string>& args, std::size_t& i,
                                 std::string& output, int& scale, int& cell, std::ostream& err) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "-o" || arg == "--output") {
        if (!hasValue) {
            err << "panelcast-cli: " << command << ": " << arg << " needs a file name\n";
            return DrawingOption::Bad;
        }
        output = args[++i];
        return DrawingOption::Taken;
    }
    if (arg == "--scale") {
        if (!hasValue || !ParseNumber(args[++i], 1, kMaxRenderScale, scale)) {
            err << "panelcast-cli: " << command << ": --scale needs a whole number from 1 to "
                << kMaxRenderScale << '\n';
            return DrawingOption::Bad;
        }
        return DrawingOption::Taken;
    }
    if (arg == "--cell") {
        if (!hasValue || !ParseNumber(args[++i], kMinCell, kMaxCell, cell)) {
            err << "panelcast-cli: " << command << ": --cell needs a whole number from " << kMinCell << " to "
                << kMaxCell << '\n';
            return DrawingOption::Bad;
        }
        return DrawingOption::Taken;
    }
    return DrawingOption::NotOne;
}

}  // namespace

bool ParseDrawingArgs(const char* command, const char* usage, const char* tooMany,
                      const std::vector<std::string>& args, std::string& path, std::string& output,
                      int& scale, int& cell, std::ostream& err) {
    bool optionsDone = false, havePath = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsDone && arg == "--") {
            optionsDone = true;
            continue;
        }
        if (!optionsDone) {
            const DrawingOption option = ParseDrawingOption(command, args, i, output, scale, cell, err);
            if (option == DrawingOption::Bad) {
                err << usage;
                return false;
            }
            if (option == DrawingOption::Taken) continue;
        }
        if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            err << "panelcast-cli: " << command << ": unknown option '" << arg << "'\n" << usage;
            return false;
        }
        if (havePath) {
            err << "panelcast-cli: " << command << " " << tooMany << "\n" << usage;
            return false;
        }
        path = arg;
        havePath = true;
    }
    return true;
}

bool RenderDobToPng(const std::string& dobPath, const std::string& pngPath, int scale, std::string* error) {
    auto fail = [&](const std::string& file, const std::string& why) {
        if (error) *error = file + ": " + why;
        return false;
    };
    if (scale < 1 || scale > kMaxRenderScale)
        return fail(pngPath, "the scale must be a whole number from 1 to " + std::to_string(kMaxRenderScale));

    if (!HasFileExtension(pngPath, ".png"))
        return fail(pngPath, "the output must be a .png file: render writes PNG only");

    // Opened without waiting and read only as a regular file, so a FIFO or
    // a device named as the image neither blocks nor is read without end.
    InputFile in;
    std::string bytes, why;
    bool more = false;
    if (in.Open(dobPath, why) != InputFault::None ||
        in.Read(0, kDobReadLimit, bytes, why, &more) != InputFault::None)
        return fail(dobPath, why);

    DobImage image;
    const DobFault fault = more ? DobFault::LengthMismatch : DecodeDob(bytes, image);
    if (fault != DobFault::None) {
        const auto width = bytes.size() > 0 ? static_cast<std::uint8_t>(bytes[0]) : 0;
        const auto height = bytes.size() > 1 ? static_cast<std::uint8_t>(bytes[1]) : 0;
        const std::uint64_t length = more ? in.Size() : bytes.size();
        if (fault == DobFault::ZeroSize)
            return fail(dobPath, "not a DOB image the device can show: " +
                                     DescribeDobFault(fault, length, width, height));
        if (fault == DobFault::TooShort)
            return fail(dobPath, "not a DOB image: " + DescribeDobFault(fault, length, width, height));
        // Any two bytes read as a header, so a length that does not fit them
        // says the file is something else, not a damaged image.
        return fail(dobPath, "not a DOB image: it is " + std::to_string(length) +
                                 " bytes, and a DOB image whose first two bytes give " +
                                 std::to_string(width) + " x " + std::to_string(height) + " has " +
                                 std::to_string(DobFileLength(width, height)));
    }

    return WriteGrayPng(ScaleDob(image, scale), pngPath, error);
}

int RunRenderCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    std::string input, output;
    int scale = 1, cell = kDefaultCell;
    if (!ParseDrawingArgs("render", kRenderUsage, "takes one DOB image", args, input, output, scale, cell,
                          err))
        return 2;
    if (input.empty() || output.empty()) {
        err << "panelcast-cli: render needs FILE.dob or FILE.txt and -o FILE.png\n" << kRenderUsage;
        return 2;
    }
    std::string error;
    const bool isPage = input.size() >= 4 && input.compare(input.size() - 4, 4, ".txt") == 0;
    if (!(isPage ? RenderTextPageToPng(input, output, cell, &error)
                 : RenderDobToPng(input, output, scale, &error))) {
        err << "panelcast-cli: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace panelcast
