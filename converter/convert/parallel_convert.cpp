#include "converter/convert/parallel_convert.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/output/package.h"
#include "converter/output/text_pager.h"
#include "converter/picture/picture_ctrl.h"
#include "converter/convert/batch.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Keeps an item's problems until the item's turn comes. The playback thread
// of a picture reports too, so this is locked.
class HeldReporter final : public Reporter {
public:
    void Report(const Problem& problem) override {
        std::lock_guard hold(lock);
        problems.push_back(problem);
    }
    std::vector<Problem> Take() {
        std::lock_guard hold(lock);
        std::vector<Problem> taken;
        taken.swap(problems);
        return taken;
    }

private:
    std::mutex lock;  // guards problems
    std::vector<Problem> problems;
};

// Keeps a worker's index entries for the item it converts.
class HeldIndex final : public IndexSink {
public:
    void Append(std::string_view entry) override {
        std::lock_guard hold(lock);
        entries.append(entry);
    }
    std::string Take() {
        std::lock_guard hold(lock);
        std::string taken;
        taken.swap(entries);
        return taken;
    }

private:
    std::mutex lock;  // guards entries
    std::string entries;
};

struct ItemState {
    bool done = false;
    bool direct = false;            // no workers: converted in its turn, straight into the package
    std::vector<Problem> problems;  // in the order the item reported them
    std::string entries;            // its index entries, each after its file is written
};

class ParallelRun {
public:
    ParallelRun(const std::string& currentDir, const std::vector<ConvertItem>& items,
                const ItemConverter& convert, const ParallelOptions& options, Reporter& reporter,
                std::string scratch)
        : currentDir(currentDir),
          items(items),
          convert(convert),
          options(options),
          reporter(reporter),
          scratch(std::move(scratch)),
          states(items.size()),
          after(items.size()) {
        lookahead = options.lookahead ? options.lookahead : 4 * std::size_t{options.jobs};
        // Items that may write a file of the same name go one after the
        // other, so the last one's file stays, as in a serial run.
        std::map<std::string, std::size_t> lastWith;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto keys = options.conflictKeys ? options.conflictKeys(items[i])
                                                   : ConflictKeysOf(items[i]);
            for (const auto& key : keys) {
                const auto last = lastWith.find(key);
                // An item may give one key twice; it never waits for itself.
                if (last != lastWith.end() && last->second != i) after[i].push_back(last->second);
                lastWith[key] = i;
            }
        }
    }

    void Run() {
        const unsigned workers =
            static_cast<unsigned>(std::min<std::size_t>(std::max(options.jobs, 1u), items.size()));
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w) {
            // A worker works through a current directory of its own: a link
            // to the real one. Where no link can be made, nobody works apart.
            const std::string dir = scratch + "/" + std::to_string(w);
            if (::symlink(currentDir.c_str(), dir.c_str()) != 0) break;
            try {
                threads.emplace_back(&ParallelRun::Work, this, dir);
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
    // A worker converts its items, one after the other, into the package
    // itself, through its link dir. Only its index is routed away, to be
    // appended in item order.
    void Work(const std::string& dir) {
        const std::string index = IndexPathOf(OutputDirOf(dir));
        HeldIndex held;
        RouteIndexEntries(index, &held);
        for (;;) {
            std::size_t i;
            {
                std::unique_lock hold(lock);
                changed.wait(hold, [&] {
                    return nextToStart >= items.size() || nextToStart < committed + lookahead;
                });
                if (nextToStart >= items.size()) break;
                i = nextToStart++;
                changed.wait(hold, [&] {
                    return std::all_of(after[i].begin(), after[i].end(),
                                       [&](std::size_t j) { return states[j].done; });
                });
            }
            ItemState state;
            ConvertOne(i, dir, held, state);
            std::unique_lock hold(lock);
            states[i] = std::move(state);
            states[i].done = true;
            changed.notify_all();
            CommitWhatIsDone(hold);
        }
        RouteIndexEntries(index, nullptr);
    }

    // Whichever worker finds the next item in line done puts it into the
    // package, and the done ones after it: one at a time, in item order,
    // without waking a thread of its own for every item.
    void CommitWhatIsDone(std::unique_lock<std::mutex>& hold) {
        if (committing) return;
        committing = true;
        while (committed < items.size() && states[committed].done) {
            const std::size_t i = committed;
            hold.unlock();
            Commit(i);
            if (options.progress) options.progress(i + 1, items.size());
            hold.lock();
            committed = i + 1;
            changed.notify_all();
        }
        committing = false;
    }

    // Paths through the worker's link read as the paths in the real package.
    std::string ShownPath(const std::string& path, const std::string& dir) const {
        if (path.compare(0, dir.size(), dir) == 0 &&
            (path.size() == dir.size() || path[dir.size()] == '/'))
            return currentDir + path.substr(dir.size());
        return path;
    }

    void ConvertOne(std::size_t i, const std::string& dir, HeldIndex& index, ItemState& state) {
        HeldReporter held;
        ConvertReportingFailure(items[i].path, held, [&] { convert(items[i], dir, held); });
        state.problems = held.Take();
        for (auto& problem : state.problems) problem.file = ShownPath(problem.file, dir);
        state.entries = index.Take();
    }

    // Puts item i into the package: its problems, then its index entries.
    void Commit(std::size_t i) {
        ItemState& state = states[i];
        if (state.direct) {
            ConvertReportingFailure(items[i].path, reporter,
                                    [&] { convert(items[i], currentDir, reporter); });
            return;
        }
        for (const auto& problem : state.problems) reporter.Report(problem);
        // All of an item's entries in one append: the same bytes as one a line.
        const std::string realIndex = IndexPathOf(OutputDirOf(currentDir));
        std::string error;
        if (!state.entries.empty() && !AppendIndexEntry(realIndex, state.entries, &error))
            reporter.Report({realIndex, error});
        state.problems.clear();
        state.entries.clear();
    }

    const std::string& currentDir;
    const std::vector<ConvertItem>& items;
    const ItemConverter& convert;
    const ParallelOptions& options;
    Reporter& reporter;
    const std::string scratch;
    std::size_t lookahead;

    std::mutex lock;  // guards states, nextToStart, committed and committing
    std::condition_variable changed;
    std::vector<ItemState> states;
    std::vector<std::vector<std::size_t>> after;  // the earlier items each item waits for
    std::size_t nextToStart = 0;
    std::size_t committed = 0;
    bool committing = false;  // a worker is putting items into the package
};

// Removes the scratch folder of links at the end, and also when the run is
// interrupted (Ctrl+C, a hang-up, kill): a folder of links back to the
// current directory should not stay behind. The handler only unlinks the
// paths made ready beforehand, which is safe in a signal handler.
std::vector<std::string> scratchPaths;  // the links, then the folder; set while a run lasts
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveScratchAndRaise(int signal) {
    for (std::size_t k = 0; k + 1 < scratchPaths.size(); ++k) ::unlink(scratchPaths[k].c_str());
    if (!scratchPaths.empty()) ::rmdir(scratchPaths.back().c_str());
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

class ScratchGuard {
public:
    ScratchGuard(const std::string& scratch, std::size_t workers) {
        for (std::size_t w = 0; w < workers; ++w) scratchPaths.push_back(scratch + "/" + std::to_string(w));
        scratchPaths.push_back(scratch);
        struct sigaction action {};
        action.sa_handler = RemoveScratchAndRaise;
        sigemptyset(&action.sa_mask);
        for (std::size_t k = 0; k < std::size(kCleanedSignals); ++k) {
            // A signal the caller ignores stays ignored.
            struct sigaction old {};
            ::sigaction(kCleanedSignals[k], nullptr, &old);
            previous[k] = old;
            if (old.sa_handler != SIG_IGN) ::sigaction(kCleanedSignals[k], &action, nullptr);
        }
    }
    ~ScratchGuard() {
        for (std::size_t k = 0; k < std::size(kCleanedSignals); ++k)
            ::sigaction(kCleanedSignals[k], &previous[k], nullptr);
        std::error_code ec;
        fs::remove_all(scratchPaths.back(), ec);
        scratchPaths.clear();
    }
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;

private:
    struct sigaction previous[std::size(kCleanedSignals)] {};
};

}  // namespace

std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths) {
    SilentReporter silent;
    return PlanConversion(paths, silent);
}

std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths, Reporter& reporter) {
    // A file left out of its folder but named on its own is converted: the
    // warning does not name it.
    std::set<std::pair<dev_t, ino_t>> named;
    for (const auto& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) named.emplace(info.st_dev, info.st_ino);
    }
    auto isNamed = [&](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && named.count({info.st_dev, info.st_ino}) > 0;
    };
    std::vector<ConvertItem> items;
    for (const auto& path : paths) {
        if (!IsFolder(path)) {
            items.push_back({ConvertKind::File, path});
            continue;
        }
        BatchSteps steps;
        steps.convertPicture = [&](const std::string& picture) {
            items.push_back({ConvertKind::FolderPicture, picture});
            return true;
        };
        steps.convertText = [&](const std::string& text) {
            items.push_back({ConvertKind::FolderText, text});
        };
        ConvertFolder(path, steps);
        auto leftOut = LeftOutEntries(path);
        std::erase_if(leftOut, [&](const std::string& name) { return isNamed(JoinPath(path, name)); });
        if (!leftOut.empty()) reporter.Report({path, LeftOutMessage(leftOut), ProblemKind::Warning});
    }
    return items;
}

void ConvertInTurn(const std::string& currentDir, const std::vector<ConvertItem>& items,
                   const ItemConverter& convert, Reporter& reporter,
                   const std::function<void(std::size_t done, std::size_t total)>& progress) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        ConvertReportingFailure(items[i].path, reporter,
                                [&] { convert(items[i], currentDir, reporter); });
        if (progress) progress(i + 1, items.size());
    }
}

void ConvertInParallel(const std::string& currentDir, const std::vector<ConvertItem>& items,
                       const ItemConverter& convert, const ParallelOptions& options,
                       Reporter& reporter) {
    if (items.empty()) return;
    std::string scratch = currentDir + "/.panelcast-convert-XXXXXX";
    if (!::mkdtemp(scratch.data())) {
        // Nowhere to work apart: one file after the other, as a serial run.
        ConvertInTurn(currentDir, items, convert, reporter, options.progress);
        return;
    }
    ScratchGuard guard(scratch, std::min<std::size_t>(std::max(options.jobs, 1u), items.size()));
    ParallelRun(currentDir, items, convert, options, reporter, scratch).Run();
}

std::vector<std::string> ConflictKeysOf(const ConvertItem& item) {
    // "x-05" and "x" meet on "x": frame 5 of animation x is the still x-05.
    auto stripNumber = [](std::string name) {
        const auto dash = name.rfind('-');
        if (dash != std::string::npos && dash + 1 < name.size() &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dash) + 1, name.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            name.resize(dash);
        return name;
    };
    std::vector<std::string> keys;
    if (item.kind != ConvertKind::FolderText) {
        SilentReporter silent;
        PictureCtrl namer("", silent);
        namer.ExtractBaseName(item.path);
        keys.push_back("dob:" + namer.baseName);                // frames name-NN.dob
        keys.push_back("dob:" + stripNumber(namer.baseName));   // the still name.dob
    }
    if (item.kind != ConvertKind::FolderPicture)
        keys.push_back("txt:" + TextPager::PageNameOf(item.path));  // pages name-NN.txt
    return keys;
}

unsigned AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware ? hardware : 1;
}

}  // namespace panelcast
