/*
 * Remembers which source wrote each output file and words the warnings for names written twice. A
 * name the index held earlier starts in indexedBefore, moves to writtenAgain when NoteWritten
 * first sees it, and leaves with a warning once InIndex is told its entries are in the index.
 * Until then Forget can undo the write by moving the name back. Clear empties all three
 * collections together.
 */
#include "converter/output/file_sources.h"

#include <algorithm>
#include <utility>

#include "converter/output/package.h"

namespace panelcast {

Problem OverwrittenProblem(std::string_view outputDir, std::string_view name, std::string_view earlierSource,
                           std::string_view source) {
    return {std::string(outputDir) + std::string(name),
            "written from " + std::string(earlierSource) + " and again from " + std::string(source) +
                ", which replaces it; the index names the one file for both (rename one of them)",
            ProblemKind::Warning};
}

Problem IndexedBeforeProblem(std::string_view name) {
    return {"",
            std::string(kOutputFolderName) + kPathSeparator + std::string(name) +
                " was in the package before this run; the index now names it twice (use --clear to start "
                "afresh)",
            ProblemKind::Warning};
}

Problem ReplacedFromBeforeProblem(std::string_view first, std::size_t count) {
    // An item's pages and frames are named NAME-01.txt, NAME-01.dob, ...
    const bool pages = first.ends_with(".txt");
    // The last dash ends the stem, so a-b-01.txt gives a-b; without a dash rfind returns npos and
    // the minimum keeps the whole name.
    const std::string_view stem = first.substr(0, std::min(first.rfind('-'), first.size()));
    return {"",
            "replaced " + std::to_string(count) + (pages ? " pages of " : " frames of ") + std::string(stem) +
                " that " + kOutputFolderName +
                " held from before; the index now names them twice (use --clear to start afresh)",
            ProblemKind::Warning};
}

std::optional<Problem> FileSources::NoteWritten(std::string_view outputDir, std::string_view name,
                                                std::string_view source) {
    auto written = writtenFrom.find(name);
    if (written == writtenFrom.end()) {
        writtenFrom.emplace(name, source);
        if (const auto before = indexedBefore.find(name); before != indexedBefore.end()) {
            // Said once the item is in the package: it may yet be taken out.
            writtenAgain.insert(indexedBefore.extract(before));
        }
    } else if (written->second != source) {
        // exchange records the later source, so a third write is compared with the second. The
        // string it returns is a temporary that lives until the call is done, long enough for the
        // view of it.
        return OverwrittenProblem(outputDir, name, std::exchange(written->second, std::string(source)), source);
    }
    return std::nullopt;
}

std::vector<Problem> FileSources::InIndex(const std::vector<std::string>& names) {
    std::vector<Problem> problems;
    if (writtenAgain.empty()) return problems;
    std::vector<std::string_view> again;
    // Erasing on a match counts a repeated name once and keeps a later call from warning again.
    // The views in again point into names, not into the erased nodes.
    for (const auto& name : names)
        if (const auto found = writtenAgain.find(name); found != writtenAgain.end()) {
            writtenAgain.erase(found);
            again.push_back(name);
        }
    if (again.size() == 1) problems.push_back(IndexedBeforeProblem(again.front()));
    if (again.size() > 1) problems.push_back(ReplacedFromBeforeProblem(again.front(), again.size()));
    return problems;
}

void FileSources::Forget(std::string_view name) {
    if (const auto written = writtenFrom.find(name); written != writtenFrom.end()) writtenFrom.erase(written);
    // Moved back rather than dropped, so that writing the name again can still warn. A name
    // InIndex has already taken is in neither set and stays out.
    if (const auto again = writtenAgain.find(name); again != writtenAgain.end())
        indexedBefore.insert(writtenAgain.extract(again));
}

void FileSources::Clear() {
    writtenFrom.clear();
    indexedBefore.clear();
    writtenAgain.clear();
}

}  // namespace panelcast
