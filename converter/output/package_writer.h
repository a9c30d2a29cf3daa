#pragma once
// The one way into the package. The DOB image writer and the text pager are
// handed a PackageWriter and put every file and index line through it; they
// never build a path into the output folder themselves.
//
// OutputFolderWriter is the writer of the real folder "adv": it holds the
// folder open, creates files relative to that descriptor without following
// links, appends to the index, and takes the folder's lock for a run. A
// parallel run hands each worker a writer of its own that puts the files
// into the same folder and keeps the item's index lines until their turn
// (converter/convert/parallel_convert.cpp); tests can hand in one that
// records.
//
// The writer puts together parts that each do one job, in the order a file
// goes: the folder's opening and lock (output_folder.h), the scratch-name
// publisher (scratch_file.h), the run's journal and the recovery of a killed
// run (run_journal.h), the index appends (index_appender.h), the notes of
// which source wrote which file (file_sources.h), and emptying the folder
// (clear_folder.h). It holds their state under its two locks.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "converter/output/brief_lock.h"
#include "converter/output/clear_folder.h"
#include "converter/output/file_sources.h"
#include "converter/output/index_appender.h"
#include "converter/output/output_folder.h"
#include "converter/output/report.h"
#include "converter/output/run_journal.h"
#include "converter/output/scratch_file.h"
#include "converter/output/settings.h"
#include "converter/platform/file.h"
#include "converter/platform/folder.h"

namespace panelcast {

class PackageWriter {
public:
    virtual ~PackageWriter() = default;

    // The output folder as messages name it, ending in a separator.
    virtual const std::string& OutputDir() const = 0;

    // Starts an item (a still picture, an animation, a text) converted from
    // source (the input file as messages name it): the files and index
    // entries written until the next BeginItem are its own. A file of the
    // item that the run wrote before from another source is overwritten all
    // the same, and said as a warning to reporter.
    virtual void BeginItem(std::string_view source, Reporter& reporter) = 0;
    // Writes data whole as the file name (no folder) in the output folder,
    // replacing whatever is there under that name. A write that fails
    // leaves what was there. False, with the reason in *error, on failure.
    virtual bool WriteWholeFile(std::string_view name, const void* data, std::size_t size,
                                std::string* error) = 0;
    // Appends one whole entry of the current item to the index.
    virtual bool AppendIndexEntry(std::string_view entry, std::string* error) = 0;
    // Takes the current item out of the package again: the files and index
    // entries it wrote since BeginItem go, so that the index stays whole,
    // and the files they replaced come back.
    virtual void DropItem() = 0;
    // Ends the current item: entries a writer still holds for it go into the
    // index. False, with the reason in *error, when they cannot; the item's
    // files are then taken out again.
    virtual bool EndItem(std::string* error) {
        (void)error;
        return true;
    }
    // The run's settings file, when the writer keeps one for the run (so
    // that what it remembers of the file serves every line); null otherwise.
    virtual SettingsFile* Settings() { return nullptr; }
};

// A name that the index can carry: one line, no folder, no comma. An output
// name holding a line feed or carriage return would add lines of its own;
// one holding a comma would end the name where the index line's display
// time begins ("x,3000.dob,3000").
bool IsIndexableName(std::string_view name);
// Why a name is not one, for messages.
inline constexpr const char* kUnindexableName =
    "its name holds a line feed, a carriage return, a comma or a separator, which the index cannot carry";
// Whether the index can write name in the local code page (on Windows its
// ANSI code page); if not, *error says why ("its name holds characters that
// CP1252, the code page the index is written in, cannot hold").
bool NameFitsCodePage(std::string_view name, std::string* error);

class OutputFolderWriter final : public PackageWriter {
public:
    enum class Opening {
        Explicit,  // writes only into the folder Open opened; else they fail
        PerItem,   // opens the folder at every BeginItem (and at a first write)
    };
    // Writes into currentDir/adv. Nothing is opened yet. PerItem is for a
    // control or pager made for one conversion with no writer handed in: it
    // needs no set-up, but takes no lock.
    explicit OutputFolderWriter(std::string currentDir, Opening opening = Opening::Explicit);
    ~OutputFolderWriter() override;
    OutputFolderWriter(const OutputFolderWriter&) = delete;
    OutputFolderWriter& operator=(const OutputFolderWriter&) = delete;

    // Opens the output folder; with create, makes it (one level) when it is
    // missing. Refuses, without touching anything, an "adv" that is a
    // symbolic link or no folder. Opening again first closes (and unlocks)
    // what was open, and forgets which files the run wrote.
    bool Open(bool create, std::string* error);
    bool IsOpen() const;
    // Open, and "adv" is still the real folder it opened (not removed, not
    // swapped for another folder or a link since).
    bool IsCurrent() const;

    // The platform's answer, passed on as it is.
    using LockResult = platform::Folder::LockResult;
    // An advisory lock on the open folder, held until Close: one run
    // at a time writes into one "adv". With wait, blocks until the holder is
    // done; without, answers Busy at once.
    LockResult Lock(bool wait, std::string* error);
    void Close();

    // Deletes every file below the open folder, at any depth, through the
    // descriptor; folders stay and links are removed, never followed. The
    // files the run wrote before are forgotten: none is overwritten now.
    void Clear(Reporter& reporter);

    const std::string& OutputDir() const override { return outputDir; }
    void BeginItem(std::string_view source, Reporter& reporter) override;
    bool WriteWholeFile(std::string_view name, const void* data, std::size_t size,
                        std::string* error) override;
    bool AppendIndexEntry(std::string_view entry, std::string* error) override;
    void DropItem() override;
    bool EndItem(std::string* error) override;
    SettingsFile* Settings() override { return &settings; }

    // For writers that keep their own items (the workers of a parallel
    // run): a file or entries of nobody's item, and removing a file.
    // CreateFile writes the file whole before it takes its name, so that a
    // write that fails (a full disk) leaves what was there; the file it
    // replaces keeps a second, scratch name until Settle, so that RemoveFile
    // puts it back. In a run that holds the lock (after Recover) a name
    // that nothing has yet is written under that name at once: the journal
    // says it is unfinished.
    bool CreateFile(std::string_view name, const void* data, std::size_t size, std::string* error);
    bool AppendEntries(std::string_view entries, std::string* error);
    void RemoveFile(std::string_view name);
    // The files names are in the package for good (their entries are in
    // the index): what they replaced goes, at the latest when the run ends.
    void Settle(const std::vector<std::string>& names);
    // So is everything written so far (an animation the window played has no
    // end of its own but the next item): for before the package is packed.
    void SettleAll();
    // Runs edit on the open folder once everything written so far is
    // settled (SettleAll): for a change of the whole package made while this
    // writer holds the folder's lock (the window's show list). False when no
    // folder is open.
    bool EditSettled(const std::function<void(const platform::Folder&)>& edit);
    // Takes every file out again that is not yet in the package for good,
    // putting back what it replaced: for a run that stops half-way.
    void RollBackUnfinished();
    // Only for a run that holds the folder's lock: puts back what the
    // journal of a run that was killed says it had not finished (the files
    // it replaced take their names again, the files it made go, the index
    // is cut back to where it stood), removes the scratch files such a run
    // left, and from now on keeps a journal of its own. What it put back is
    // said to reporter as a warning, when there is one.
    void Recover(Reporter* reporter);
    // Notes that source has just written name. When another source wrote it
    // before in this run (since Open or Clear), the warning goes to
    // reporter, when there is one. A file removed again is forgotten.
    void NoteWritten(std::string_view name, std::string_view source, Reporter* reporter);
    // The names the index held before the run began (a run without
    // --clear): once the run has written one of them again and the item's
    // entries are in the index, a warning says that the index names it
    // twice from now on. An item taken out again, or rolled back, is not
    // said to.
    void NoteIndexedBefore(std::set<std::string, std::less<>> names);
    // The files names (of items whose entries the index now holds, and so
    // in the package): the warning for each the index named before the run
    // goes to reporter, when there is one. EndItem says it for its item.
    void InIndex(const std::vector<std::string>& names, Reporter* reporter);

    // For a run that alone writes the folder while it holds its lock (the
    // command-line convert): from the first append on, the index stays open
    // until Close or Clear, and every append is one write through it; an
    // item's entries are kept until EndItem and go in with one write. Without
    // it every entry is appended at once, each opening the index anew, so
    // that an index something else moves or removes meanwhile is made again.
    void HoldIndex();

    // From now on, once stop is set (to anything but 0), no file is written
    // any more: CreateFile fails at once, so that the run ends after the file
    // being written. stop must outlive the writer.
    void StopWhen(const std::atomic<int>* stop);
    // Called after every file CreateFile has put in place, with its name:
    // for tests that stop a run at a chosen point.
    void AfterEachFile(std::function<void(std::string_view name)> observer);

private:
    const platform::Folder* OpenedFolder(std::string* error);
    bool PutInPlace(const platform::Folder& dir, ScratchFile& scratch, const std::string& name,
                    platform::SystemError& error);
    bool CreateInPlace(const platform::Folder& dir, const std::string& name, const void* data, std::size_t size,
                       std::string* error);
    // The files entries name are in the package for good: their entries are in the index.
    void SettledByAppend(std::string_view entries);

    const std::string currentDir;
    const std::string outputDir;  // currentDir + "/adv/"
    SettingsFile settings;        // currentDir + "/advTimeSetting.ini"
    const Opening opening;
    std::mutex appendLock;  // held while the index is appended to or cut back
    // guards folder, keptOpen, itemFiles, itemIndexStart, itemSource,
    // itemReporter, sources, replaced, journal and observer
    mutable BriefLock lock;
    std::optional<platform::Folder> folder;
    bool keptOpen = false;  // opened by Open, not per item
    std::vector<std::string> itemFiles;
    long long itemIndexStart = -1;  // the index's length when the item began; -1 before any
    IndexAppender appender;  // guarded by appendLock
    std::string itemSource;
    Reporter* itemReporter = nullptr;
    // The names unfinished items wrote -> the scratch name of the file each
    // replaced (empty: none was there, or it could not be kept).
    std::map<std::string, std::string, std::less<>> replaced;
    FileSources sources;  // which source wrote which file, see NoteWritten
    RunJournal journal;  // after Recover: the run keeps a journal (converter/output/run_journal.h)
    std::function<void(std::string_view name)> observer;  // see AfterEachFile
    const std::atomic<int>* stop = nullptr;               // see StopWhen
};

}  // namespace panelcast
