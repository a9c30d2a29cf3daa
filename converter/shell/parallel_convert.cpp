#include "converter/shell/parallel_convert.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/output/package.h"
#include "converter/shell/batch.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
        return std::move(problems);
    }

private:
    std::mutex lock;  // guards problems
    std::vector<Problem> problems;
};

// The index entries of a scratch package, each with the empty line that
// follows it: "photo.dob,3000\n\n", "a-01.dob,500\n", ...
std::vector<std::string> SplitEntries(std::string_view index) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < index.size()) {
        auto end = index.find('\n', start);
        end = end == std::string_view::npos ? index.size() : end + 1;
        if (end < index.size() && index[end] == '\n') ++end;
        entries.emplace_back(index.substr(start, end - start));
        start = end;
    }
    return entries;
}

// The file an entry names: the text before one of its commas. A name may
// hold commas itself, so the first comma whose name is a file of the
// scratch package wins.
std::optional<std::string> EntryName(std::string_view entry, const std::string& folder) {
    for (auto comma = entry.find(','); comma != std::string_view::npos;
         comma = entry.find(',', comma + 1)) {
        std::string name(entry.substr(0, comma));
        if (!name.empty() && name.find('/') == std::string::npos &&
            IsRegularFile(folder + name))
            return name;
    }
    return std::nullopt;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// Moves a finished file into the package; copies where the two folders are
// on different file systems. On failure says why as the writer would.
bool MoveInto(const std::string& from, const std::string& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) {
        error = std::string("cannot create the file: ") + std::strerror(errno);
        return false;
    }
    std::string bytes;
    if (!ReadAll(from, bytes)) {
        error = std::string("cannot read the converted file back: ") + std::strerror(errno);
        return false;
    }
    if (!WriteWholeFile(to, bytes.data(), bytes.size(), &error)) return false;
    ::unlink(from.c_str());
    return true;
}

struct ItemState {
    bool done = false;
    bool direct = false;  // no scratch package could be made for it
    std::vector<Problem> problems;
};

class ParallelRun {
public:
    ParallelRun(const std::string& currentDir, const std::vector<ConvertItem>& items,
                const ItemConverter& convert, const ParallelOptions& options, Reporter& reporter,
                std::string scratch)
        : currentDir(currentDir),
          outputDir(OutputDirOf(currentDir)),
          settingsPath(SettingsPathOf(currentDir)),
          items(items),
          convert(convert),
          options(options),
          reporter(reporter),
          scratch(std::move(scratch)),
          states(items.size()) {
        lookahead = options.lookahead ? options.lookahead : 4 * std::size_t{options.jobs};
    }

    void Run() {
        const unsigned workers =
            static_cast<unsigned>(std::min<std::size_t>(std::max(options.jobs, 1u), items.size()));
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w) {
            try {
                threads.emplace_back(&ParallelRun::Work, this);
            } catch (const std::system_error&) {
                break;  // fewer workers; the calling thread works too if none started
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (threads.empty()) {
                ConvertOne(i);
            } else {
                std::unique_lock hold(lock);
                changed.wait(hold, [&] { return states[i].done; });
            }
            Commit(i);
            {
                std::lock_guard hold(lock);
                committed = i + 1;
            }
            changed.notify_all();
            if (options.progress) options.progress(i + 1, items.size());
        }
        for (auto& thread : threads) thread.join();
    }

private:
    std::string ItemDir(std::size_t i) const { return scratch + "/" + std::to_string(i); }

    void Work() {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock hold(lock);
                changed.wait(hold, [&] {
                    return nextToStart >= items.size() || nextToStart < committed + lookahead;
                });
                if (nextToStart >= items.size()) return;
                i = nextToStart++;
            }
            ConvertOne(i);
        }
    }

    // Converts item i into its scratch package.
    void ConvertOne(std::size_t i) {
        HeldReporter held;
        const std::string dir = ItemDir(i);
        bool direct = false;
        if (::mkdir(dir.c_str(), 0777) != 0 || ::mkdir(OutputDirOf(dir).c_str(), 0777) != 0) {
            direct = true;  // converted in its turn, straight into the package
        } else {
            // The settings are read at the moment an item's line is written,
            // through a link to the one settings file.
            if (::access(settingsPath.c_str(), F_OK) == 0)
                (void)::symlink(settingsPath.c_str(), SettingsPathOf(dir).c_str());
            try {
                convert(items[i], dir, held);
            } catch (const std::exception& error) {
                held.Report({items[i].path, std::string("conversion failed: ") + error.what()});
            }
        }
        std::lock_guard hold(lock);
        states[i].problems = held.Take();
        states[i].direct = direct;
        states[i].done = true;
        changed.notify_all();
    }

    // Paths in the scratch package read as the paths in the real one.
    std::string ShownPath(const std::string& path, const std::string& dir) const {
        if (path.compare(0, dir.size(), dir) == 0 &&
            (path.size() == dir.size() || path[dir.size()] == '/'))
            return currentDir + path.substr(dir.size());
        return path;
    }

    // Puts item i into the package, on the calling thread, in item order.
    void Commit(std::size_t i) {
        const std::string dir = ItemDir(i);
        std::error_code ec;
        if (states[i].direct) {
            fs::remove_all(dir, ec);
            convert(items[i], currentDir, reporter);
            return;
        }
        const std::string itemOutput = OutputDirOf(dir);
        for (auto& problem : states[i].problems) {
            problem.file = ShownPath(problem.file, dir);
            reporter.Report(problem);
        }
        states[i].problems.clear();

        std::string index;
        const std::string itemIndex = IndexPathOf(itemOutput);
        if (IsRegularFile(itemIndex) && !ReadAll(itemIndex, index))
            reporter.Report({items[i].path, "cannot read the converted index back"});
        ::unlink(itemIndex.c_str());

        const std::string realIndex = IndexPathOf(outputDir);
        std::string error;
        for (const auto& entry : SplitEntries(index)) {
            if (const auto name = EntryName(entry, itemOutput)) {
                if (!MoveInto(itemOutput + *name, outputDir + *name, error)) {
                    // As with a file that cannot be written: no file, no index line.
                    reporter.Report({outputDir + *name, error});
                    ::unlink((itemOutput + *name).c_str());
                    continue;
                }
            }
            if (!AppendIndexEntry(realIndex, entry, &error)) reporter.Report({realIndex, error});
        }
        // Files that got no index line stay in the package, as they would.
        std::vector<std::string> rest;
        for (fs::directory_iterator it(itemOutput, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) rest.push_back(it->path().filename().string());
        std::sort(rest.begin(), rest.end());
        for (const auto& name : rest)
            if (!MoveInto(itemOutput + name, outputDir + name, error))
                reporter.Report({outputDir + name, error});
        fs::remove_all(dir, ec);
    }

    const std::string& currentDir;
    const std::string outputDir;
    const std::string settingsPath;
    const std::vector<ConvertItem>& items;
    const ItemConverter& convert;
    const ParallelOptions& options;
    Reporter& reporter;
    const std::string scratch;
    std::size_t lookahead;

    std::mutex lock;  // guards states, nextToStart and committed
    std::condition_variable changed;
    std::vector<ItemState> states;
    std::size_t nextToStart = 0;
    std::size_t committed = 0;
};

}  // namespace

std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths) {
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
    }
    return items;
}

void ConvertInParallel(const std::string& currentDir, const std::vector<ConvertItem>& items,
                       const ItemConverter& convert, const ParallelOptions& options,
                       Reporter& reporter) {
    if (items.empty()) return;
    std::string scratch = currentDir + "/.panelcast-convert-XXXXXX";
    if (!::mkdtemp(scratch.data())) {
        // Nowhere to work apart: one file after the other, as a serial run.
        for (std::size_t i = 0; i < items.size(); ++i) {
            convert(items[i], currentDir, reporter);
            if (options.progress) options.progress(i + 1, items.size());
        }
        return;
    }
    ParallelRun(currentDir, items, convert, options, reporter, scratch).Run();
    std::error_code ec;
    fs::remove_all(scratch, ec);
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
