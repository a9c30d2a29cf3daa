#include "converter/output/package_writer.h"

#include <optional>
#include <utility>
#include <vector>

#include "converter/output/package.h"
#include "converter/platform/charset.h"

namespace panelcast {
namespace {

using platform::Describe;
using platform::Fault;
using platform::File;
using platform::FileKind;
using platform::Folder;
using platform::Links;
using platform::SystemError;

// The names an item's index entries give: of each line "NAME,TIME" the part
// before the comma; empty lines give none.
std::vector<std::string_view> NamesOfEntries(std::string_view entries) {
    std::vector<std::string_view> names;
    while (!entries.empty()) {
        const auto end = entries.find('\n');
        const std::string_view line = entries.substr(0, end);
        entries = end == std::string_view::npos ? std::string_view() : entries.substr(end + 1);
        if (const auto comma = line.rfind(','); comma != std::string_view::npos && comma > 0)
            names.push_back(line.substr(0, comma));
    }
    return names;
}

}  // namespace

bool IsIndexableName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\n\r,\0", 5)) == std::string_view::npos;
}

bool NameFitsCodePage(std::string_view name, std::string* error) {
    if (platform::NameInLocalCodePage(name)) return true;
    if (error)
        *error = "its name holds characters that " + platform::LocalCodePageName() +
                 ", the code page the index is written in, cannot hold";
    return false;
}

OutputFolderWriter::OutputFolderWriter(std::string currentDir, Opening opening)
    : currentDir(std::move(currentDir)),
      outputDir(OutputDirOf(this->currentDir)),
      settings(SettingsPathOf(this->currentDir)),
      opening(opening) {}

OutputFolderWriter::~OutputFolderWriter() { Close(); }

bool OutputFolderWriter::Open(bool create, std::string* error) {
    Close();
    auto opened = OpenRealFolder(OutputFolderOf(currentDir), create, error);
    if (!opened) return false;
    std::lock_guard hold(lock);
    folder = std::move(opened);
    keptOpen = true;
    sources.Clear();
    return true;
}

bool OutputFolderWriter::IsOpen() const {
    std::lock_guard hold(lock);
    return folder.has_value();
}

bool OutputFolderWriter::IsCurrent() const {
    std::lock_guard hold(lock);
    return folder && IsStillAt(*folder, OutputFolderOf(currentDir));
}

OutputFolderWriter::LockResult OutputFolderWriter::Lock(bool wait, std::string* error) {
    const Folder* held;
    {
        std::lock_guard hold(lock);
        held = folder ? &*folder : nullptr;
    }
    if (!held) {
        if (error) *error = "the output folder is not open";
        return LockResult::Failed;
    }
    return LockRealFolder(*held, wait, error);
}

void OutputFolderWriter::HoldIndex() {
    std::lock_guard hold(appendLock);
    appender.Hold();
}

void OutputFolderWriter::Close() {
    // Entries of an item nobody ended go in before the index is let go.
    std::string unended;
    {
        std::lock_guard hold(appendLock);
        unended = appender.TakeHeldBack();
    }
    if (!unended.empty()) AppendEntries(unended, nullptr);
    {
        std::lock_guard hold(appendLock);
        appender.Release();
    }
    SettleAll();
    std::lock_guard hold(lock);
    if (folder) journal.End(*folder);
    folder.reset();  // also ends the lock
    itemFiles.clear();
    keptOpen = false;
    journal.Stop();
}

void OutputFolderWriter::Clear(Reporter& reporter) {
    {
        // The index goes with the rest; the next append makes it again.
        std::lock_guard hold(appendLock);
        appender.Release();
    }
    std::string error;
    const Folder* open = OpenedFolder(&error);
    if (!open) {
        reporter.Report({outputDir, error});
        return;
    }
    {
        // The journal and the kept copies go with the rest; what is made
        // from now on is noted in a new one.
        std::lock_guard hold(lock);
        journal.Cleared();
    }
    ClearFolderAt(*open, outputDir, reporter);
    std::lock_guard hold(lock);
    sources.Clear();
    // The files kept for unfinished items went with the rest.
    replaced.clear();
    itemFiles.clear();
    // What could not be deleted is there still.
    if (journal.Kept()) journal.ListPresent(*open);
}

const Folder* OutputFolderWriter::OpenedFolder(std::string* error) {
    std::lock_guard hold(lock);
    if (folder) return &*folder;
    if (opening == Opening::Explicit) {
        if (error) *error = "the output folder is not open";
        return nullptr;
    }
    // Opened for this item only: the same checks as Open, but quietly
    // refusing a link or a non-folder with the reason of the failed create.
    SystemError failure;
    folder = Folder::Open(OutputFolderOf(currentDir), Links::Refuse, failure);
    if (!folder && error) *error = platform::Describe(failure);
    return folder ? &*folder : nullptr;
}

void OutputFolderWriter::BeginItem(std::string_view source, Reporter& reporter) {
    // The item before is in the package as far as it goes (an animation the
    // window played has no end of its own): what it replaced goes now.
    std::vector<std::string> previous;
    {
        std::lock_guard hold(lock);
        previous.swap(itemFiles);
    }
    Settle(previous);
    std::lock_guard hold(lock);
    itemSource = source;
    itemReporter = &reporter;
    if (!keptOpen) folder.reset();
    // A writer made for one conversion at a time: each item is a run.
    if (opening == Opening::PerItem) settings.NewRun();
    itemFiles.clear();
    itemIndexStart = -1;
}

bool OutputFolderWriter::CreateFile(std::string_view name, const void* data, std::size_t size,
                                    std::string* error) {
    if (!IsIndexableName(name)) {
        if (error) *error = std::string("cannot create the file: ") + kUnindexableName;
        return false;
    }
    if (std::string why; !NameFitsCodePage(name, &why)) {
        if (error) *error = "cannot create the file: " + why;
        return false;
    }
    // Between files, never half-way through one.
    if (stop && stop->load() != 0) {
        if (error) *error = "cannot create the file: the run is stopping";
        return false;
    }
    std::string reason;
    const Folder* dir = OpenedFolder(&reason);
    if (!dir) {
        if (error) *error = "cannot create the file: " + reason;
        return false;
    }
    const std::string fileName(name);
    bool journaledNow;
    {
        std::lock_guard hold(lock);
        journaledNow = journal.Kept();
    }
    if (journaledNow) {
        if (!CreateInPlace(*dir, fileName, data, size, error)) return false;
    } else {
        // Written whole under a name of its own first, then put in place in
        // one step: a write that fails (a full disk) leaves the package's
        // file of that name as it was.
        SystemError failure;
        auto file = ScratchFile::Create(*dir, ScratchPrefixOf("new"), 10, failure);
        if (!file) {
            if (error) *error = Describe("cannot create the file: ", failure);
            return false;
        }
        if (!file->WriteWhole(data, size, failure)) {
            file->Discard(*dir);
            if (error) *error = Describe("cannot write the file whole: ", failure);
            return false;
        }
        if (!PutInPlace(*dir, *file, fileName, failure)) {
            file->Discard(*dir);
            if (error) *error = Describe("cannot create the file: ", failure);
            return false;
        }
    }
    std::function<void(std::string_view)> told;
    {
        std::lock_guard hold(lock);
        told = observer;
    }
    if (told) told(name);
    return true;
}

bool OutputFolderWriter::CreateInPlace(const Folder& dir, const std::string& name, const void* data,
                                       std::size_t size, std::string* error) {
    // The run holds the lock, so the folder holds what the listing and the
    // run's own files say: a name nothing has is made under that name at
    // once, the journal first saying that it is unfinished. A write that
    // fails removes it again; a run killed meanwhile finds it in the journal.
    std::optional<bool> regular;  // what has the name now: nothing, a regular file, something else
    bool unfinished;
    {
        std::lock_guard hold(lock);
        regular = journal.PresentAs(name);
        unfinished = replaced.contains(name);
    }
    SystemError failure, ignored;
    if (!regular) {
        if (!unfinished) {
            std::lock_guard hold(lock);
            if (!journal.NoteNewName(dir, name, failure)) {
                if (error) *error = Describe("cannot note the file in the run's journal: ", failure);
                return false;
            }
        }
        auto file = dir.CreateFile(name, failure);
        if (file) {
            if (!WriteWholeAndClose(*file, data, size, failure)) {
                dir.Remove(name, ignored);
                if (error) *error = Describe("cannot write the file whole: ", failure);
                return false;
            }
            std::lock_guard hold(lock);
            journal.NotePresent(name, true);
            replaced.try_emplace(name);
            return true;
        }
        if (failure.fault != Fault::Exists) {
            if (error) *error = Describe("cannot create the file: ", failure);
            return false;
        }
        // Something came meanwhile (not through this run): it is replaced as
        // any file of the package is.
        const auto there = dir.InfoOf(name, Links::Refuse, ignored);
        regular = there && there->kind == FileKind::Regular;
    }
    // The name has a file: the new one is written whole under a scratch name
    // and put in its place in one step, so that a write that fails leaves
    // the old one. The old one keeps a scratch name of its own until its
    // item is in the package for good (the journal saying so first), so
    // that taking the item back, now or after a kill, puts it back.
    auto file = ScratchFile::Create(dir, ScratchPrefixOf("new"), 10, failure);
    if (!file) {
        if (error) *error = Describe("cannot create the file: ", failure);
        return false;
    }
    if (!file->WriteWhole(data, size, failure)) {
        file->Discard(dir);
        if (error) *error = Describe("cannot write the file whole: ", failure);
        return false;
    }
    std::string kept;
    bool movedAside = false;
    bool noted = false;  // kept, under a name a record of its run gives
    if (!unfinished && *regular) {
        std::lock_guard hold(lock);
        noted = journal.KeepNumbered(dir, name, kept);
    }
    if (!unfinished && !noted) {
        // Only a file of the package's own; what else stands there (a link,
        // a FIFO) is replaced and not brought back.
        bool linkable = *regular;
        if (*regular) {
            if (auto copy = LinkUnderScratchName(dir, name, "old", ignored)) kept = std::move(*copy);
            else linkable = ignored.fault == Fault::Exists;
        }
        std::lock_guard hold(lock);
        // A file system without second names (FAT on a memory stick): the
        // old file is moved aside instead, the journal saying so first, so
        // that for a moment the name has no file.
        if (*regular && !linkable) {
            kept = RandomScratchName(ScratchPrefixOf("old"), 10);
            movedAside = journal.Note(dir, "O " + kept + " " + name, failure) && dir.Rename(name, kept, ignored);
            if (!movedAside) kept.clear();
        }
        if (!movedAside && !journal.Note(dir, kept.empty() ? "N " + name : "O " + kept + " " + name, failure)) {
            if (!kept.empty()) dir.Remove(kept, ignored);
            file->Discard(dir);
            if (error) *error = Describe("cannot note the file in the run's journal: ", failure);
            return false;
        }
    }
    if (!file->Publish(dir, name, failure)) {
        if (movedAside) {
            dir.Rename(kept, name, ignored);
        } else if (!kept.empty()) {
            dir.Remove(kept, ignored);
        }
        file->Discard(dir);
        if (error) *error = Describe("cannot create the file: ", failure);
        return false;
    }
    std::lock_guard hold(lock);
    journal.NotePresent(name, true);
    if (!unfinished) replaced.emplace(name, std::move(kept));
    return true;
}

bool OutputFolderWriter::PutInPlace(const Folder& dir, ScratchFile& scratch, const std::string& name,
                                    SystemError& error) {
    // The file the package had under the name keeps a second name until
    // the item that replaces it is in the package: taking the item out
    // again (its index lines failed, it ran out of memory) puts it back.
    // A name the unfinished item wrote already keeps what it kept then.
    bool first;
    {
        std::lock_guard hold(lock);
        first = !replaced.contains(name);
    }
    std::string kept;
    SystemError ignored;
    if (first) {
        const auto there = dir.InfoOf(name, Links::Refuse, ignored);
        // Only a file of the package's own; what else stands there (a link,
        // a FIFO) is replaced and not brought back. Where the file system
        // gives no second names, the old file goes, as it would have before.
        if (there && there->kind == FileKind::Regular) {
            if (auto copy = LinkUnderScratchName(dir, name, "old", ignored)) kept = std::move(*copy);
        }
    }
    if (!scratch.Publish(dir, name, error)) {
        if (!kept.empty()) dir.Remove(kept, ignored);
        return false;
    }
    if (first) {
        std::lock_guard hold(lock);
        replaced.emplace(name, std::move(kept));
    }
    return true;
}

void OutputFolderWriter::Settle(const std::vector<std::string>& names) {
    std::lock_guard hold(lock);
    std::string record = "S ";
    bool any = false;
    for (const auto& name : names) {
        const auto found = replaced.find(name);
        if (found == replaced.end()) continue;
        // Removed when the run ends, not one at a time.
        if (!found->second.empty()) journal.RemoveAtEnd(std::move(found->second));
        replaced.erase(found);
        if (any) record.push_back(',');
        record.append(name);
        any = true;
    }
    if (!journal.Kept()) journal.RemoveSettledCopies(folder ? &*folder : nullptr);
    // Not noted, it is taken back after a kill: the package then holds the
    // item wholly as it was before.
    SystemError ignored;
    if (journal.Made() && any && folder) journal.Note(*folder, record, ignored);
}

void OutputFolderWriter::SettleAll() {
    std::vector<std::string> names;
    {
        std::lock_guard hold(lock);
        for (const auto& entry : replaced) names.push_back(entry.first);
    }
    Settle(names);
    // Nothing is unfinished: the package is whole, without a scratch file.
    std::lock_guard hold(lock);
    if (folder && replaced.empty()) journal.End(*folder);
}

bool OutputFolderWriter::EditSettled(const std::function<void(const Folder&)>& edit) {
    SettleAll();
    std::lock_guard hold(lock);
    if (!folder) return false;
    edit(*folder);
    return true;
}

void OutputFolderWriter::RollBackUnfinished() {
    std::vector<std::string> names;
    {
        std::lock_guard hold(lock);
        for (const auto& entry : replaced) names.push_back(entry.first);
        itemFiles.clear();
    }
    for (const auto& name : names) RemoveFile(name);
}

void OutputFolderWriter::Recover(Reporter* reporter) {
    const Folder* dir = OpenedFolder(nullptr);
    if (!dir) return;
    const std::optional<std::size_t> putBack = PutBackUnfinished(*dir, outputDir, reporter);
    if (!putBack) return;
    std::lock_guard hold(lock);
    journal.Begin(*dir);
    if (*putBack && reporter)
        reporter->Report({outputDir, "the run before was stopped half-way; what it had not finished is back as "
                                     "it was (" + std::to_string(*putBack) + (*putBack == 1 ? " file)" : " files)"),
                          ProblemKind::Warning});
}

bool OutputFolderWriter::AppendEntries(std::string_view entries, std::string* error) {
    // One appender at a time in this process; the folder's lock keeps other
    // runs out.
    std::unique_lock hold(appendLock);
    auto append = appender.Begin([this](std::string* error) { return OpenedFolder(error); }, error);
    if (!append) return false;
    const std::uint64_t start = append->start;
    {
        std::lock_guard item(lock);
        if (itemIndexStart < 0) itemIndexStart = static_cast<long long>(start);
        // A run killed before the append is whole finds it unfinished, cuts
        // the index back to where it began, and takes back the files its
        // entries name; once it is whole, they are in the package for good.
        if (journal.Made()) {
            std::string record = "C " + std::to_string(start) + " " + std::to_string(start + entries.size()) + " ";
            bool first = true;
            for (const std::string_view name : NamesOfEntries(entries)) {
                if (!replaced.contains(name)) continue;
                if (!first) record.push_back(',');
                record.append(name);
                first = false;
            }
            SystemError failure;
            if (!journal.Note(*folder, record, failure)) {
                if (error) *error = Describe("cannot note the append in the run's journal: ", failure);
                return false;
            }
        }
    }
    SystemError failure;
    const bool whole = appender.Write(*append, entries, failure);
    if (whole) SettledByAppend(entries);
    return appender.End(*append, entries, whole, failure, error);
}

void OutputFolderWriter::SettledByAppend(std::string_view entries) {
    // As the journal has it: the files the entries name are in for good.
    std::lock_guard hold(lock);
    if (!journal.Made()) return;
    for (const std::string_view name : NamesOfEntries(entries)) {
        const auto found = replaced.find(name);
        if (found == replaced.end()) continue;
        if (!found->second.empty()) journal.RemoveAtEnd(std::move(found->second));
        replaced.erase(found);
    }
}

void OutputFolderWriter::RemoveFile(std::string_view name) {
    std::string kept;
    {
        std::lock_guard hold(lock);
        if (const auto found = replaced.find(name); found != replaced.end()) {
            kept = std::move(found->second);
            replaced.erase(found);
        }
    }
    const Folder* dir = OpenedFolder(nullptr);
    SystemError ignored;
    bool back = false;
    if (dir && IsIndexableName(name)) {
        // The file it replaced comes back in one step; else the name goes.
        const std::string fileName(name);
        back = !kept.empty() && dir->Rename(kept, fileName, ignored);
        if (!back) dir->Remove(fileName, ignored);
    }
    if (dir && !kept.empty() && !back) dir->Remove(kept, ignored);
    std::lock_guard hold(lock);
    sources.Forget(name);
    if (journal.Kept()) {
        if (back)
            journal.NotePresent(std::string(name), true);
        else
            journal.NoteGone(name);
    }
}

void OutputFolderWriter::StopWhen(const std::atomic<int>* flag) {
    std::lock_guard hold(lock);
    stop = flag;
}

void OutputFolderWriter::AfterEachFile(std::function<void(std::string_view name)> told) {
    std::lock_guard hold(lock);
    observer = std::move(told);
}

void OutputFolderWriter::NoteWritten(std::string_view name, std::string_view source, Reporter* reporter) {
    std::optional<Problem> problem;
    {
        std::lock_guard hold(lock);
        problem = sources.NoteWritten(outputDir, name, source);
    }
    // Reported without the lock: a reporter may take locks of its own.
    if (problem && reporter) reporter->Report(*problem);
}

void OutputFolderWriter::InIndex(const std::vector<std::string>& names, Reporter* reporter) {
    std::vector<Problem> problems;
    {
        std::lock_guard hold(lock);
        problems = sources.InIndex(names);
    }
    // Reported without the lock: a reporter may take locks of its own.
    if (reporter)
        for (const auto& problem : problems) reporter->Report(problem);
}

void OutputFolderWriter::NoteIndexedBefore(std::set<std::string, std::less<>> names) {
    std::lock_guard hold(lock);
    sources.NoteIndexedBefore(std::move(names));
}

bool OutputFolderWriter::WriteWholeFile(std::string_view name, const void* data, std::size_t size,
                                        std::string* error) {
    if (!CreateFile(name, data, size, error)) return false;
    std::string source;
    Reporter* reporter;
    {
        std::lock_guard hold(lock);
        itemFiles.emplace_back(name);
        source = itemSource;
        reporter = itemReporter;
    }
    NoteWritten(name, source, reporter);
    return true;
}

bool OutputFolderWriter::AppendIndexEntry(std::string_view entry, std::string* error) {
    {
        std::lock_guard hold(appendLock);
        if (appender.HoldBack(entry)) return true;
    }
    return AppendEntries(entry, error);
}

bool OutputFolderWriter::EndItem(std::string* error) {
    std::string entries;
    {
        std::lock_guard hold(appendLock);
        entries = appender.TakeHeldBack();
    }
    if (entries.empty() || AppendEntries(entries, error)) {
        std::vector<std::string> files;
        Reporter* reporter;
        {
            std::lock_guard hold(lock);
            files.swap(itemFiles);
            reporter = itemReporter;
        }
        InIndex(files, reporter);
        Settle(files);
        // A writer whose index is not held serves a run with pauses between
        // its items (the window's actions): in each pause the package is
        // whole, with no scratch file in it. A run that holds the index
        // keeps its journal to its end.
        bool held;
        {
            std::lock_guard hold(appendLock);
            held = appender.Held();
        }
        std::lock_guard hold(lock);
        if (!held && folder && replaced.empty()) journal.End(*folder);
        return true;
    }
    std::vector<std::string> files;
    {
        std::lock_guard hold(lock);
        files.swap(itemFiles);
    }
    for (const auto& name : files) RemoveFile(name);
    return false;
}

void OutputFolderWriter::DropItem() {
    {
        std::lock_guard hold(appendLock);
        appender.DropHeldBack();  // held back, so never in the index
    }
    std::vector<std::string> files;
    long long indexStart;
    {
        std::lock_guard hold(lock);
        files.swap(itemFiles);
        indexStart = itemIndexStart;
        itemIndexStart = -1;
    }
    for (const auto& name : files) RemoveFile(name);
    if (indexStart < 0) return;
    std::unique_lock hold(appendLock);
    appender.CutBack(indexStart, [this](std::string* error) { return OpenedFolder(error); });
}

}  // namespace panelcast
