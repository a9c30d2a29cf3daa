#include "converter/convert/parallel_convert.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "converter/output/package.h"
#include "converter/output/package_writer.h"
#include "converter/picture/picture_decoder.h"
#include "converter/platform/process.h"

namespace panelcast {
namespace {

// Keeps an item's problems until the item's turn comes. Only its worker's
// thread uses it: a batch item plays its animation on the converting thread.
class HeldReporter final : public Reporter {
public:
    void Report(const Problem& problem) override { problems.push_back(problem); }
    std::vector<Problem> Take() {
        std::vector<Problem> taken;
        taken.swap(problems);
        return taken;
    }

private:
    std::vector<Problem> problems;
};

// A worker's writer: the item's files go straight into the output folder,
// its index entries are kept until the item's turn comes. Like HeldReporter
// it is used by its worker's thread alone, so an append is a string append.
class HeldItemWriter final : public PackageWriter {
public:
    explicit HeldItemWriter(OutputFolderWriter& folder) : folder(folder) {}

    const std::string& OutputDir() const override { return folder.OutputDir(); }
    void BeginItem(std::string_view source, Reporter& reporter) override {
        itemSource = source;
        itemReporter = &reporter;
        filesAtStart = files.size();
        entriesAtStart = entries.size();
    }
    bool WriteWholeFile(std::string_view name, const void* data, std::size_t size,
                        std::string* error) override {
        if (!folder.CreateFile(name, data, size, error)) return false;
        files.emplace_back(name);
        // An earlier item that wrote this name is in the package by now (the
        // two share a conflict key), so the warning comes as in a serial run.
        folder.NoteWritten(name, itemSource, itemReporter);
        return true;
    }
    bool AppendIndexEntry(std::string_view entry, std::string* error) override {
        (void)error;
        entries.append(entry);
        return true;
    }
    SettingsFile* Settings() override { return folder.Settings(); }
    void DropItem() override {
        for (std::size_t k = filesAtStart; k < files.size(); ++k) folder.RemoveFile(files[k]);
        files.resize(filesAtStart);
        entries.resize(entriesAtStart);
    }
    // What the worker's item wrote: its entries, and the files they name.
    void Take(std::string& takenEntries, std::vector<std::string>& takenFiles) {
        takenEntries.swap(entries);
        takenFiles.swap(files);
        entries.clear();
        files.clear();
        filesAtStart = entriesAtStart = 0;
    }

private:
    OutputFolderWriter& folder;
    std::vector<std::string> files;
    std::string itemSource;
    Reporter* itemReporter = nullptr;
    std::string entries;
    std::size_t filesAtStart = 0, entriesAtStart = 0;
};

struct ItemState {
    bool direct = false;             // no workers: converted in its turn, straight into the package
    std::vector<Problem> problems;   // in the order the item reported them
    std::string entries;             // its index entries, each after its file is written
    std::vector<std::string> files;  // the files it wrote, removed again when its entries fail
};

class ParallelRun {
public:
    ParallelRun(const std::string& currentDir, OutputFolderWriter& folder,
                const std::vector<ConvertItem>& items, const ItemConverter& convert,
                const ParallelOptions& options, Reporter& reporter)
        : currentDir(currentDir),
          folder(folder),
          items(items),
          convert(convert),
          options(options),
          reporter(reporter),
          states(items.size()),
          done(items.size()),
          after(items.size()) {
        lookahead = options.lookahead ? options.lookahead : DefaultLookahead(options.jobs);
        // Items that may write a file of the same name go one after the
        // other, so the last one's file stays, as in a serial run.
        // An item waits for the last one that owns a key it has; one that
        // owns a key also waits for every item that met the key since then.
        std::map<std::string, std::size_t> lastOwner;
        std::map<std::string, std::vector<std::size_t>> metSince;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto keys =
                options.conflictKeys ? options.conflictKeys(items[i]) : ConflictKeysOf(items[i]);
            for (const auto& marked : keys) {
                const bool meets = !marked.empty() && marked[0] == kMeetsKey;
                const std::string key = meets ? marked.substr(1) : marked;
                // An item may give one key twice; it never waits for itself.
                const auto owner = lastOwner.find(key);
                if (owner != lastOwner.end() && owner->second != i) after[i].push_back(owner->second);
                std::vector<std::size_t>& met = metSince[key];
                if (meets) {
                    met.push_back(i);
                    continue;
                }
                for (const std::size_t j : met)
                    if (j != i) after[i].push_back(j);
                met.clear();
                lastOwner[key] = i;
            }
        }
    }

    void Run() {
        const unsigned workers =
            static_cast<unsigned>(std::min<std::size_t>(std::max(options.jobs, 1u), items.size()));
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w) {
            try {
                threads.emplace_back(&ParallelRun::Work, this);
            } catch (const std::system_error&) {
                break;  // fewer workers; with none, everything is converted in turn
            }
        }
        if (threads.empty()) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                states[i].direct = true;
                Commit(i);
                if (options.progress) options.progress(i + 1, items.size());
            }
            return;
        }
        for (auto& thread : threads) thread.join();
    }

private:
    // Enough finished items to keep the workers converting while the one
    // next in line is still being converted by a worker that the system
    // has put aside for a while (a few milliseconds on a busy machine, in
    // which small items are done by the hundred). What a finished item
    // holds until its turn is its index lines and problems, a few hundred
    // bytes.
    static std::size_t DefaultLookahead(unsigned jobs) {
        return std::max<std::size_t>(4096, 256 * std::size_t{jobs});
    }

    // A worker converts its items, one after the other, into the package
    // itself; only their index entries and problems wait, to be handed on in
    // item order. Items are handed out by a counter. A worker waits only
    // before an item it may not start yet: one too far ahead of the one next
    // in line, or one after an item that writes a file of the same name.
    void Work() {
        HeldItemWriter held(folder);
        for (;;) {
            const std::size_t i = nextToStart.fetch_add(1);
            if (i >= items.size()) break;
            if (i >= lookahead) AwaitCommitted(i - lookahead);
            // Committed, not only done: an earlier item whose entries fail
            // takes its files out again, and must not take this one's file
            // of the same name with it.
            for (const std::size_t j : after[i]) AwaitCommitted(j);
            ConvertOne(i, held, states[i]);
            done[i].store(true);
            CommitWhatIsDone();
        }
    }

    // A condition variable rather than an atomic's own wait: MinGW-w64's
    // libstdc++ (GCC 12) loses the wake-ups of std::atomic::wait, and the
    // workers then sleep for ever. Only a worker that finds item j not yet
    // in the package takes the lock; the committer wakes sleepers only when
    // there are some, so a run in which nobody waits never touches it.
    void AwaitCommitted(std::size_t j) {
        if (committed.load() > j) return;
        std::unique_lock hold(commitLock);
        ++sleepers;
        commitChanged.wait(hold, [&] { return committed.load() > j; });
        --sleepers;
    }

    // Whichever worker finds the next item in line done puts it into the
    // package, and the done ones after it: in item order, without waking a
    // thread of its own for every item. A worker that finishes while another
    // commits leaves its item to that one, which looks once more after it
    // has stopped, and goes on converting.
    void CommitWhatIsDone() {
        for (;;) {
            if (committing.exchange(true)) return;
            const std::size_t first = committed.load();
            std::size_t end = first;
            while (end < items.size() && end - first < kMostCommittedAtOnce && done[end].load()) ++end;
            if (end > first) {
                CommitRun(first, end);
                committed.store(end);
                if (sleepers.load() > 0) {
                    // Taken so that no sleeper is between its look and its wait.
                    { std::lock_guard hold(commitLock); }
                    commitChanged.notify_all();
                }
            }
            committing.store(false);
            if (end >= items.size() || !done[end].load()) return;
        }
    }

    void ConvertOne(std::size_t i, HeldItemWriter& writer, ItemState& state) {
        HeldReporter held;
        // An item that throws half-way takes out what it wrote so far.
        writer.BeginItem(items[i].path, held);
        if (!ConvertReportingFailure(items[i].path, held,
                                     [&] { convert(items[i], currentDir, writer, held); }))
            writer.DropItem();
        state.problems = held.Take();
        writer.Take(state.entries, state.files);
    }

    // Puts the done items first to end into the package. Their index lines go
    // in with one append; when that fails, item by item, so that only the
    // items whose own lines cannot go in are left out, each reported where a
    // serial run reports it.
    void CommitRun(std::size_t first, std::size_t end) {
        bool joined = end - first > 1;
        if (joined) {
            std::string entries;
            for (std::size_t i = first; i < end; ++i) entries += states[i].entries;
            std::string error;
            joined = entries.empty() || folder.AppendEntries(entries, &error);
        }
        if (joined) {
            // The writer's lock once for all of them, not once an item.
            std::vector<std::string> files;
            for (std::size_t i = first; i < end; ++i)
                files.insert(files.end(), states[i].files.begin(), states[i].files.end());
            folder.Settle(files);
        }
        for (std::size_t i = first; i < end; ++i) {
            ItemState& state = states[i];
            if (joined) {
                for (const auto& problem : state.problems) reporter.Report(problem);
                folder.InIndex(state.files, &reporter);
                state = ItemState{};
            } else {
                Commit(i);
            }
            if (options.progress) options.progress(i + 1, items.size());
        }
    }

    // Puts item i into the package: its problems, then its index entries.
    void Commit(std::size_t i) {
        ItemState& state = states[i];
        if (state.direct) {
            ConvertInTurn(currentDir, folder, {items[i]}, convert, reporter);
            return;
        }
        for (const auto& problem : state.problems) reporter.Report(problem);
        // All of an item's entries in one append: the same bytes as one a
        // line. When they cannot go in, its files go out again.
        std::string error;
        if (!state.entries.empty() && !folder.AppendEntries(state.entries, &error)) {
            reporter.Report(
                {folder.OutputDir() + kIndexFileName, error + "; " + items[i].path + " is left out"});
            for (const auto& file : state.files) folder.RemoveFile(file);
        } else {
            folder.InIndex(state.files, &reporter);
            folder.Settle(state.files);
        }
        state = ItemState{};
    }

    // At most this many items go into the package in one append, so that
    // the progress moves and the joined lines stay small.
    static constexpr std::size_t kMostCommittedAtOnce = 256;

    const std::string& currentDir;
    OutputFolderWriter& folder;
    const std::vector<ConvertItem>& items;
    const ItemConverter& convert;
    const ParallelOptions& options;
    Reporter& reporter;
    std::size_t lookahead;

    // An item's state is written by the worker that converts it before it
    // sets the item's done, and read by the committing worker after it sees
    // done set; nothing else shares it.
    std::vector<ItemState> states;
    std::vector<std::atomic<bool>> done;          // the item is converted
    std::vector<std::vector<std::size_t>> after;  // the earlier items each item waits for
    std::atomic<std::size_t> nextToStart{0};
    std::atomic<std::size_t> committed{0};  // items in the package, from the first
    std::atomic<bool> committing{false};    // a worker is putting items into the package
    std::atomic<unsigned> sleepers{0};      // workers waiting for an item to be committed
    std::mutex commitLock;                  // taken to wait for committed to move
    std::condition_variable commitChanged;  // told when committed moves and someone waits
};

}  // namespace

// Any picture the decoder takes on can be decoded within the run's budget.
static_assert(kRunDecodeMemory >= kMaxDecodeBytes);

void MemoryBudget::Take(std::uint64_t bytes) {
    if (bytes < kSmall) return;
    std::unique_lock hold(lock);
    const std::uint64_t mine = nextTurn++;
    changed.wait(hold, [&] { return turn == mine && (held == 0 || bytes <= budget - std::min(held, budget)); });
    held += bytes;
    ++turn;
    hold.unlock();
    // The next in turn may fit beside this one.
    changed.notify_all();
}

void MemoryBudget::Give(std::uint64_t bytes) {
    if (bytes < kSmall) return;
    {
        std::lock_guard hold(lock);
        held -= bytes;
    }
    changed.notify_all();
}

bool ConvertWholeItem(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                      const ItemConverter& convert, Reporter& reporter) {
    // An item that throws half-way takes out what it wrote so far.
    writer.BeginItem(item.path, reporter);
    if (!ConvertReportingFailure(item.path, reporter, [&] { convert(item, currentDir, writer, reporter); })) {
        writer.DropItem();
        return false;
    }
    std::string error;
    if (writer.EndItem(&error)) return true;
    reporter.Report({writer.OutputDir() + kIndexFileName, error + "; " + item.path + " is left out"});
    return false;
}

void ConvertInTurn(const std::string& currentDir, PackageWriter& writer,
                   const std::vector<ConvertItem>& items, const ItemConverter& convert, Reporter& reporter,
                   const std::function<void(std::size_t done, std::size_t total)>& progress) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        ConvertWholeItem(items[i], currentDir, writer, convert, reporter);
        if (progress) progress(i + 1, items.size());
    }
}

void ConvertInParallel(const std::string& currentDir, OutputFolderWriter& folder,
                       const std::vector<ConvertItem>& items, const ItemConverter& convert,
                       const ParallelOptions& options, Reporter& reporter) {
    if (items.empty()) return;
    ParallelRun(currentDir, folder, items, convert, options, reporter).Run();
}

unsigned AvailableProcessors() { return platform::UsableProcessors(); }

unsigned DefaultJobs(const std::vector<ConvertItem>& items, unsigned processors) {
    const std::size_t workers = std::min<std::size_t>(std::max(processors, 1u), items.size());
    return static_cast<unsigned>(std::max<std::size_t>(workers, 1));
}

}  // namespace panelcast
