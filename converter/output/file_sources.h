#pragma once
// Where each file of a run came from: which source wrote which file of the
// output folder since it was opened or cleared, so that a file written
// again from another source, or one the index named before the run, is
// warned of. Not locked: its writer (converter/output/package_writer.h)
// guards it.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "converter/output/report.h"

namespace panelcast {

// The warning about a file written from two sources: the later replaces the
// earlier, and the index names the one file for both.
Problem OverwrittenProblem(std::string_view outputDir, std::string_view name, std::string_view earlierSource,
                           std::string_view source);

// The warning about a file of the package that the index named before the
// run and the run writes again: "adv/n-01.txt was in the package before this
// run; the index now names it twice (use --clear to start afresh)".
Problem IndexedBeforeProblem(std::string_view name);

class FileSources {
public:
    // Notes that source has just written name in outputDir: the warning, when
    // another source wrote it before, or the index named it before the run.
    std::optional<Problem> NoteWritten(std::string_view outputDir, std::string_view name, std::string_view source);
    // The names the index held before the run began (a run without
    // --clear): the first time the run writes one of them, a warning says
    // that the index names it twice from now on.
    void NoteIndexedBefore(std::set<std::string, std::less<>> names) { indexedBefore = std::move(names); }
    // A file removed again is forgotten.
    void Forget(std::string_view name);
    // The folder was opened afresh or cleared: every note goes.
    void Clear();

private:
    std::map<std::string, std::string, std::less<>> writtenFrom;  // file name -> the source that wrote it
    std::set<std::string, std::less<>> indexedBefore;              // see NoteIndexedBefore
};

}  // namespace panelcast
