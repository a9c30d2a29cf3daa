#include "converter/convert/job.h"

#include <set>
#include <string_view>
#include <utility>

#include "converter/convert/convert_item.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/platform/charset.h"

namespace panelcast {

ConvertJob::ConvertJob(std::string currentDirIn, Reporter& reporter)
    : currentDir(std::move(currentDirIn)), reporter(reporter), folder(currentDir) {}

bool ConvertJob::OpenOutputFolder(bool create, WhenBusy whenBusy) {
    // The folder is looked at afresh before each action: one put in its place
    // (or a link) since the last is noticed.
    if (folder.IsCurrent()) return true;
    // "adv" may be moved away and made anew while this run opens it or waits
    // for the lock: the lock taken is then on the folder moved away, which
    // this run must not touch. It opens the new one and locks that instead.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!OpenAndLock(create, whenBusy)) return false;
        if (folder.IsCurrent()) {
            // With the lock, no other run is writing: a journal or scratch
            // files here are what a killed run left.
            folder.Recover(&reporter);
            return true;
        }
        folder.Close();
    }
    reporter.Report({folder.OutputDir(),
                     "the output folder is replaced again and again while it is opened; "
                     "nothing is written"});
    return false;
}

bool ConvertJob::OpenAndLock(bool create, WhenBusy whenBusy) {
    std::string error;
    if (!folder.Open(create, &error)) {
        reporter.Report({folder.OutputDir(), error});
        return false;
    }
    // One run at a time writes into one output folder.
    auto locked = folder.Lock(/*wait=*/false, &error);
    if (locked == OutputFolderWriter::LockResult::Busy) {
        switch (whenBusy) {
            case WhenBusy::Wait:
                reporter.Report({folder.OutputDir(),
                                 "another run is writing into the output folder; waiting for it to finish",
                                 ProblemKind::Notice});
                locked = folder.Lock(/*wait=*/true, &error);
                break;
            case WhenBusy::GiveUp:
                error = "another run is writing into the output folder; not waiting (--no-wait)";
                break;
            case WhenBusy::TryLater:
                error = "another run is writing into the output folder; nothing is written until it ends";
                break;
        }
    }
    if (locked == OutputFolderWriter::LockResult::Taken) return true;
    folder.Close();
    reporter.Report({folder.OutputDir(), error});
    return false;
}

void ConvertJob::ClearOutputFolder(Reporter& clearReporter) { folder.Clear(clearReporter); }

namespace {

// The names the index of outputDir holds now: of each line "NAME,TIME" the
// part before the last comma. Nothing when there is no index to read.
std::set<std::string, std::less<>> IndexedNames(const std::string& outputDir) {
    // The index of a run of many thousand entries is some hundred KB.
    constexpr std::size_t kIndexReadLimit = 64 << 20;
    std::set<std::string, std::less<>> names;
    std::string index;
    if (ReadInput(IndexPathOf(outputDir), 0, kIndexReadLimit, index, nullptr) != InputFault::None)
        return names;
    // Its names stand in the local code page; the writer's are UTF-8.
    index = platform::NameFromLocalCodePage(index);
    std::string_view rest = index;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (const auto comma = line.rfind(','); comma != std::string_view::npos && comma > 0)
            names.emplace(line.substr(0, comma));
    }
    return names;
}

}  // namespace

void ConvertJob::HoldForRun() {
    // Older versions of -j worked through a scratch folder of links here.
    RemoveStaleScratchFolders(currentDir);
    // What a run adds to a package it did not clear is named once more.
    folder.NoteIndexedBefore(IndexedNames(folder.OutputDir()));
    // The lock keeps every other run out for as long as this one lasts, so
    // the index is opened once and appended to through that descriptor.
    folder.HoldIndex();
}

namespace {

// Once the run is asked to stop, what its items still say (that a file could
// not be written because the run is stopping) is left unsaid: the run ends
// with one line of its own.
class UntilStopped final : public Reporter {
public:
    UntilStopped(Reporter& next, const std::atomic<int>* stop) : next(next), stop(stop) {}
    void Report(const Problem& problem) override {
        if (!stop || stop->load() == 0) next.Report(problem);
    }

private:
    Reporter& next;
    const std::atomic<int>* stop;
};

}  // namespace

void ConvertJob::StopWhen(const std::atomic<int>* flag) {
    stop = flag;
    folder.StopWhen(flag);
}

bool ConvertJob::Stopped() const { return stop && stop->load() != 0; }

void ConvertJob::Run(const std::vector<ConvertItem>& items, const RunOptions& options, Reporter& reporterIn) {
    // Every item of the run sees the settings file as it is now.
    folder.Settings()->NewRun();
    UntilStopped untilStopped(reporterIn, stop);
    // A warning every item would give (an odd display time) is said once, in
    // the serial order: the parallel run hands problems on in that order.
    OnceReporter runReporter(untilStopped);
    // The workers' big decodes share one budget of memory, so that -j does
    // not multiply what a run may hold.
    MemoryBudget memory(kRunDecodeMemory);
    PictureOptions pictures = options.pictures;
    if (options.jobs > 1) pictures.memory = &memory;
    const TextOptions& texts = options.texts;
    const std::atomic<int>* stopFlag = stop;
    const ItemConverter convert = [&pictures, &texts, stopFlag](const ConvertItem& item, const std::string& dir,
                                                                PackageWriter& writer, Reporter& itemReporter) {
        // The items after a stop are not begun.
        if (stopFlag && stopFlag->load() != 0) return;
        ConvertOneItem(item, dir, writer, itemReporter, pictures, texts);
    };
    if (options.jobs <= 1) {
        ConvertInTurn(currentDir, folder, items, convert, runReporter, options.progress);
    } else {
        ParallelOptions parallel;
        parallel.jobs = options.jobs;
        parallel.progress = options.progress;
        ConvertInParallel(currentDir, folder, items, convert, parallel, runReporter);
    }
    // An item the stop cut short is taken back whole: the files it replaced
    // take their names again, the ones it made go.
    if (Stopped()) folder.RollBackUnfinished();
}

}  // namespace panelcast
