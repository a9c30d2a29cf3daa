#pragma once
// One conversion job, asked for the same way by panelcast-cli and the
// window: the output folder opened and locked, cleared, held for a run, and
// the run of a plan's items, one after the other or with workers.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "converter/convert/parallel_convert.h"
#include "converter/convert/plan.h"
#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/output/text_options.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// What opening the output folder does when another run holds its lock.
enum class WhenBusy {
    Wait,      // says so (a notice), then waits for the other run to end
    GiveUp,    // fails at once (convert --no-wait)
    TryLater,  // fails this action; the next one looks again (the window)
};

struct RunOptions {
    unsigned jobs = 1;  // more than one: workers, the package as one gives it
    PictureOptions pictures;
    TextOptions texts;
    // Told after each item is in the package, in item order.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

class ConvertJob {
public:
    // Converts into currentDir/adv; the problems of opening and locking it go
    // to reporter, which must outlive the job. Nothing is opened yet.
    ConvertJob(std::string currentDir, Reporter& reporter);

    const std::string& CurrentDir() const { return currentDir; }
    // The writer of the output folder, for a converter that writes through
    // it itself (the window's preview).
    OutputFolderWriter& Folder() { return folder; }

    // Opens the output folder (with create, makes it when it is missing) and
    // takes its lock, unless the folder held is still the real one. Refuses,
    // reported, an "adv" that is a link or no folder, and one another run
    // writes into (as whenBusy says). Once locked, the folder held must still
    // be "adv" (a run that waited may find it moved away and made anew), or
    // the new "adv" is opened and locked instead. The lock is kept to the
    // job's end.
    bool OpenOutputFolder(bool create, WhenBusy whenBusy);
    // Empties the open output folder: files at every depth go, folders stay,
    // links are removed and never followed. Files that stay are reported to
    // reporter.
    void ClearOutputFolder(Reporter& reporter);
    // For a run that alone writes the folder from now to its end: the
    // scratch folders older versions left in the working folder go, the
    // names the index holds already are remembered (a file written again
    // under one of them is warned of), and the index is held open (after a
    // clearing, which would close it).
    void HoldForRun();

    // Converts items into the open folder (ConvertOneItem for each); an item
    // that fails, even for want of memory, fails alone. Once stop (see
    // StopWhen) is set, the run ends after the file being written: no item
    // is begun any more, the items cut short are taken back whole, and what
    // they would still say is left unsaid.
    void Run(const std::vector<ConvertItem>& items, const RunOptions& options, Reporter& reporter);

    // Runs from now on stop once stop is set to anything but 0 (by a signal
    // handler, say); stop must outlive the job.
    void StopWhen(const std::atomic<int>* stop);
    // Whether the flag StopWhen gave is set.
    bool Stopped() const;

private:
    // Opens "adv" and takes its lock, once.
    bool OpenAndLock(bool create, WhenBusy whenBusy);

    std::string currentDir;
    Reporter& reporter;
    OutputFolderWriter folder;
    const std::atomic<int>* stop = nullptr;
};

}  // namespace panelcast
