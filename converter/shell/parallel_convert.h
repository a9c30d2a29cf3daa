#pragma once
// Converting many files at once while the package comes out byte for byte as
// one file after the other gives it.
//
// Every item is converted by a worker into a scratch package of its own (a
// folder with its own "adv" below a hidden scratch folder of the current
// directory, with the settings file linked in). The calling thread then
// takes the items in their serial order: it moves each item's files into
// the real output folder and appends its index entries, each entry after
// its file, and passes on the item's problems. Workers never touch the real
// package, so its files, index and problem lines come in the serial order
// whatever order the workers finish in.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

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

// Converts one item into the package below currentDir ("currentDir/adv/"),
// reporting to reporter. Called on worker threads, one item per call, so it
// must keep no state across calls that other threads share.
using ItemConverter =
    std::function<void(const ConvertItem& item, const std::string& currentDir, Reporter& reporter)>;

struct ParallelOptions {
    unsigned jobs = 1;
    // How many items may be converted ahead of the one next in line; 0 for
    // 4 x jobs. Bounds the scratch space the waiting items take.
    std::size_t lookahead = 0;
    // Told on the calling thread after each item is in the package.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Converts items into currentDir/adv (which must exist) with options.jobs
// workers. When no scratch folder can be made, says so and converts the
// items one after the other on the calling thread instead.
void ConvertInParallel(const std::string& currentDir, const std::vector<ConvertItem>& items,
                       const ItemConverter& convert, const ParallelOptions& options,
                       Reporter& reporter);

// The number of processors this process may run on (at least 1).
unsigned AvailableProcessors();

}  // namespace panelcast
