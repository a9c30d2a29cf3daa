/*
 * Reads the number of workers and runs a conversion whose progress line shares one stream with the
 * problems told meanwhile. ProgressLine stands between the job and the caller's Reporter: counts
 * come in through the progress callback, problems through Report, and one mutex keeps both from
 * mixing on the terminal. Finish has to come after the run, to take the line away.
 */
#include "converter/cli/cli_convert_jobs.h"

#include <chrono>
#include <limits>
#include <mutex>
#include <ostream>

#include "converter/convert/plan.h"
#include "converter/output/report.h"

namespace panelcast {
namespace {

// Clears the progress line before a problem goes out, and draws it again.
class ProgressLine final : public Reporter {
public:
    ProgressLine(Reporter& next, std::ostream& err, bool shown) : next(next), err(err), shown(shown) {}

    void Report(const Problem& problem) override {
        std::lock_guard hold(lock);
        Clear();
        next.Report(problem);
        Draw();
    }
    void Update(std::size_t doneNow, std::size_t totalNow) {
        std::lock_guard hold(lock);
        done = doneNow;
        total = totalNow;
        // A few times a second is enough for the eye.
        const auto now = std::chrono::steady_clock::now();
        // A skipped draw has stored its counts already, so the next Report still draws the newest
        // ones. The last update, with done equal to total, is not held back.
        if (done < total && now - lastDrawn < std::chrono::milliseconds(100)) return;
        lastDrawn = now;
        Draw();
    }
    void Finish() {
        std::lock_guard hold(lock);
        Clear();
        // With total at 0 both Draw and Clear do nothing, so a later Report passes its problem on
        // without bringing the line back.
        total = 0;
    }

private:
    // Draw and Clear take no lock: their callers hold it, and a std::mutex must not be locked
    // twice by one thread.
    void Draw() {
        if (shown && total) err << "\rpanelcast-cli: converted " << done << " of " << total << std::flush;
    }
    void Clear() {
        if (shown && total) err << "\r\033[K" << std::flush;
    }

    Reporter& next;
    std::ostream& err;
    const bool shown;
    std::mutex lock;  // guards done, total and the lines on err
    std::size_t done = 0, total = 0;
    std::chrono::steady_clock::time_point lastDrawn{};
};

}  // namespace

std::vector<OptionSyntax> JobsOptionSyntax(unsigned& jobs) {
    const auto take = [&jobs](const std::optional<std::string>& value) -> std::string {
        long long count = 0;
        // The upper bound is the largest unsigned, so the cast below loses nothing.
        if (!value || !ParseWholeNumber(*value, 1, std::numeric_limits<unsigned>::max(), count))
            return "-j needs a whole number of workers from 1 up";
        jobs = static_cast<unsigned>(count);
        return {};
    };
    return {{"-j", OptionSyntax::Next | OptionSyntax::Joined, take},
            {"--jobs", OptionSyntax::Next | OptionSyntax::Equals, take}};
}

void ConvertWithJobs(ConvertJob& job, const std::vector<ConvertItem>& items, RunOptions options,
                     Reporter& reporter, std::ostream& err, bool showProgress) {
    ProgressLine line(reporter, err, showProgress);
    // options is this function's own copy, so the callback, which refers to the local line, is not
    // left behind in the caller's options.
    options.progress = [&](std::size_t done, std::size_t total) { line.Update(done, total); };
    job.Run(items, options, line);
    line.Finish();
}

}  // namespace panelcast
