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
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "converter/output/package_writer.h"
#include "converter/output/report.h"

namespace panelcast {

enum class ConvertKind {
    File,           // a file named on the command line: a picture, else a text
    FolderPicture,  // a "*.bmp" entry of a folder
    FolderText,     // a "*.txt" entry of a folder
};

struct ConvertItem {
    ConvertKind kind;
    std::string path;
};

// The items of "convert PATH..." in the order a serial run converts them: a
// folder gives its "*.bmp" entries, then its "*.txt" entries, in name order.
std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths);
// The same, and for each folder that holds other files, a warning naming
// them (LeftOutMessage), in the order of the folders; a file that paths
// also names by itself is not left out.
std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths, Reporter& reporter);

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
    // 4 x jobs. Bounds what finished items hold while they wait their turn.
    std::size_t lookahead = 0;
    // Told after each item is in the package, in item order, by one thread
    // at a time (not always the same one).
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Names for the files an item may write: two items that could write the
    // same file must share one. Empty: ConflictKeysOf.
    std::function<std::vector<std::string>(const ConvertItem&)> conflictKeys;
};

// The keys of the files the converter may write for item: "dob:" and the
// base name of its DOB images, "txt:" and the name of its text pages. A
// still picture B.dob and frame NN of an animation A, A-NN.dob, share the
// key when B is A-NN: a trailing "-digits" is not part of a key.
std::vector<std::string> ConflictKeysOf(const ConvertItem& item);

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

// The number of processors this process may run on (at least 1).
unsigned AvailableProcessors();

}  // namespace panelcast
