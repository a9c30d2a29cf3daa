#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "converter/convert/parallel_convert.h"
#include "converter/output/package.h"
#include "converter/output/package_writer.h"
#include "converter/output/settings.h"
#include "converter/output/text_pager.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RecordingReporter;
using testing_support::TempDir;
using testing_support::WriteFile;

// Every file of a folder, at every depth, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).generic_string()] =
            entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
    return files;
}

// A stand-in converter that writes every shape of item the real writers
// do. The path says what to write: "still:NAME", "anim:NAME:FRAMES",
// "text:NAME:PAGES", "fail:NAME", "oom:NAME" (runs out of memory); a "+MS" at the end makes it take MS
// milliseconds longer, so that workers finish items out of order.
void FakeConvert(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                 Reporter& reporter) {
    const std::string outputDir = writer.OutputDir();
    const auto plus = item.path.find('+');
    const std::string recipe = item.path.substr(0, plus);
    const auto first = recipe.find(':'), second = recipe.find(':', first + 1);
    const std::string kind = recipe.substr(0, first);
    const std::string name = recipe.substr(first + 1, second - first - 1);
    const unsigned count = second == std::string::npos ? 1 : std::stoul(recipe.substr(second + 1));
    if (plus != std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(item.path.substr(plus + 1))));

    auto write = [&](const std::string& file, const std::string& line) {
        const std::string bytes = item.path + "/" + file;
        std::string error;
        if (!writer.WriteWholeFile(file, bytes.data(), bytes.size(), &error)) {
            reporter.Report({outputDir + file, error});
            return;
        }
        writer.AppendIndexEntry(line, nullptr);
    };
    if (kind == "oom") throw std::bad_alloc();
    const std::string showTime =
        ReadProfileString(SettingsPathOf(currentDir), kSettingsSection, kStillTimeKey, kStillTimeDefault);
    if (kind == "still") {
        write(name + ".dob", StillIndexLine(name + ".dob", showTime));
    } else if (kind == "anim") {
        for (unsigned i = 0; i < count; ++i) {
            const std::string file = FileNameOf(DobPathOf(FrameCaptureName("", name, i)));
            write(file, i + 1 < count ? FrameIndexLine(file, 100 + i) : LastFrameIndexLine(file, showTime));
        }
    } else if (kind == "text") {
        for (unsigned page = 1; page <= count; ++page)
            write(FileNameOf(TextPagePath("", name, page)), TextPageIndexLine(name, page));
    } else {
        reporter.Report({outputDir + name + ".dob", "cannot be converted"});
    }
}

// The fake's file names: NAME.dob, NAME-NN.dob, NAME-NN.txt. Its own key
// comes twice, as the real keys may; a numbered NAME-NN also meets NAME.
std::vector<std::string> FakeKeys(const ConvertItem& item) {
    const std::string recipe = item.path.substr(0, item.path.find('+'));
    const auto first = recipe.find(':'), second = recipe.find(':', first + 1);
    const std::string name = recipe.substr(first + 1, second - first - 1);
    std::vector<std::string> keys = {name, name};
    const auto dash = name.rfind('-');
    if (dash != std::string::npos && name.find_first_not_of("0123456789", dash + 1) == std::string::npos)
        keys.push_back(kMeetsKey + name.substr(0, dash));
    return keys;
}

struct Outcome {
    std::map<std::string, std::string> files;
    std::vector<std::string> problems;
};

// Converts items in a fresh current directory, serially (jobs 0) or with
// ConvertInParallel, and returns the package and the problems, with the
// folder's own path taken out of them.
Outcome Convert(const std::vector<ConvertItem>& items, unsigned jobs, const std::string& settings,
                std::size_t lookahead = 0) {
    TempDir dir;
    const std::string currentDir = dir.Path().string();
    fs::create_directories(dir / "adv/kept");
    fs::create_directories(dir / "adv/blocked.dob");  // a folder where a picture would go
    if (!settings.empty()) WriteFile(dir / "advTimeSetting.ini", settings);
    RecordingReporter reporter;
    OutputFolderWriter folder(currentDir);
    EXPECT_TRUE(folder.Open(/*create=*/false, nullptr));
    if (jobs == 0) {
        ConvertInTurn(currentDir, folder, items, FakeConvert, reporter);
    } else {
        std::size_t lastDone = 0;
        ParallelOptions options;
        options.jobs = jobs;
        options.lookahead = lookahead;
        options.conflictKeys = FakeKeys;
        options.progress = [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(done, lastDone + 1);
            EXPECT_EQ(total, items.size());
            lastDone = done;
        };
        ConvertInParallel(currentDir, folder, items, FakeConvert, options, reporter);
        EXPECT_EQ(lastDone, items.size());
    }
    Outcome run{Snapshot(dir.Path()), reporter.Lines()};
    for (auto& line : run.problems) {
        const auto at = line.find(currentDir);
        if (at != std::string::npos) line.replace(at, currentDir.size(), "CWD");
    }
    return run;
}

std::vector<ConvertItem> MixedItems() {
    std::vector<ConvertItem> items;
    for (int round = 0; round < 6; ++round) {
        const std::string n = std::to_string(round);
        // The first items that a later one overwrites take longest.
        items.push_back({ConvertKind::File, "still:photo" + n + (round == 0 ? "+40" : "")});
        items.push_back({ConvertKind::FolderPicture,
                         "anim:clip" + n + ":" + std::to_string(3 + 4 * round) + (round <= 2 ? "+30" : "")});
        items.push_back({ConvertKind::FolderText, "text:notes" + n + ":" + std::to_string(1 + round)});
        items.push_back({ConvertKind::File, "fail:broken" + n});
        if (round % 3 == 1) items.push_back({ConvertKind::File, "oom:huge" + n});
    }
    // The same names again overwrite the files and add their lines again;
    // the stills clip2-01 and clip2-02 are frames 1 and 2 of the animation
    // clip2, which must wait for both, the slow one too.
    items.push_back({ConvertKind::File, "anim:clip1:2"});
    items.push_back({ConvertKind::File, "still:photo0"});
    items.push_back({ConvertKind::File, "still:clip2-01+40"});
    items.push_back({ConvertKind::File, "still:clip2-02"});
    items.push_back({ConvertKind::File, "anim:clip2:3"});
    items.push_back({ConvertKind::File, "still:blocked"});
    items.push_back({ConvertKind::File, "text:a,b:2"});
    return items;
}

TEST(ParallelConvertTest, PackageAndProblemsAreThoseOfASerialRun) {
    const auto items = MixedItems();
    for (const char* settings : {"", "[IntervalTime]\nStaticGifPlayTime=4321\n"}) {
        const Outcome serial = Convert(items, 0, settings);
        ASSERT_TRUE(serial.files.count("adv/advertising.index"));
        ASSERT_TRUE(serial.files.count("adv/clip5-23.dob"));
        for (unsigned jobs : {1u, 3u, 8u}) {
            const Outcome parallel = Convert(items, jobs, settings);
            EXPECT_EQ(parallel.files, serial.files) << "jobs " << jobs;
            EXPECT_EQ(parallel.problems, serial.problems) << "jobs " << jobs;
        }
        // A window of one item ahead still gives the same package.
        EXPECT_EQ(Convert(items, 4, settings, 1).files, serial.files);
    }
}

// An item that runs out of memory fails alone, in every mode: the run
// reports it and goes on with the next item.
TEST(ParallelConvertTest, ItemOutOfMemoryFailsAlone) {
    const std::vector<ConvertItem> items = {
        {ConvertKind::File, "still:a"}, {ConvertKind::File, "oom:huge"}, {ConvertKind::File, "still:b"}};
    for (unsigned jobs : {0u, 1u, 3u}) {
        const Outcome run = Convert(items, jobs, "");
        EXPECT_EQ(
            run.problems,
            std::vector<std::string>{"oom:huge: there is not enough memory to convert it; it is skipped"})
            << "jobs " << jobs;
        EXPECT_EQ(run.files.at("adv/advertising.index"), "a.dob,3000\n\nb.dob,3000\n\n") << "jobs " << jobs;
    }
}

TEST(ParallelConvertTest, RealPagerGivesTheSerialPackage) {
    TempDir sources;
    std::vector<ConvertItem> items;
    for (int k = 0; k < 40; ++k) {
        std::string name = "t";  // no "t" + std::string&&: GCC 12 warns falsely (-Wrestrict)
        name += std::to_string(k % 30);
        name += ".txt";
        const std::string path = sources / name;
        WriteFile(path, std::string(static_cast<std::size_t>(k * 37 % 300), 'a' + k % 26) + "\n\t end");
        items.push_back({ConvertKind::FolderText, path});
    }
    items.push_back({ConvertKind::FolderText, sources / "missing.txt"});
    auto page = [](const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                   Reporter& reporter) { TextPager(currentDir, reporter, &writer).PageTextFile(item.path); };
    auto run = [&](unsigned jobs) {
        TempDir dir;
        OutputFolderWriter folder(dir.Path().string());
        EXPECT_TRUE(folder.Open(/*create=*/true, nullptr));
        RecordingReporter reporter;
        if (jobs == 0) {
            for (const auto& item : items) page(item, dir.Path().string(), folder, reporter);
        } else {
            ParallelOptions options;
            options.jobs = jobs;
            ConvertInParallel(dir.Path().string(), folder, items, page, options, reporter);
        }
        folder.Close();  // the run's end
        return std::make_pair(Snapshot(dir.Path()), reporter.Lines());
    };
    const auto serial = run(0);
    EXPECT_EQ(run(8), serial);
    EXPECT_EQ(serial.second.size(), 1u);
}

// A worker that the system puts aside in the middle of an item (here: the
// first item, held until every other one is converted) holds no other
// worker back: they convert all the items after it, far past a few for each
// worker, and the package is still the serial one.
TEST(ParallelConvertTest, AWorkerPutAsideHoldsNoOtherBack) {
    std::vector<ConvertItem> items;
    for (int k = 0; k < 400; ++k) items.push_back({ConvertKind::File, "still:p" + std::to_string(k)});
    std::mutex lock;
    std::condition_variable changed;
    std::size_t converted = 0;  // guarded by lock
    bool heldBack = false;
    auto convert = [&](const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                       Reporter& reporter) {
        if (item.path == items.front().path) {
            std::unique_lock hold(lock);
            // Not for ever: a run that stalls fails the test instead of hanging.
            heldBack = !changed.wait_for(hold, std::chrono::seconds(20),
                                         [&] { return converted == items.size() - 1; });
        }
        FakeConvert(item, currentDir, writer, reporter);
        std::lock_guard hold(lock);
        ++converted;
        changed.notify_all();
    };
    TempDir dir;
    OutputFolderWriter folder(dir.Path().string());
    ASSERT_TRUE(folder.Open(/*create=*/true, nullptr));
    RecordingReporter reporter;
    ParallelOptions options;
    options.jobs = 4;
    options.conflictKeys = FakeKeys;
    ConvertInParallel(dir.Path().string(), folder, items, convert, options, reporter);
    EXPECT_FALSE(heldBack) << "the other workers waited for the first item";
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"),
              Convert(items, 0, "").files.at("adv/advertising.index"));
}

// Workers that decode at once never hold more than the budget together,
// and one decode larger than the whole budget still goes, alone.
TEST(ParallelConvertTest, DecodesShareOneMemoryBudget) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    constexpr std::uint64_t kBudget = 1024 * kMiB;
    MemoryBudget budget(kBudget);
    std::atomic<std::uint64_t> held{0}, most{0};
    std::atomic<bool> aloneAbove{true};
    auto decode = [&](std::uint64_t bytes) {
        DecodeMemoryHold hold(&budget, bytes);
        const std::uint64_t now = held += bytes;
        std::uint64_t seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        if (bytes > kBudget && now != bytes) aloneAbove = false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        held -= bytes;
    };
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            for (unsigned k = 0; k < 40; ++k) decode((w * 37 + k * 101) % 400 * kMiB + 16 * kMiB);
            if (w == 3) decode(kBudget + kMiB);
        });
    for (auto& worker : workers) worker.join();
    EXPECT_LE(most.load(), kBudget + kMiB);
    EXPECT_TRUE(aloneAbove.load());
    // Small decodes are let through whatever is held.
    DecodeMemoryHold big(&budget, kBudget);
    DecodeMemoryHold small(&budget, kMiB);
}

// Without -j a run gets a worker for each processor, whatever the size of
// its inputs, and never more workers than items.
TEST(ParallelConvertTest, DefaultWorkersAreTheProcessorsUpToTheItems) {
    const std::vector<ConvertItem> three(3, ConvertItem{ConvertKind::File, "gone.bmp"});
    const std::vector<ConvertItem> many(300, ConvertItem{ConvertKind::File, "gone.bmp"});
    EXPECT_EQ(DefaultJobs(many, 15), 15u);
    EXPECT_EQ(DefaultJobs(many, 2), 2u);
    EXPECT_EQ(DefaultJobs(three, 15), 3u);
    EXPECT_EQ(DefaultJobs(many, 0), 1u);
    EXPECT_EQ(DefaultJobs({}, 6), 1u);
}

TEST(ParallelConvertTest, ItemsThatMayWriteOneNameShareAKey) {
    // Keys conflict when they are the same or one is the other marked as
    // met only.
    auto shareKey = [](ConvertItem a, ConvertItem b) {
        const auto ka = ConflictKeysOf(a), kb = ConflictKeysOf(b);
        return std::any_of(ka.begin(), ka.end(), [&](const std::string& k) {
            return std::any_of(kb.begin(), kb.end(), [&](const std::string& l) {
                return (k == l && k[0] != kMeetsKey) || kMeetsKey + k == l || k == kMeetsKey + l;
            });
        });
    };
    using K = ConvertKind;
    EXPECT_TRUE(shareKey({K::File, "in/x-05.bmp"}, {K::File, "other/x.gif"}));  // x-05.dob
    EXPECT_TRUE(shareKey({K::File, "in/x.gif"}, {K::File, "other/x-05.bmp"}));
    EXPECT_TRUE(shareKey({K::File, "in/x-05.bmp"}, {K::File, "other/x-05.gif"}));
    // Numbered stills of one stem write files of their own: x-05.dob, x-06.dob.
    EXPECT_FALSE(shareKey({K::File, "in/x-05.bmp"}, {K::File, "in/x-06.bmp"}));
    EXPECT_TRUE(shareKey({K::FolderPicture, "a/p.bmp"}, {K::FolderPicture, "b/p.bmp"}));
    EXPECT_TRUE(shareKey({K::FolderText, "a/n.txt"}, {K::File, "b/n.txt"}));  // n-01.txt
    EXPECT_TRUE(shareKey({K::File, "a/clip.small.gif"}, {K::File, "b/clip.small-01.gif"}));
    EXPECT_FALSE(shareKey({K::FolderPicture, "a/n.bmp"}, {K::FolderText, "a/n.txt"}));
    EXPECT_FALSE(shareKey({K::File, "a/photo.bmp"}, {K::File, "a/photos.bmp"}));
    // Text pages are named without the final extension: README-01.txt.
    EXPECT_TRUE(shareKey({K::File, "a/README"}, {K::FolderText, "b/README.txt"}));
    EXPECT_TRUE(shareKey({K::File, "a/n.text"}, {K::File, "b/n.txt"}));
    EXPECT_FALSE(shareKey({K::File, "a/README"}, {K::File, "b/RE.txt"}));
}

TEST(ParallelConvertTest, PlanFollowsTheSerialOrder) {
    TempDir dir;
    fs::create_directory(dir / "in");
    for (const char* name : {"b.txt", "a.BMP", "c.bmp", "a.txt", "skip.gif"})
        WriteFile(dir / ("in/" + std::string(name)), "x");
    const auto items = PlanConversion({dir / "in/skip.gif", dir / "in", dir / "nothing.txt"});
    std::vector<std::pair<ConvertKind, std::string>> got;
    for (const auto& item : items) got.emplace_back(item.kind, FileNameOf(item.path));
    EXPECT_EQ(got, (std::vector<std::pair<ConvertKind, std::string>>{{ConvertKind::File, "skip.gif"},
                                                                     {ConvertKind::FolderPicture, "a.BMP"},
                                                                     {ConvertKind::FolderPicture, "c.bmp"},
                                                                     {ConvertKind::FolderText, "a.txt"},
                                                                     {ConvertKind::FolderText, "b.txt"},
                                                                     {ConvertKind::File, "nothing.txt"}}));
}

// When an item's entries cannot go into the index (every append fails), its
// files go out again: no file is left that no line names.
TEST(ParallelConvertTest, ItemWhoseEntriesFailLeavesNoFiles) {
    TempDir dir;
    fs::create_directories(dir / "adv/advertising.index");  // no index can be opened
    OutputFolderWriter folder(dir.Path().string());
    ASSERT_TRUE(folder.Open(/*create=*/false, nullptr));
    std::vector<ConvertItem> items;
    for (int k = 0; k < 12; ++k)
        items.push_back({ConvertKind::File, (k % 2 ? "anim:a" : "text:t") + std::to_string(k) + ":3"});
    RecordingReporter reporter;
    ParallelOptions options;
    options.jobs = 4;
    options.conflictKeys = FakeKeys;
    ConvertInParallel(dir.Path().string(), folder, items, FakeConvert, options, reporter);
    EXPECT_EQ(testing_support::FileNames(dir / "adv"), std::vector<std::string>{"advertising.index"});
    ASSERT_EQ(reporter.Count(), items.size());
    EXPECT_NE(reporter.Lines()[0].find("cannot open the index"), std::string::npos) << reporter.Lines()[0];
    EXPECT_NE(reporter.Lines()[0].find("text:t0:3 is left out"), std::string::npos) << reporter.Lines()[0];
}

}  // namespace
}  // namespace panelcast
