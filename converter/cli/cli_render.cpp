/*
 * Draws a single DOB image or text page into a PNG, and supplies the drawing options that preview
 * uses too. DrawingOptionSyntax ties each option to a variable of the caller, parsing fills these
 * variables, and only then are input and output checked. The input's ending picks the drawing
 * function. What is wrong with the command line gives 2, and what fails while reading, drawing or
 * writing gives 1.
 */
#include "converter/cli/cli_render.h"

#include <ostream>

#include "converter/output/user_file.h"
#include "converter/show/show_files.h"
#include "converter/show/text_page_drawing.h"

namespace panelcast {
namespace {

constexpr const char* kRenderUsage =
    "Usage: panelcast-cli render FILE.dob|FILE.txt -o FILE.png [--scale N] [--cell N]\n";

}  // namespace

std::vector<OptionSyntax> DrawingOptionSyntax(const std::string& command, std::string& output, int& scale,
                                              int& cell) {
    using Value = std::optional<std::string>;
    // The returned functions run after this one has ended, so they keep their own copy of command.
    // The pointer name can be copied as it is, since it points to a string literal. Only output
    // stays a reference, to the caller's string.
    const auto outputOption = [&output, command](const char* name) {
        return OptionSyntax{name, OptionSyntax::Next,
                            [&output, command, name](const Value& file) -> std::string {
                                if (!file) return command + ": " + name + " needs a file name";
                                output = *file;
                                return {};
                            }};
    };
    // The limits are used for the check and for the message alike: "--scale 0" under render gives
    // "render: --scale needs a whole number from 1 to" and the limit. target is left alone on an
    // error, so a default set before parsing survives.
    const auto number = [command](const char* name, int low, int high, int& target) {
        return OptionSyntax{name, OptionSyntax::Next,
                            [command, name, low, high, &target](const Value& text) -> std::string {
                                long long value = 0;
                                if (!text || !ParseWholeNumber(*text, low, high, value))
                                    return command + ": " + name + " needs a whole number from " +
                                           std::to_string(low) + " to " + std::to_string(high);
                                target = static_cast<int>(value);
                                return {};
                            }};
    };
    return {outputOption("-o"), outputOption("--output"), number("--scale", 1, kMaxRenderScale, scale),
            number("--cell", kMinCell, kMaxCell, cell)};
}

int RunRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string output;
    int scale = 1, cell = kDefaultCell;
    CommandSyntax syntax;
    syntax.usage = kRenderUsage;
    syntax.command = "render";
    syntax.prefix = "render: ";
    syntax.options = DrawingOptionSyntax("render", output, scale, cell);
    syntax.maxOperands = 1;
    syntax.tooMany = "render takes one DOB image";
    const ParsedArgs parsed = ParseArgs(syntax, args);
    if (!parsed.error.empty()) return UsageError(syntax, parsed.error, err);
    if (parsed.help) {
        out << kRenderUsage;
        return 0;
    }
    const std::string input = parsed.operands.empty() ? std::string() : parsed.operands[0];
    if (input.empty() || output.empty())
        return UsageError(syntax, "render needs FILE.dob or FILE.txt and -o FILE.png", err);
    // What the command line asks for, not what the files hold: a usage error.
    if (!HasFileExtension(output, ".png"))
        return UsageError(syntax, "render needs -o with a file ending in .png (it writes PNG only)", err);
    std::string error;
    // The length is tested first because size() - 4 would wrap around for a shorter name and
    // compare would throw. An input with any other ending is taken for a DOB image.
    const bool isPage = input.size() >= 4 && input.compare(input.size() - 4, 4, ".txt") == 0;
    // A page uses cell and an image uses scale; the option for the other kind is accepted and has
    // no effect.
    if (!(isPage ? RenderTextPageToPng(input, output, cell, &error)
                 : RenderDobToPng(input, output, scale, &error))) {
        err << "panelcast-cli: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace panelcast
