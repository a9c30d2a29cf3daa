#include "converter/cli/cli.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "converter/cli/cli_args.h"
#include "converter/cli/cli_check.h"
#include "converter/cli/cli_convert_jobs.h"
#include "converter/cli/cli_picture_options.h"
#include "converter/cli/cli_preview.h"
#include "converter/cli/cli_render.h"
#include "converter/cli/cli_summary.h"
#include "converter/cli/cli_text_options.h"
#include "converter/convert/job.h"
#include "converter/convert/parallel_convert.h"
#include "converter/convert/plan.h"
#include "converter/output/codepage.h"
#include "converter/output/dob.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/platform/fault.h"
#include "converter/platform/file.h"
#include "converter/platform/process.h"
#include "converter/platform/stop_signal.h"
#include "converter/version.h"

namespace panelcast {
namespace {

constexpr const char* kUsage =
    "Usage: panelcast-cli convert [--clear] [--no-wait] [--all] [-j N] [-q|-v] [PICTURE OPTIONS] "
    "[--wrap=words] PATH...\n"
    "       panelcast-cli check [DIR]\n"
    "       panelcast-cli render FILE.dob|FILE.txt -o FILE.png [--scale N] [--cell N]\n"
    "       panelcast-cli preview [DIR] -o OUT.gif|OUT.png [--scale N] [--cell N]\n"
    "\n"
    "convert: converts pictures and text files into the slideshow package in\n"
    "./adv (created when missing), with display times from ./advTimeSetting.ini.\n"
    "A file converts as a picture when it loads as one, else as a text; a\n"
    "folder converts its *.bmp entries, then its *.txt entries, and names the\n"
    "files it leaves out. Every animation plays through before the next file\n"
    "is loaded. Text without a byte-order mark is read in PANELCAST_CODEPAGE\n"
    "(any character set iconv knows), else in the locale's character set.\n"
    "\n"
    "  --clear     empty ./adv first (files at every depth go, folders stay)\n"
    "  --no-wait   fail at once when another run is writing into ./adv, instead\n"
    "              of waiting for it to finish\n"
    "  --all       a folder converts every file: its pictures (by their content,\n"
    "              or their name in a format without a signature), then the\n"
    "              others as texts, each in name order\n"
    "  -j N        convert with N workers on at most N processors (default: one\n"
    "              for each processor the run may use, and no more than there\n"
    "              are files); the package comes out as with -j 1\n"
    "  -q, --quiet  no summary line at the end of a run on a terminal\n"
    "  -v, --verbose\n"
    "               the summary line (\"12 inputs \u2192 adv: 3 pictures, ...\") in\n"
    "               a pipe or file too\n"
    "\n"
    "  Picture options, for every picture of the run (none given: the plain\n"
    "  conversion):\n"
    "  --fit[=WxH]  scale a picture larger than W x H (default 255x255) down to\n"
    "               fit, keeping its aspect ratio; an animation as a whole (a\n"
    "               photo stands upright by its EXIF orientation, with or\n"
    "               without options)\n"
    "  --gray=mean|luma\n"
    "               gray as the mean of red, green and blue (default), or as\n"
    "               their luminance (Rec. 709), to the nearest level; without\n"
    "               it, a warning names two large areas that the mean merges\n"
    "  --dither=none|ordered|diffusion\n"
    "               no dithering (default), an 8x8 Bayer pattern, or error\n"
    "               diffusion; still parts of an animation never flicker\n"
    "  --invert     level 15 - level, for panels wired the other way\n"
    "  --photo      what most photos want: --fit --gray=luma --dither=diffusion\n"
    "  --frame-times=last|own\n"
    "               every frame of an animation (GIF, WebP, PNG) but the last\n"
    "               shown for the last frame's delay (default), or each for its\n"
    "               own (gif is its other name), runs of frames shorter than\n"
    "               500 ms merged into the frame that ends them\n"
    "  --frame-step=MS\n"
    "               a video clip gives a frame every MS milliseconds of its time\n"
    "               (500, the default, or more), each shown for MS\n"
    "\n"
    "  Text options, for every text of the run:\n"
    "  --wrap=cells|words\n"
    "               end a line at its 11th cell, wherever that falls (default), or\n"
    "               start a word that would be cut there on the next line (at a\n"
    "               space or after a hyphen; a longer word and text without\n"
    "               either run on as before)\n"
    "\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "check: reads the package in DIR (default ./adv) as the device does and lists\n"
    "every problem with its index line; exit status 0 when it is sound.\n"
    "\n"
    "render: draws a DOB image as the device shows it into a PNG, each pixel a\n"
    "square of N x N (1 to 32, default 1); a text page as 5 lines of 11 cells of\n"
    "--cell N pixels (8 to 64, default 16).\n"
    "\n"
    "preview: draws the package in DIR (default ./adv) as the device plays it:\n"
    "OUT.gif an animated GIF of the whole show, each entry for its display time;\n"
    "OUT.png a contact sheet of every entry with its name and time. A package\n"
    "that check finds errors in is refused.\n";

// Prints every problem as one line and remembers that something failed;
// a warning is printed as one and leaves the exit status alone, and so does
// a notice, which has no label. Of the pictures too large for the panel only
// the first is named with the way out; the others are counted, for one line
// at the end (SayWhatIsLeft): a folder of photos would name every one. The
// frames of an animation report from the playback thread.
class StreamReporter final : public Reporter {
public:
    explicit StreamReporter(std::ostream& err) : err(err) {}
    void Report(const Problem& problem) override {
        const bool warning = problem.kind == ProblemKind::Warning;
        // One write a line: standard error writes each piece at once, and a
        // run of many small files may warn of every one.
        std::string line = warning ? "panelcast-cli: warning: " : "panelcast-cli: ";
        line += DescribeProblem(problem);
        if (problem.remedy == Remedy::Fit) line += "; use --fit (or --photo) to scale it down";
        if (problem.remedy == Remedy::GrayFromLuminance) line += "; --gray=luma keeps them apart";
        line += '\n';
        std::lock_guard hold(lock);
        if (problem.kind == ProblemKind::Failure) failed = true;
        if (problem.remedy == Remedy::Fit && tooLarge++ > 0) return;
        err << line;
        // A notice comes before a wait: it must be out before the wait begins.
        if (problem.kind == ProblemKind::Notice) err << std::flush;
    }
    bool Failed() const {
        std::lock_guard hold(lock);
        return failed;
    }
    // The line for the pictures too large that were not named.
    void SayWhatIsLeft() {
        std::lock_guard hold(lock);
        if (tooLarge < 2) return;
        const std::string side = std::to_string(kMaxDobSide);
        err << "panelcast-cli: and " << tooLarge - 1 << (tooLarge == 2 ? " more picture" : " more pictures")
            << " larger than " << side << " x " << side << '\n';
    }

private:
    mutable std::mutex lock;  // guards err, failed and tooLarge
    std::ostream& err;
    bool failed = false;
    std::size_t tooLarge = 0;  // pictures refused for their size (Remedy::Fit)
};

// Whether a run ends with its summary line (RunSummary).
enum class Summary { OnTerminal, Never, Always };

// The length of the index before the run, and what the run appended to it.
std::uint64_t IndexLength(const std::string& path) {
    InputFile index;
    return index.Open(path, nullptr) == InputFault::None ? index.Size() : 0;
}
std::string IndexAppended(const std::string& path, std::uint64_t from) {
    std::string bytes;
    // More than any index a run appends to: the summary then counts less.
    constexpr std::size_t kLimit = std::size_t{256} << 20;
    if (ReadInput(path, from, kLimit, bytes, nullptr) != InputFault::None) return {};
    return bytes;
}

// What convert's command line asks for.
struct ConvertArgs {
    bool clear = false;
    bool wait = true;
    unsigned jobs = 0;  // none asked for
    Summary summary = Summary::OnTerminal;
    PlanOptions plan;
    // Until --gray says which formula, a picture whose colours the plain one
    // merges is pointed out.
    PictureOptions pictures = [] {
        // All other fields keep the defaults of PictureOptions; the callback of --gray switches
        // this one off again.
        PictureOptions options;
        options.hintMergedColors = true;
        return options;
    }();
    TextOptions texts;
    std::vector<std::string> paths;
};

// Set by SIGINT or SIGTERM once convert has the output folder: the run then
// ends after the file being written, with what it cut short put back.
std::atomic<int> stopSignal{0};

int Convert(const ConvertArgs& args, std::ostream& err, const CliHooks& hooks) {
    StreamReporter reporter(err);
    // A code page we cannot read in would turn every text into U+FFFD.
    if (const std::string problem = CodePageVariableProblem(); !problem.empty()) {
        reporter.Report({"", problem + "; nothing is converted"});
        return 2;
    }
    platform::SystemError cwdError;
    const std::string currentDir = platform::CurrentFolder(cwdError);
    if (currentDir.empty()) {
        reporter.Report({"", "cannot read the current directory: " + platform::Describe(cwdError)});
        return 1;
    }
    // One run at a time writes into one output folder; a second one waits
    // for the first for as long as it runs, or, with --no-wait, gives up.
    ConvertJob job(currentDir, reporter);
    if (!job.OpenOutputFolder(/*create=*/true, args.wait ? WhenBusy::Wait : WhenBusy::GiveUp)) return 1;
    // Until the folder is held, a signal ends the run at once: nothing is
    // written yet (and a run waiting for the lock just goes).
    platform::CatchStopSignals(stopSignal);
    job.StopWhen(&stopSignal);
    if (hooks.beforeRun) hooks.beforeRun(job.Folder());
    if (args.clear) job.ClearOutputFolder(reporter);
    job.HoldForRun();
    const std::vector<ConvertItem> items = PlanConversion(args.paths, reporter, args.plan);
    const bool onTerminal = &err == &std::cerr && platform::StandardErrorIsTerminal();
    const bool summary = args.summary == Summary::Always || (args.summary == Summary::OnTerminal && onTerminal);
    const std::string indexPath = IndexPathOf(OutputDirOf(currentDir));
    const std::uint64_t indexBefore = summary ? IndexLength(indexPath) : 0;
    // Without -j, the workers suit the machine and the inputs (DefaultJobs).
    RunOptions options;
    options.jobs = args.jobs != 0 ? args.jobs : DefaultJobs(items, AvailableProcessors());
    options.pictures = args.pictures;
    // -j N means N processors: no picture is decoded on more.
    options.pictures.processors = args.jobs;
    options.texts = args.texts;
    if (options.jobs > 1)
        ConvertWithJobs(job, items, options, reporter, err, onTerminal);
    else
        job.Run(items, options, reporter);
    if (const int signal = stopSignal.load(); signal != 0) {
        err << "panelcast-cli: stopped by " << platform::StopSignalName(signal)
            << ": what was converted before is in the package, what was cut short is as it was" << std::endl;
        // As a shell reports a program the signal ended.
        return 128 + signal;
    }
    reporter.SayWhatIsLeft();
    if (summary) err << "panelcast-cli: " << RunSummary(items.size(), IndexAppended(indexPath, indexBefore)) << '\n';
    return reporter.Failed() ? 1 : 0;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const CliHooks& hooks) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        out << kUsage;
        return 0;
    }
    if (args[0] == "--version") {
        out << "panelcast-cli " << kPanelcastVersion << '\n';
        return 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "check") return RunCheckCommand(rest, out, err);
    if (args[0] == "render") return RunRenderCommand(rest, out, err);
    if (args[0] == "preview") return RunPreviewCommand(rest, out, err);
    if (args[0] != "convert") {
        err << "panelcast-cli: unknown command '" << args[0] << "'\n" << SeeHelpLine({});
        return 2;
    }
    ConvertArgs convert;
    CommandSyntax syntax;
    syntax.usage = kUsage;
    syntax.command = "convert";
    const auto flag = [](const char* name, bool& target, bool value) {
        return OptionSyntax{name, OptionSyntax::Alone, [&target, value](const std::optional<std::string>&) {
                                target = value;
                                return std::string();
                            }};
    };
    const auto summary = [&convert](const char* name, Summary value) {
        return OptionSyntax{name, OptionSyntax::Alone, [&convert, value](const std::optional<std::string>&) {
                                convert.summary = value;
                                return std::string();
                            }};
    };
    syntax.options = {flag("--clear", convert.clear, true),   flag("--no-wait", convert.wait, false),
                      flag("--all", convert.plan.all, true),  summary("--quiet", Summary::Never),
                      summary("-q", Summary::Never),          summary("--verbose", Summary::Always),
                      summary("-v", Summary::Always)};
    for (auto& option : JobsOptionSyntax(convert.jobs)) syntax.options.push_back(std::move(option));
    for (auto& option : PictureOptionSyntax(convert.pictures)) syntax.options.push_back(std::move(option));
    for (auto& option : TextOptionSyntax(convert.texts)) syntax.options.push_back(std::move(option));

    const ParsedArgs parsed = ParseArgs(syntax, rest);
    if (!parsed.error.empty()) return UsageError(syntax, parsed.error, err);
    if (parsed.help) {
        out << kUsage;
        return 0;
    }
    if (parsed.operands.empty()) return UsageError(syntax, "convert needs at least one PATH", err);
    convert.paths = parsed.operands;
    return Convert(convert, err, hooks);
}

}  // namespace panelcast
