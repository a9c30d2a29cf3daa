#pragma once
// Converting many files at once while the package comes out byte for byte as
// one file after the other gives it.
//
// Workers write the items' files straight into the package through a
// writer of their own, which keeps each item's index entries; they are
// appended in the serial order, with the item's problems, by whichever worker
// finds the next item in line done.
// Items that may write a file of the same name are converted one after the
// other, in their order, so the last one's file stays.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "converter/convert/plan.h"
#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/picture/decode_memory.h"

namespace panelcast {

// Converts one item through writer (into the package below currentDir,
// "currentDir/adv/"; the settings are read there too), reporting to
// reporter. Called on worker threads, one item per call, so it must keep no
// state across calls that other threads share; it writes and reports from
// the thread that calls it (an animation plays through on that thread), and
// is done with writer and reporter when it returns.
using ItemConverter = std::function<void(const ConvertItem& item, const std::string& currentDir,
                                         PackageWriter& writer, Reporter& reporter)>;

struct ParallelOptions {
    unsigned jobs = 1;
    // How many items may be converted ahead of the one next in line; 0 for
    // 4096, or 256 x jobs when that is more. Bounds what finished items hold
    // while they wait their turn.
    std::size_t lookahead = 0;
    // Told after each item is in the package, in item order, by one thread
    // at a time (not always the same one).
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Names for the files an item may write: two items that could write the
    // same file must have conflicting keys (the same key, or one of them
    // marked kMeetsKey). Empty: ConflictKeysOf.
    std::function<std::vector<std::string>(const ConvertItem&)> conflictKeys;
};

// What the big decodes of one run's workers may hold together: at least
// what one picture may take (kMaxDecodeBytes), so that any picture can be
// decoded, and a few of the largest at once.
inline constexpr std::uint64_t kRunDecodeMemory = std::uint64_t{1} << 30;

// One budget of memory for the decodes that a run's workers make at the same
// time. A decode that asks for more than is free waits until enough of the
// others are done; they are let in in the order they asked, so a large one
// is not passed over for ever by smaller ones. One that asks for more than
// the whole budget goes in once it is alone. A decode of under 16 MiB is
// let through without taking the lock: most of a run's pictures are small.
class MemoryBudget final : public DecodeMemory {
public:
    explicit MemoryBudget(std::uint64_t bytes) : budget(bytes) {}
    void Take(std::uint64_t bytes) override;
    void Give(std::uint64_t bytes) override;

private:
    static constexpr std::uint64_t kSmall = std::uint64_t{16} << 20;
    const std::uint64_t budget;
    std::mutex lock;  // guards held, nextTurn and turn
    std::condition_variable changed;  // told when held or turn moves
    std::uint64_t held = 0;      // by the decodes let in
    std::uint64_t nextTurn = 0;  // the turn the next decode to ask gets
    std::uint64_t turn = 0;      // the turn of the decode to let in next
};

// Converts item through writer as one whole: what it writes from now on is
// its own (BeginItem). When convert throws (out of memory, say), that is
// reported as the item's failure and what it wrote so far is taken out
// again; entries the writer held for it go into the index at its end. The
// one place an item begins: a run's items and the window's actions all
// come through here. False when the item was left out.
bool ConvertWholeItem(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                      const ItemConverter& convert, Reporter& reporter);

// Converts items through writer (into currentDir/adv) one after the other on
// this thread. An item whose conversion throws (out of memory, say) is
// reported as failed, what it wrote so far is taken out again, and the next
// one goes on.
void ConvertInTurn(const std::string& currentDir, PackageWriter& writer,
                   const std::vector<ConvertItem>& items, const ItemConverter& convert, Reporter& reporter,
                   const std::function<void(std::size_t done, std::size_t total)>& progress = {});

// Converts items into folder, the open output folder of currentDir, with
// options.jobs workers. Where no thread can be started, the items are
// converted one after the other on the calling thread instead. An item that
// throws is reported as failed, as in ConvertInTurn.
void ConvertInParallel(const std::string& currentDir, OutputFolderWriter& folder,
                       const std::vector<ConvertItem>& items, const ItemConverter& convert,
                       const ParallelOptions& options, Reporter& reporter);

// The number of processors this process may use (at least 1): those its
// affinity allows, and no more than its control group's CPU quota gives.
unsigned AvailableProcessors();

// The workers a run of items gets when none are asked for: one for each
// processor the run may use (AvailableProcessors), and no more than there
// are items. Fewer are not faster on tiny files, whose workers all wait on
// the one output folder that the kernel locks for every file made, nor on a
// machine that other work keeps busy, where the system gives each thread its
// share: no worker waits for another's item.
unsigned DefaultJobs(const std::vector<ConvertItem>& items, unsigned processors);

}  // namespace panelcast
