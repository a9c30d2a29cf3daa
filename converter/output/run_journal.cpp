#include "converter/output/run_journal.h"

#include <algorithm>

#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/output/package_writer.h"

namespace panelcast {
namespace {

using platform::Fault;
using platform::FileKind;
using platform::Folder;
using platform::Links;
using platform::SystemError;

std::optional<std::uint64_t> DecimalOf(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// A name of the numbered form NumberedName gives, with its extension.
struct NumberedFile {
    NumberedParts parts;
    std::string extension;
};
std::optional<NumberedFile> NumberedFileOf(std::string_view name) {
    const auto dot = name.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    auto parts = ParseNumberedName(name, extension);
    if (!parts) return std::nullopt;
    return NumberedFile{std::move(*parts), std::string(extension)};
}

// The most numbered names one R record covers.
constexpr unsigned long kNumberedRun = 256;

}  // namespace

JournalState ReadJournal(std::string_view text, const std::set<std::string, std::less<>>& present) {
    JournalState state;
    auto settle = [&](std::string_view names, std::map<std::string, std::string, std::less<>>* settled) {
        while (!names.empty()) {
            const auto comma = names.find(',');
            const std::string_view name = names.substr(0, comma);
            if (const auto found = state.unfinished.find(name); found != state.unfinished.end()) {
                if (settled) settled->insert(state.unfinished.extract(found));
                else state.unfinished.erase(found);
            }
            names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        }
    };
    while (!text.empty()) {
        const auto end = text.find('\n');
        // A record cut short was never followed by what it says.
        if (end == std::string_view::npos) break;
        const std::string_view record = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (record.size() < 2 || record[1] != ' ') continue;
        std::string_view rest = record.substr(2);
        const auto word = [&rest]() {
            const auto space = rest.find(' ');
            const std::string_view first = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
            return first;
        };
        switch (record[0]) {
            case 'N':
                if (IsIndexableName(rest)) state.unfinished.insert_or_assign(std::string(rest), std::string());
                break;
            case 'R': {
                const auto count = DecimalOf(word());
                const auto first = NumberedFileOf(rest);
                if (!count || !first || *count > kNumberedRun) break;
                for (unsigned long k = 0; k < *count; ++k) {
                    std::string name = NumberedName(first->parts.stem, static_cast<unsigned>(first->parts.number + k),
                                                    first->extension);
                    // What is not there needs no taking back.
                    if (present.contains(name)) state.unfinished.insert_or_assign(std::move(name), std::string());
                }
                break;
            }
            case 'P': {
                const auto count = DecimalOf(word());
                const std::string_view token = word();
                const auto first = NumberedFileOf(rest);
                if (!count || !first || *count > kNumberedRun) break;
                for (unsigned long k = 0; k < *count; ++k) {
                    const unsigned long number = first->parts.number + k;
                    std::string kept = std::string(kScratchPrefix) + "old," + std::string(token) + "," +
                                       std::to_string(number);
                    // A file of the run that was never replaced has no copy.
                    if (present.contains(kept))
                        state.unfinished.insert_or_assign(
                            NumberedName(first->parts.stem, static_cast<unsigned>(number), first->extension),
                            std::move(kept));
                }
                break;
            }
            case 'O': {
                const std::string_view kept = word();
                if (kept.starts_with(kScratchPrefix) && IsIndexableName(rest))
                    state.unfinished.insert_or_assign(std::string(rest), std::string(kept));
                break;
            }
            case 'C': {
                const auto start = DecimalOf(word()), stop = DecimalOf(word());
                if (!start || !stop) break;
                // The append before this one is done with: whole when this
                // one begins where it ended, else cut back (a full disk),
                // and what it named was taken back then or is now.
                if (state.lastAppend && *start < state.lastAppend->end)
                    state.unfinished.merge(state.lastAppend->settled);
                state.lastAppend = JournalState::Append{};
                state.lastAppend->start = *start;
                state.lastAppend->end = *stop;
                settle(rest, &state.lastAppend->settled);
                break;
            }
            case 'S':
                state.lastAppend.reset();
                settle(rest, nullptr);
                break;
            default: break;
        }
    }
    return state;
}

std::optional<std::size_t> PutBackUnfinished(const Folder& dir, const std::string& outputDir, Reporter* reporter) {
    SystemError error;
    std::size_t putBack = 0;
    if (!dir.InfoOf(kJournalName, Links::Refuse, error)) return putBack;
    // A journal of a few million files is some hundred MB; one larger
    // than that is read as far as this.
    constexpr std::size_t kJournalReadLimit = std::size_t{256} << 20;
    std::string text, why;
    if (ReadInput(outputDir + kJournalName, 0, kJournalReadLimit, text, &why) != InputFault::None) {
        // Its scratch files may be all that is left of files it
        // replaced: they stay, with the journal, and this run keeps none.
        if (reporter)
            reporter->Report({outputDir + kJournalName,
                              why + "; what the run that left it had not finished stays as it is"});
        return std::nullopt;
    }
    std::set<std::string, std::less<>> names;
    dir.List(
        [&](const std::string& name) {
            names.insert(name);
            return true;
        },
        error);
    JournalState state = ReadJournal(text, names);
    auto index = dir.OpenForWriting(kIndexFileName, error);
    const auto info = index ? index->Info(error) : std::nullopt;
    const bool indexFile = info && info->kind == FileKind::Regular;
    if (state.lastAppend) {
        // The last append was not whole: its files are unfinished
        // too, and the index goes back to where it began.
        if (!indexFile || info->size < state.lastAppend->end) {
            state.unfinished.merge(state.lastAppend->settled);
            if (indexFile && info->size > state.lastAppend->start)
                (void)index->Truncate(state.lastAppend->start, error);
        }
    }
    for (const auto& [name, kept] : state.unfinished) {
        // A copy that is no longer there was put back before the kill.
        if (kept.empty() ? dir.Remove(name, error) : dir.Rename(kept, name, error)) ++putBack;
    }
    return putBack;
}

void RunJournal::Begin(const Folder& dir) {
    // With the lock, no other run is writing: scratch files here are what a
    // killed run left, the journal last.
    std::vector<std::string> leftovers;
    SystemError error;
    present.clear();
    numbered.clear();
    keptRuns.clear();
    dir.ListWithKinds(
        [&](const std::string& name, FileKind kind) {
            if (IsScratchName(name)) {
                if (kind != FileKind::Folder) leftovers.push_back(name);
            } else {
                present.emplace(name, kind == FileKind::Regular);
            }
            return true;
        },
        error);
    std::sort(leftovers.begin(), leftovers.end(),
              [](const std::string& a, const std::string& b) { return (a == kJournalName) < (b == kJournalName); });
    for (const auto& name : leftovers) dir.Remove(name, error);
    kept = true;
}

void RunJournal::Stop() {
    kept = false;
    present.clear();
}

bool RunJournal::Note(const Folder& dir, std::string_view record, SystemError& error) {
    if (!file) {
        file = dir.CreateFile(kJournalName, error);
        if (!file && error.fault == Fault::Exists) {
            // Left by a run Recover could not finish: a new journal begins.
            SystemError ignored;
            dir.Remove(kJournalName, ignored);
            file = dir.CreateFile(kJournalName, error);
        }
        if (!file) return false;
    }
    // One write for the record and its line feed: a run killed meanwhile
    // leaves it whole or not at all.
    std::string line;
    line.reserve(record.size() + 1);
    line.append(record).push_back('\n');
    return file->WriteAll(line.data(), line.size(), error);
}

std::vector<unsigned long> RunJournal::PresentNumbers(const std::string& stem, const std::string& extension,
                                                      bool regularOnly) const {
    // Only the names that begin with the stem are looked at: in a folder of
    // thousands of files, a few.
    std::vector<unsigned long> numbers;
    const std::string prefix = stem + "-";
    for (auto at = present.lower_bound(prefix); at != present.end() && at->first.starts_with(prefix); ++at) {
        if (regularOnly && !at->second) continue;
        const auto other = NumberedFileOf(at->first);
        if (other && other->parts.stem == stem && other->extension == extension)
            numbers.push_back(other->parts.number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool RunJournal::KeepNumbered(const Folder& dir, const std::string& name, std::string& keptCopy) {
    // The pages of a text and the frames of an animation that a new version
    // replaces keep their old files under names that one record gives for
    // a run of them ("P 12 7 x-01.txt": x-01.txt to x-12.txt are kept as
    // .panelcast,old,7,1 to .panelcast,old,7,12 once they are replaced).
    const auto numberedFile = NumberedFileOf(name);
    if (!numberedFile) return false;
    const std::string key = numberedFile->parts.stem + "\n" + numberedFile->extension;
    const unsigned long number = numberedFile->parts.number;
    SystemError failure;
    const auto keptName = [&](const std::string& token) {
        return std::string(kScratchPrefix) + "old," + token + "," + std::to_string(number);
    };
    if (const auto run = keptRuns.find(key);
        run != keptRuns.end() && number >= run->second.first && number < run->second.last) {
        keptCopy = keptName(run->second.token);
        if (dir.Link(name, keptCopy, failure)) return true;
        keptCopy.clear();
        // Taken by a copy settled earlier in the run: a new run of names.
        if (failure.fault != Fault::Exists) return false;
    }
    // The run ends where a number has no regular file.
    const std::vector<unsigned long> regular =
        PresentNumbers(numberedFile->parts.stem, numberedFile->extension, /*regularOnly=*/true);
    unsigned long count = 1;
    for (auto at = std::upper_bound(regular.begin(), regular.end(), number);
         at != regular.end() && *at == number + count && count < kNumberedRun; ++at)
        ++count;
    const std::string token = std::to_string(++scratchCount);
    if (!Note(dir, "P " + std::to_string(count) + " " + token + " " + name, failure)) return false;
    keptRuns.insert_or_assign(key, KeptRun{number, number + count, token});
    keptCopy = keptName(token);
    if (dir.Link(name, keptCopy, failure)) return true;
    keptCopy.clear();
    return false;
}

bool RunJournal::NoteNewName(const Folder& dir, const std::string& name, SystemError& error) {
    // The pages of a text and the frames of an animation are numbered: one
    // record says that the next names of the same form, which nothing has,
    // are new too, so a long text notes its pages once.
    const auto numberedFile = NumberedFileOf(name);
    if (!numberedFile) return Note(dir, "N " + name, error);
    const std::string key = numberedFile->parts.stem + "\n" + numberedFile->extension;
    const unsigned long number = numberedFile->parts.number;
    if (const auto run = numbered.find(key);
        run != numbered.end() && number >= run->second.first && number < run->second.second)
        return true;
    // The run ends where a number has anything.
    const std::vector<unsigned long> taken =
        PresentNumbers(numberedFile->parts.stem, numberedFile->extension, /*regularOnly=*/false);
    const auto next = std::upper_bound(taken.begin(), taken.end(), number);
    const unsigned long count = next == taken.end() ? kNumberedRun : std::min(kNumberedRun, *next - number);
    if (!Note(dir, "R " + std::to_string(count) + " " + name, error)) return false;
    numbered.insert_or_assign(key, std::pair{number, number + count});
    return true;
}

void RunJournal::RemoveSettledCopies(const Folder* dir) {
    SystemError ignored;
    if (dir)
        for (const auto& copy : settledKept) dir->Remove(copy, ignored);
    settledKept.clear();
}

void RunJournal::End(const Folder& dir) {
    SystemError ignored;
    for (const auto& copy : settledKept) dir.Remove(copy, ignored);
    settledKept.clear();
    if (file) {
        file.reset();
        dir.Remove(kJournalName, ignored);
    }
    numbered.clear();
    keptRuns.clear();
}

void RunJournal::Cleared() {
    file.reset();
    settledKept.clear();
    numbered.clear();
    keptRuns.clear();
}

std::optional<bool> RunJournal::PresentAs(std::string_view name) const {
    if (const auto found = present.find(name); found != present.end()) return found->second;
    return std::nullopt;
}

void RunJournal::NoteGone(std::string_view name) {
    if (const auto found = present.find(name); found != present.end()) present.erase(found);
}

void RunJournal::ListPresent(const Folder& dir) {
    present.clear();
    SystemError error;
    dir.ListWithKinds(
        [&](const std::string& name, FileKind kind) {
            present.emplace(name, kind == FileKind::Regular);
            return true;
        },
        error);
}

}  // namespace panelcast
