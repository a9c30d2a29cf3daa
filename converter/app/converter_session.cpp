#include "converter/app/converter_session.h"

#include <thread>
#include <utility>

#include "converter/convert/batch.h"
#include "converter/convert/parallel_convert.h"
#include "converter/convert/plan.h"
#include "converter/output/codepage.h"
#include "converter/platform/file.h"
#include "converter/platform/process.h"

namespace panelcast {

std::string SourceFolderOf(const std::vector<std::string>& arguments) {
    return arguments.size() >= 2 ? arguments[1] : std::string();
}

std::string DescribeScriptEnd(const ScriptEnd& end) {
    if (end.Succeeded()) return {};
    std::string text = std::string(kPackagingScriptName) +
                       (end.signal != 0 ? " was ended by signal " + std::to_string(end.signal)
                                        : " ended with exit status " + std::to_string(end.exitStatus));
    if (!end.errorTail.empty()) text += ":\n" + end.errorTail;
    return text;
}

namespace {

// The left-out line of the command-line tool, with the window's way of
// converting those files in place of the tool's.
std::string LeftOutInWindow(std::string line) {
    const std::size_t hint = line.rfind(" (");
    if (hint != std::string::npos && line.back() == ')') line.erase(hint);
    const bool one = line.find(" file that is ") != std::string::npos;
    return line + (one ? " (add it with Add)" : " (add them with Add)");
}

}  // namespace

ScriptStart StartPackagingScript(const std::string& currentDir, std::function<void(const ScriptEnd&)> onEnd) {
    const std::string why = platform::StartShellScript(currentDir, JoinPath(currentDir, kPackagingScriptName),
                                                       std::move(onEnd), kScriptErrorLines);
    if (why.empty()) return {true, {}};
    // "adv.sh: no such file in /work"
    return {false, std::string(kPackagingScriptName) + ": " + why + " in " + currentDir};
}

void ClearingReporter::Report(const Problem& problem) {
    if (count++ == 0) first = problem;
}

void ClearingReporter::PassOn(Reporter& target) const {
    if (count == 0) return;
    if (count == 1) {
        target.Report(first);
        return;
    }
    target.Report({folder, std::to_string(count) + " files could not be deleted and stay; the first, " +
                               DescribeProblem(first)});
}

void PlaybackWaiter::After(std::function<void()> action) {
    actions.push_back(std::move(action));
    RunReady();
}

void PlaybackWaiter::RunReady() {
    if (running) return;
    running = true;
    while (!actions.empty() && !preview.IsPlaying()) {
        std::function<void()> action = std::move(actions.front());
        actions.pop_front();
        action();
    }
    running = false;
}

ConverterSession::ConverterSession(std::string currentDir, Reporter& reporter)
    : reporter(reporter),
      job(std::move(currentDir), reporter),
      preview(job.CurrentDir(), reporter, &job.Folder()),
      pager(job.CurrentDir(), reporter, &job.Folder()),
      waiter(preview) {
    // An animation goes into the package as fast as the command-line tool
    // writes it; the window plays the package afterwards, on its own.
    preview.SetWritesAtOnce(true);
}

// The playback thread writes through the job's folder and reports: it ends
// before either goes.
ConverterSession::~ConverterSession() { preview.Stop(); }

bool ConverterSession::OutputFolderReady(bool create) {
    // The lock stays with the program from the first action to its end.
    return job.OpenOutputFolder(create, WhenBusy::TryLater);
}

void ConverterSession::StartUp(const std::vector<std::string>& arguments, const Progress& progress) {
    const std::vector<panelcast::ConvertItem> items = StartUpItems(arguments);
    // The window runs the same steps from its timer instead.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (progress) progress(i + 1, items.size(), items[i].path);
        if (ConvertBatchItem(items[i]) != ItemOutcome::Picture) continue;
        // An animation converts on the control's thread; the next Load would
        // stop it part-way, so it plays through first.
        preview.WaitForPlayback();
        std::this_thread::sleep_for(kBatchPause);
    }
}

std::vector<panelcast::ConvertItem> ConverterSession::StartUpItems(
    const std::vector<std::string>& arguments) {
    // Said once; every text of the session is then read in the default.
    if (const std::string problem = CodePageVariableProblem(); !problem.empty())
        reporter.Report(
            {"", problem + "; texts without a byte-order mark are read in " + AnsiCharset() + " instead",
             ProblemKind::Warning});
    // An output folder that is a link, no folder, or busy is reported; then
    // nothing of the batch is written (a busy one is tried again later).
    startUpBusy = false;
    if (!PrepareOutputFolder()) {
        startUpBusy = OutputFolderBusy();
        return {};
    }
    // The batch is one run: its items all see the settings file as it is now.
    job.Folder().Settings()->NewRun();
    // Without a source folder there is nothing to convert; an empty path
    // must not turn into the root folder.
    const std::string source = SourceFolderOf(arguments);
    if (source.empty()) return {};
    platform::SystemError error;
    const auto info = platform::InfoOfPath(source, platform::Links::Follow, error);
    if (!info) {
        reporter.Report({source, "no such folder; nothing was converted from it"});
        return {};
    }
    if (info->kind != platform::FileKind::Folder) {
        reporter.Report({source, "is no folder; nothing was converted from it (add a file with Add)"});
        return {};
    }
    if (const std::vector<std::string> leftOut = LeftOutEntries(source); !leftOut.empty())
        reporter.Report({source, LeftOutInWindow(LeftOutMessage(leftOut)), ProblemKind::Warning});
    std::vector<panelcast::ConvertItem> items = PlanFolder(source);
    sourceFolderEmpty = items.empty();
    return items;
}

ItemOutcome ConverterSession::ConvertBatchItem(const panelcast::ConvertItem& item) {
    // A "*.bmp" entry that is no picture is skipped without a word.
    ItemOutcome outcome = ItemOutcome::Refused;
    const std::string stem = StemOf(item);
    ConvertItem(
        item,
        [&] {
            return ConvertPictureElseText(
                item.kind, [&] { return ShowPicture(item.path, stem); },
                [&] { pager.PageTextFile(item.path, nullptr, &stem); });
        },
        outcome);
    return outcome;
}

bool ConverterSession::OutputFolderBusy() const {
    // A handle of its own: the lock belongs to the open folder, so this one
    // meets another run's lock as any run would.
    OutputFolderWriter probe(job.CurrentDir());
    if (!probe.Open(/*create=*/false, nullptr)) return false;
    const bool busy = probe.Lock(/*wait=*/false, nullptr) == OutputFolderWriter::LockResult::Busy;
    probe.Close();
    return busy;
}

bool ConverterSession::PrepareOutputFolder() {
    if (!OutputFolderReady(/*create=*/true)) return false;
    ClearOutputFolder();
    return true;
}

void ConverterSession::ConvertItem(const panelcast::ConvertItem& item,
                                   const std::function<ItemOutcome()>& convert, ItemOutcome& outcome) {
    // A file that needs more memory than there is fails alone; the batch goes on.
    ConvertWholeItem(
        item, job.CurrentDir(), job.Folder(),
        [&](const panelcast::ConvertItem&, const std::string&, PackageWriter&, Reporter&) {
            outcome = convert();
        },
        reporter);
}

PictureOutcome ConverterSession::ShowPicture(const std::string& path, const std::string& stem) {
    if (!preview.Load(path, stem))
        return preview.IsUnreadablePicture() ? PictureOutcome::Refused : PictureOutcome::NotAPicture;
    preview.Draw();
    return PictureOutcome::Converted;
}

bool ConverterSession::RefusedWhileScriptRuns(const std::string& action) {
    if (!IsScriptRunning()) return false;
    reporter.Report({OutputFolder(), std::string(kPackagingScriptName) + " is still packing the folder; " + action +
                                         " once it has ended"});
    return true;
}

std::vector<panelcast::ConvertItem> ConverterSession::DroppedItems(const std::vector<std::string>& paths) {
    std::vector<panelcast::ConvertItem> items;
    for (const std::string& path : paths) {
        platform::SystemError error;
        const auto info = platform::InfoOfPath(path, platform::Links::Follow, error);
        if (!info) {
            reporter.Report({path, "cannot be read; nothing was converted from it"});
            continue;
        }
        if (info->kind != platform::FileKind::Folder) {
            items.push_back({ConvertKind::File, path});
            continue;
        }
        if (const std::vector<std::string> leftOut = LeftOutEntries(path); !leftOut.empty())
            reporter.Report({path, LeftOutInWindow(LeftOutMessage(leftOut)), ProblemKind::Warning});
        for (panelcast::ConvertItem& item : PlanFolder(path)) items.push_back(std::move(item));
    }
    return items;
}

ConverterSession::AddOutcome ConverterSession::AddItem(const panelcast::ConvertItem& item) {
    if (item.kind == ConvertKind::File) return Add(item.path);
    if (RefusedWhileScriptRuns("nothing is added; add it again")) return AddOutcome::Refused;
    preview.WaitForPlayback();
    if (!OutputFolderReady(/*create=*/true)) return AddOutcome::Refused;
    return ConvertBatchItem(item);
}

ConverterSession::AddOutcome ConverterSession::Add(const std::string& path) {
    if (RefusedWhileScriptRuns("nothing is added; add it again")) return AddOutcome::Refused;
    // Loading stops a running animation part-way and loses its later frames
    // and closing index line; so the one before plays to its end first.
    preview.WaitForPlayback();
    if (!OutputFolderReady(/*create=*/true)) return AddOutcome::Refused;
    // Each Add is a run of its own: an edited settings file counts from the
    // next Add on, without a restart.
    job.Folder().Settings()->NewRun();
    // A picture's bytes are no text; one that cannot be read has been
    // reported by the control. What a conversion that threw half-way wrote
    // goes out again, and it counts as a text, as it always did.
    ItemOutcome outcome = ItemOutcome::Text;
    const panelcast::ConvertItem item{ConvertKind::File, path};
    const std::string stem = StemOf(item);
    ConvertItem(
        item,
        [&] {
            return ConvertPictureElseText(
                item.kind, [&] { return ShowPicture(path, stem); },
                [&] { pager.PageTextFile(path, nullptr, &stem); });
        },
        outcome);
    return outcome;
}

void ConverterSession::DeleteAll() {
    if (RefusedWhileScriptRuns("nothing is deleted; use DeleteAll again")) return;
    // A half-written animation would race with the deletion.
    preview.WaitForPlayback();
    // Nothing there, nothing to delete, nothing to say.
    platform::SystemError error;
    if (!platform::InfoOfPath(OutputFolder(), platform::Links::Refuse, error)) return;
    if (OutputFolderReady(/*create=*/false)) ClearOutputFolder();
}

bool ConverterSession::EditShow(const ShowEdit& edit) {
    if (RefusedWhileScriptRuns("nothing is changed; change it again")) return false;
    // The frames of an animation still converting would be written into
    // the index the edit replaces.
    preview.WaitForPlayback();
    if (!OutputFolderReady(/*create=*/false)) return false;
    bool made = false;
    std::string reason = "the output folder is not open";
    job.Folder().EditSettled(
        [&](const platform::Folder& dir) { made = ApplyShowEdit(dir, OutputFolder(), edit, &reason); });
    // An edit made whose files could not all go says which stayed.
    if (!reason.empty()) reporter.Report({OutputFolder(), reason, made ? ProblemKind::Warning : ProblemKind::Failure});
    return made;
}

std::string ConverterSession::StemOf(const panelcast::ConvertItem& item) {
    const bool picture = item.kind == ConvertKind::FolderPicture ||
                         (item.kind == ConvertKind::File && IsPictureFile(item.path));
    std::string stem = outputNames.Take(item, picture, reporter);
    // The pager takes the name as given: its own, when nothing else has it.
    if (stem.empty() && !picture) stem = PageNameOf(item.path);
    return stem;
}

void ConverterSession::ClearOutputFolder() {
    outputNames.Clear();
    ClearingReporter gathered(OutputFolder());
    job.ClearOutputFolder(gathered);
    gathered.PassOn(reporter);
}

ScriptStart ConverterSession::Convert(std::function<void(const ScriptEnd&)> onEnd) {
    // The script must never pack a half-written animation, nor the files
    // kept while an item might still be taken out.
    preview.WaitForPlayback();
    job.Folder().SettleAll();
    if (IsScriptRunning())
        return {false, std::string(kPackagingScriptName) + " is still running in " + job.CurrentDir()};
    *scriptRunning = true;
    // The flag is shared with the script's thread, which may end after the
    // session.
    ScriptStart start = StartPackagingScript(
        job.CurrentDir(), [running = scriptRunning, onEnd = std::move(onEnd)](const ScriptEnd& end) {
            *running = false;
            if (onEnd) onEnd(end);
        });
    if (!start) *scriptRunning = false;
    return start;
}

}  // namespace panelcast
