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
#include <vector>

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
// The one warning for an item that writes count such files again, its pages
// or frames, first among them: "replaced 94 pages of gedichte that adv held
// from before; the index now names them twice (use --clear to start
// afresh)".
Problem ReplacedFromBeforeProblem(std::string_view first, std::size_t count);

class FileSources {
public:
    // Notes that source has just written name in outputDir: the warning, when
    // another source wrote it before.
    std::optional<Problem> NoteWritten(std::string_view outputDir, std::string_view name, std::string_view source);
    // The names the index held before the run began (a run without
    // --clear): once the run has written one of them and the entries of
    // that item are in the index, a warning says that the index names it
    // twice from now on (InIndex).
    void NoteIndexedBefore(std::set<std::string, std::less<>> names) { indexedBefore = std::move(names); }
    // The files names are named by entries the index now holds, an item's:
    // the warning for those the index named before the run, once each, in
    // one line for the item.
    std::vector<Problem> InIndex(const std::vector<std::string>& names);
    // A file removed again is forgotten: one the index named before the run
    // is as it was then.
    void Forget(std::string_view name);
    // The folder was opened afresh or cleared: every note goes.
    void Clear();

private:
    std::map<std::string, std::string, std::less<>> writtenFrom;  // file name -> the source that wrote it
    std::set<std::string, std::less<>> indexedBefore;              // see NoteIndexedBefore
    // Of those, the ones the run has written, whose entries are not yet in the index.
    std::set<std::string, std::less<>> writtenAgain;
};

}  // namespace panelcast
