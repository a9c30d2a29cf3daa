// panelcast-cli preview: the whole show as an animated GIF or a contact sheet.
#include "converter/cli/cli_preview.h"

#include <iostream>
#include <ostream>

#include "converter/cli/cli_render.h"
#include "converter/output/package.h"
#include "converter/platform/process.h"
#include "converter/show/show_files.h"

namespace panelcast {
namespace {

constexpr const char* kPreviewUsage =
    "Usage: panelcast-cli preview [DIR] -o OUT.gif|OUT.png [--scale N] [--cell N]\n";

// Shows that take longer than a glance to draw get a progress line.
constexpr std::size_t kProgressFrom = 300;

}  // namespace

// The checks run from cheap to costly: arguments and the output's ending first, then the package,
// then the drawing. A usage error (2) is thus told before any file of the package is read, and a
// faulty or empty package (1) before anything is drawn.
int RunPreviewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string output;
    DrawOptions options;
    CommandSyntax syntax;
    syntax.usage = kPreviewUsage;
    syntax.command = "preview";
    syntax.prefix = "preview: ";
    syntax.options = DrawingOptionSyntax("preview", output, options.scale, options.cell);
    syntax.maxOperands = 1;
    syntax.tooMany = "preview takes one folder at most";
    const ParsedArgs parsed = ParseArgs(syntax, args);
    if (!parsed.error.empty()) return UsageError(syntax, parsed.error, err);
    if (parsed.help) {
        out << kPreviewUsage;
        return 0;
    }
    const std::string folder = parsed.operands.empty() ? std::string(kOutputFolderName) : parsed.operands[0];
    // Without -o the output is empty and has neither ending, so a missing option gets the same
    // usage error as a wrong one. The ending is compared in lower case only.
    const bool gif = output.ends_with(".gif"), png = output.ends_with(".png");
    if (!gif && !png)
        return UsageError(
            syntax, "preview needs -o with a file ending in .gif (the show) or .png (a contact sheet)", err);

    Show show;
    std::vector<std::string> errors;
    std::size_t errorCount = 0;
    // The total told below comes from errorCount, not from the number of lines in errors.
    if (!ReadShow(folder, show, &errors, &errorCount)) {
        for (const auto& line : errors) err << line << '\n';
        err << "panelcast-cli: preview: " << folder << ": the package has " << errorCount
            << (errorCount == 1 ? " error" : " errors") << " the device would trip over; nothing drawn\n";
        return 1;
    }
    // A package without entries passes ReadShow, so it is turned away here, before a writer gets a
    // show with nothing in it.
    if (show.entries.empty()) {
        err << "panelcast-cli: preview: " << folder << ": the index lists no items; nothing drawn\n";
        return 1;
    }

    // The terminal test speaks of the process's standard error, so it says something about err
    // only if err is std::cerr itself. Any other stream gets no control codes.
    const bool showProgress =
        show.entries.size() > kProgressFrom && &err == &std::cerr && platform::StandardErrorIsTerminal();
    ShowProgress progress;
    if (showProgress)
        progress = [&](std::size_t done, std::size_t total) {
            err << "\rpanelcast-cli: drew " << done << " of " << total << std::flush;
            // The line wipes itself after the last step, so a finished run leaves nothing of it on
            // the terminal.
            if (done == total) err << "\r\033[K" << std::flush;
        };
    std::string error;
    const bool written = gif ? WriteShowGif(show, options, output, progress, &error)
                             : WriteContactSheet(show, options, output, progress, &error);
    if (!written) {
        // Drawing can fail halfway with the progress line still standing; without this the error
        // would be written onto its end.
        if (showProgress) err << "\r\033[K";
        err << "panelcast-cli: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace panelcast
