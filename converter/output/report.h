#pragma once
// How the converter tells its user that something went wrong. The core never
// shows or prints anything itself: the main dialog turns a problem into its
// message box, the command-line tool into a line on standard error.
#include <exception>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>

namespace panelcast {

// A failure makes the run fail (the command-line tool's exit status; an
// error of a package that is checked); a warning is said and the run goes on
// as if nothing happened; a notice only tells what the run does (it waits
// for another run, say), with no label before it.
enum class ProblemKind { Failure, Warning, Notice };

// What the user can do about a problem; each front end says it in its own
// words (an option of the command line, a menu entry of the window).
enum class Remedy {
    None,
    Fit,  // the picture is too large for a DOB image: fit pictures to the panel
    GrayFromLuminance,  // colours the mean merges into one gray: gray from luminance keeps them apart
};

struct Problem {
    std::string file;     // the file the problem is about; may be empty
    std::string message;  // what went wrong, in words for people
    ProblemKind kind = ProblemKind::Failure;
    Remedy remedy = Remedy::None;
};

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void Report(const Problem& problem) = 0;
};

// The one way a problem becomes a sentence: "file: message", or the message
// alone when no file is named. A line feed or carriage return in the file's
// name shows as \n or \r.
std::string DescribeProblem(const Problem& problem);

// Runs step, the conversion of one item. When it throws (std::bad_alloc
// when the item needs more memory than there is, or any other exception),
// that becomes a problem about file and the caller goes on with the next
// item. Returns false when step threw.
template <class Step>
bool ConvertReportingFailure(const std::string& file, Reporter& reporter, Step&& step) {
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        reporter.Report({file, "there is not enough memory to convert it; it is skipped"});
    } catch (const std::exception& error) {
        reporter.Report({file, std::string("conversion failed: ") + error.what()});
    }
    return false;
}

// Passes problems on to next, each warning only the first time it comes
// (the same file and words): a setting read for every line of a run is
// warned of once. Failures and notices always pass.
class OnceReporter final : public Reporter {
public:
    explicit OnceReporter(Reporter& next) : next(next) {}
    void Report(const Problem& problem) override;

private:
    Reporter& next;
    std::mutex lock;  // guards said
    std::set<std::pair<std::string, std::string>> said;
};

// A reporter that drops everything; for callers that have nowhere to report.
class SilentReporter final : public Reporter {
public:
    void Report(const Problem&) override {}
};

}  // namespace panelcast
