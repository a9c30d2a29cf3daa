#pragma once
// The journal a run keeps in the output folder while it holds the folder's
// lock (converter/output/package_writer.h), and the recovery of a run that
// was killed before its end. One record a line, each written before what it
// says is done:
//   N NAME              NAME is made by an unfinished item: taking it back removes it
//   R COUNT NAME        so are the COUNT numbered names from NAME on ("x-05.txt"
//                       and the 4 after it: "R 5 x-05.txt"), which nothing had
//   O KEPT NAME         the file NAME had is kept as KEPT: taking it back renames KEPT to NAME
//   P COUNT TOKEN NAME  so are the files of the COUNT numbered names from NAME
//                       on, once they are replaced, each as .panelcast,old,TOKEN,N
//                       (N its number)
//   C START END NAMES   an append to the index from START to END begins; once the
//                       index holds it whole, NAMES (with commas between) are
//                       in the package for good. A next C from END on, or an
//                       S, says it did
//   S NAMES             NAMES are in the package for good
// A later N, R or O of a name stands in place of an earlier one. Scratch
// names and the names of the package hold no line feed, and names no comma.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/output/report.h"
#include "converter/platform/file.h"
#include "converter/platform/folder.h"

namespace panelcast {

inline constexpr const char* kJournalName = ".panelcast,journal";

// What a run's journal says is unfinished.
struct JournalState {
    std::map<std::string, std::string, std::less<>> unfinished;  // name -> kept copy, or empty
    // The last append: where it began and ended, and what it settles.
    struct Append {
        std::uint64_t start = 0, end = 0;
        std::map<std::string, std::string, std::less<>> settled;
    };
    std::optional<Append> lastAppend;
};

// Reads the records of text, a journal; present: the names the folder has
// (a numbered name or a kept copy that is not there needs no taking back).
// A record cut short, or one it cannot read, says nothing.
JournalState ReadJournal(std::string_view text, const std::set<std::string, std::less<>>& present);

// Puts back what the journal in dir (shown as outputDir) of a run that was
// killed says it had not finished: the files it replaced take their names
// again, the files it made go, the index is cut back to where it stood.
// The number of files put back; none when there is no journal. Nullopt,
// said to reporter, when the journal cannot be read: what it names stays.
std::optional<std::size_t> PutBackUnfinished(const platform::Folder& dir, const std::string& outputDir,
                                             Reporter* reporter);

// The writing side, for a run that holds the lock: what it has noted and
// what the folder holds. Not locked: its writer guards it.
class RunJournal {
public:
    // From now on the run keeps a journal (made at its first record): the
    // names in dir are listed, and the scratch files a killed run left in it
    // removed, the journal last.
    void Begin(const platform::Folder& dir);
    // The run keeps a journal (after Begin, until Stop).
    bool Kept() const { return kept; }
    // Ends keeping one (the folder is closed); forgets what the folder holds.
    void Stop();
    // Whether the journal file is made (the run wrote a record since it began, or was cleared).
    bool Made() const { return file.has_value(); }

    // Appends record to the journal, which it makes at the first.
    bool Note(const platform::Folder& dir, std::string_view record, platform::SystemError& error);
    // Notes that name, which nothing has, is made.
    bool NoteNewName(const platform::Folder& dir, const std::string& name, platform::SystemError& error);
    // Keeps the file name has, a page or frame, as the run of numbered names
    // a record of the journal gives (kept: its copy). False when name is
    // none, or no copy could be kept that way.
    bool KeepNumbered(const platform::Folder& dir, const std::string& name, std::string& keptCopy);

    // The copy a settled file replaced: removed at the run's end.
    void RemoveAtEnd(std::string copy) { settledKept.push_back(std::move(copy)); }
    // Removes the copies RemoveAtEnd was given now.
    void RemoveSettledCopies(const platform::Folder* dir);
    // Everything is settled: removes the copies, then the journal, which a
    // run killed meanwhile finds with nothing unfinished.
    void End(const platform::Folder& dir);
    // The folder was cleared: the journal and the copies went with the rest;
    // what is made from now on is noted in a new one.
    void Cleared();

    // What has name in the folder: nothing, a regular file (true), something else.
    std::optional<bool> PresentAs(std::string_view name) const;
    void NotePresent(const std::string& name, bool regular) { present.insert_or_assign(name, regular); }
    void NoteGone(std::string_view name);
    // Lists the names in dir afresh.
    void ListPresent(const platform::Folder& dir);

private:
    // The numbers of the numbered names of stem and extension the folder has
    // (only regular files: regularOnly), in order.
    std::vector<unsigned long> PresentNumbers(const std::string& stem, const std::string& extension,
                                              bool regularOnly) const;

    bool kept = false;
    std::optional<platform::File> file;
    // Numbered names the journal says are new: stem and extension -> the
    // numbers from first to before last.
    std::map<std::string, std::pair<unsigned long, unsigned long>, std::less<>> numbered;
    // Runs of numbered names the journal says are kept once replaced (P): stem
    // and extension -> the numbers and the token of their copies' names.
    struct KeptRun {
        unsigned long first = 0, last = 0;
        std::string token;
    };
    std::map<std::string, KeptRun, std::less<>> keptRuns;
    // The names in the folder -> whether each is a regular file, kept up to date by the run.
    std::map<std::string, bool, std::less<>> present;
    std::vector<std::string> settledKept;  // the copies settled files replaced, removed at the run's end
    std::uint64_t scratchCount = 0;        // numbers the run's runs of kept copies
};

}  // namespace panelcast
