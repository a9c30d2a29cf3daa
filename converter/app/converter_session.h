#pragma once
// What the main dialog does, without the dialog: the start-up sequence, Add,
// DeleteAll and Convert. The dialog only asks its user and shows the results,
// so everything here runs (and is tested) without a window.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "converter/convert/convert_item.h"
#include "converter/convert/job.h"
#include "converter/output/package.h"
#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/output/show_edit.h"
#include "converter/output/text_pager.h"
#include "converter/picture/picture_ctrl.h"
#include "converter/platform/process.h"

namespace panelcast {

// The user's packaging script, in the working folder: a batch file for cmd
// on Windows, a shell script elsewhere.
#ifdef _WIN32
inline constexpr const char* kPackagingScriptName = "adv.bat";
#else
inline constexpr const char* kPackagingScriptName = "adv.sh";
#endif
// Shown when the packaging script cannot be started ("starting failed").
inline constexpr const char* kStartFailed = "启动出错!";
// The pause after each picture of the start-up batch.
inline constexpr std::chrono::milliseconds kBatchPause{100};

// The source folder of the start-up batch: the first argument after the
// program; later ones have no effect. Empty when there is none.
std::string SourceFolderOf(const std::vector<std::string>& arguments);

// How a start of the packaging script went: started, or why not, in words
// that name the script and the folder ("adv.sh: no such file in /work").
struct ScriptStart {
    bool started = false;
    std::string reason;
    explicit operator bool() const { return started; }
};

// How the packaging script ended: its exit status, or the signal that ended
// it, and the last lines of what it wrote to its standard error.
using ScriptEnd = platform::ScriptEnd;
// The lines of a failed run's box: "adv.sh ended with exit status 2", then
// the last lines of its standard error. Empty for a run that succeeded.
std::string DescribeScriptEnd(const ScriptEnd& end);
// How many lines of the script's standard error the box keeps.
inline constexpr std::size_t kScriptErrorLines = 5;

// Starts "/bin/sh adv.sh" in currentDir and does not wait for it. Not
// started: no readable regular adv.sh there, or the shell cannot be
// spawned. The script's standard error is read, and once it has ended,
// onEnd (when given) is called with how, on a thread of its own.
ScriptStart StartPackagingScript(const std::string& currentDir,
                                 std::function<void(const ScriptEnd&)> onEnd = {});

// Stands in for the reporter while the output folder is cleared and sums up
// what it was told: a clearing that leaves files behind gives one problem,
// how many stayed and the first of them with its reason, not one per file.
class ClearingReporter final : public Reporter {
public:
    explicit ClearingReporter(std::string folder) : folder(std::move(folder)) {}
    void Report(const Problem& problem) override;
    // Tells target the sum of it; nothing when all went.
    void PassOn(Reporter& target) const;

private:
    std::string folder;
    std::size_t count = 0;
    Problem first;
};

// Actions that must wait until the preview's animation has played to its
// end, kept in order without blocking the thread that asks: the dialog
// runs them from a timer while the animation plays.
class PlaybackWaiter {
public:
    explicit PlaybackWaiter(const PictureCtrl& preview) : preview(preview) {}
    // Runs action now when nothing plays (and nothing waits before it),
    // else keeps it.
    void After(std::function<void()> action);
    // Runs the kept actions, in order, for as long as no animation plays (an
    // action may start one). Does nothing when called from inside one of them.
    void RunReady();
    bool Waiting() const { return !actions.empty(); }

private:
    const PictureCtrl& preview;
    std::deque<std::function<void()>> actions;
    bool running = false;
};

// The engine behind the window: the conversion job (the output folder, its
// lock and the one "picture, else text" rule), the preview control that
// converts and plays pictures, the pager and what waits for an animation.
// The dialog only talks to it.
class ConverterSession {
public:
    using Progress = std::function<void(std::size_t number, std::size_t total, const std::string& path)>;
    using AddOutcome = ItemOutcome;

    // Converts into currentDir/adv; problems go to reporter, which must
    // outlive the session. The session opens the folder and takes its lock
    // at the first action and keeps it to the end.
    ConverterSession(std::string currentDir, Reporter& reporter);
    ~ConverterSession();

    // Empties the output folder (or creates it), then converts the source
    // folder named by arguments (see SourceFolderOf). Every animation of the
    // batch plays to its end before the next file loads.
    void StartUp(const std::vector<std::string>& arguments, const Progress& progress = {});

    // The start-up sequence in steps, for a caller that keeps its window
    // answering between them: StartUpItems empties (or creates) the output
    // folder and gives the source folder's items. A source that does not
    // exist or is no folder is reported, and so are the files the batch
    // leaves out. ConvertBatchItem converts one item; an animation goes on
    // playing when it returns and must end before the next item.
    std::vector<panelcast::ConvertItem> StartUpItems(const std::vector<std::string>& arguments);
    ItemOutcome ConvertBatchItem(const panelcast::ConvertItem& item);
    // After StartUpItems gave nothing: another run held the output folder's
    // lock (reported), so the batch waits for it.
    bool StartUpFoundTheFolderBusy() const { return startUpBusy; }
    // Whether another run holds the output folder's lock now; asks quietly.
    bool OutputFolderBusy() const;
    // After StartUpItems: the source folder was there but held nothing the
    // batch converts.
    bool SourceFolderWasEmpty() const { return sourceFolderEmpty; }

    // Empties the output folder, or creates it when it is missing. False,
    // reported, when it is a link, no folder, or another run writes there.
    bool PrepareOutputFolder();

    // Waits for a running animation, then loads and draws path; a file that
    // is no picture is paged as text. An animation is still playing when
    // this returns. Refused: a picture that cannot be read, or an output
    // folder that is not usable (a link, no folder, busy); reported,
    // nothing written.
    AddOutcome Add(const std::string& path);

    // What a drop of paths onto the window converts, in order: a file as
    // Add takes it, a folder as the start-up batch takes one (its pictures,
    // then its texts; what it leaves out is reported). A path that is
    // neither is reported.
    std::vector<panelcast::ConvertItem> DroppedItems(const std::vector<std::string>& paths);
    // Converts one of them as Add does (a folder's text entry is paged,
    // a "*.bmp" that is no picture skipped).
    AddOutcome AddItem(const panelcast::ConvertItem& item);

    // Waits for a running animation, then empties the output folder.
    void DeleteAll();
    // Waits for a running animation, then starts the packaging script (see
    // StartPackagingScript).
    ScriptStart Convert(std::function<void(const ScriptEnd&)> onEnd = {});
    // From a Convert that started the script until the script has ended
    // (just before onEnd is called). Meanwhile the script packs the output
    // folder: Add and DeleteAll refuse, with a word, and Convert starts no
    // second one.
    bool IsScriptRunning() const { return *scriptRunning; }
    // Refuses an action that would write into the output folder while the
    // script packs it: reported, true.
    bool RefusedWhileScriptRuns(const std::string& action);

    // Makes edit to the package (an item removed, moved, or given another
    // display time; see ApplyShowEdit) under the folder's lock, once a
    // running animation is in. Refused, reported, while the script packs
    // the folder, when another run holds it, or when the package has
    // changed or has errors; nothing is changed then.
    bool EditShow(const ShowEdit& edit);

    // What every picture converted from now on is converted with (an
    // animation still playing finishes with the options it began with).
    // While gray is the plain mean, pictures whose colours it merges are
    // pointed out.
    void SetPictureOptions(PictureOptions options) {
        options.hintMergedColors = options.tone.gray == GrayMode::Mean;
        preview.SetOptions(options);
    }
    const PictureOptions& PictureOptionsInUse() const { return preview.Options(); }
    // What every text paged from now on is paged with.
    void SetTextOptions(const TextOptions& options) { pager.SetOptions(options); }
    const TextOptions& TextOptionsInUse() const { return pager.Options(); }

    // The preview, for the window that shows it and is told of its frames.
    PictureCtrl& Preview() { return preview; }
    // Actions that wait for the preview's animation to end.
    PlaybackWaiter& Waiter() { return waiter; }

    const std::string& CurrentDir() const { return job.CurrentDir(); }
    std::string OutputFolder() const { return OutputFolderOf(job.CurrentDir()); }

private:
    // Loads and draws path in the preview; an animation goes on playing.
    PictureOutcome ShowPicture(const std::string& path, const std::string& stem);
    // The name the outputs of item take this session (OutputNames): another
    // source's name gives it the next free NAME~N.
    std::string StemOf(const panelcast::ConvertItem& item);
    // Opens (and locks) the output folder unless the one held is still it.
    bool OutputFolderReady(bool create);
    // Empties the open output folder; what stays is summed up in one report.
    void ClearOutputFolder();
    // Converts item as one whole through convert (see ConvertWholeItem).
    void ConvertItem(const ConvertItem& item, const std::function<ItemOutcome()>& convert,
                     ItemOutcome& outcome);

    Reporter& reporter;
    ConvertJob job;  // before preview and pager, which write through its folder
    PictureCtrl preview;
    TextPager pager;
    panelcast::OutputNames outputNames;  // which source has which name this session
    PlaybackWaiter waiter;
    bool sourceFolderEmpty = false;  // see SourceFolderWasEmpty
    bool startUpBusy = false;        // see StartUpFoundTheFolderBusy
    // Set by Convert, cleared on the script's own thread when it has ended.
    std::shared_ptr<std::atomic<bool>> scriptRunning = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace panelcast
