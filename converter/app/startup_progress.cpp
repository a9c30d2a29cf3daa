/*
 * Runs a batch of conversions behind a modal dialog, driven by a timer rather than a loop. Run
 * starts the timer and enters ShowModal; each tick then waits, announces the next file, converts
 * it, or ends the batch. Cancel only sets a flag, which the ticks look at before they take another
 * file. StepFrame builds on the text and bar range that Step left, so Step has to come first for
 * each file.
 */
#include "converter/app/startup_progress.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>

#include "converter/app/converter_session.h"
#include "converter/app/file_dialog.h"
#include "converter/output/package.h"

namespace panelcast {

// How long the window shows its full bar.
constexpr int kFullBarShownMs = 300;
// How often the batch looks whether it may go on.
constexpr int kBatchPollMs = 10;

StartUpProgress::StartUpProgress(std::size_t total)
    : wxDialog(nullptr, wxID_ANY, "Converting", wxDefaultPosition, wxDefaultSize, wxCAPTION) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The label keeps its width whatever the text; a name too long for it is shortened in the
    // middle, leaving its start and its extension visible.
    label =
        new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                         ConvertDialogToPixels(wxSize(200, -1)), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    bar = new wxGauge(this, wxID_ANY, static_cast<int>(total), wxDefaultPosition,
                      ConvertDialogToPixels(wxSize(200, 10)));
    cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    const int margin = ConvertDialogToPixels(wxSize(7, 0)).x;
    column->Add(label, 0, wxEXPAND | wxALL, margin);
    column->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    column->Add(cancel, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, margin);
    SetSizerAndFit(column);
    // Cancel, Escape and the close box stop the batch after the file under
    // way; the window ends with the batch, not before.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
    // The event is not skipped, so the default handling does not close the dialog; EndModal in Run
    // does.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Cancel(); });
    Centre();
}

// Blocks until the batch ends. In the result, started counts the files handed to convert and
// converted those that gave a picture or a text; after a cancel, started may be less than the
// number of items.
StartUpBatch StartUpProgress::Run(const std::vector<ConvertItem>& items, const std::function<bool()>& playing,
                                  const std::function<ItemOutcome(const ConvertItem&)>& convert,
                                  const FrameProgress& frames) {
    // The batch goes one step a tick of the window's own event loop, so the
    // window draws, Cancel is heard, and an animation or the pause after a
    // picture never holds it up.
    StartUpBatch batch;
    bool labelShown = false;
    bool pauseAfterPlayback = false;
    bool finished = false;
    auto pauseEnd = std::chrono::steady_clock::now();
    wxTimer ticks;
    ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Comes first, so nothing else moves on while a picture plays, not even a cancel. By now
        // started has been raised, so it is the number, from 1, of the file being played.
        if (playing()) {
            if (frames && batch.started > 0) {
                const auto [done, total] = frames();
                if (total > 0) StepFrame(batch.started, done, total);
            }
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        // The pause is counted from the first tick that finds the playback over, not from the end
        // of the conversion.
        if (pauseAfterPlayback) {
            pauseAfterPlayback = false;
            pauseEnd = now + kBatchPause;
        }
        if (now < pauseEnd) return;
        // Reached only after pauseEnd, so the full bar stays visible for its time before the
        // dialog closes.
        if (finished) {
            ticks.Stop();
            EndModal(wxID_OK);
            return;
        }
        // An empty batch ends here on its first tick. A cancel also counts between a file's label
        // and its conversion, and then the window closes without the wait.
        if (batch.started == items.size() || Cancelled()) {
            Finish();
            finished = true;
            pauseEnd = now + std::chrono::milliseconds(Cancelled() ? 0 : kFullBarShownMs);
            return;
        }
        const std::size_t next = batch.started;
        if (!labelShown) {
            // Drawn before the file converts, which holds the loop a moment.
            Step(next + 1, items.size(),
                 wxString::Format("File %zu of %zu: %s", next + 1, items.size(),
                                  TextOfPath(FileNameOf(items[next].path))));
            labelShown = true;
            return;
        }
        labelShown = false;
        // Counted whatever the outcome, so a file that fails is started but not converted.
        ++batch.started;
        const ItemOutcome outcome = convert(items[next]);
        if (outcome == ItemOutcome::Picture || outcome == ItemOutcome::Text) ++batch.converted;
        if (outcome == ItemOutcome::Picture) pauseAfterPlayback = true;
    });
    // Must come before ShowModal, which returns only when the dialog ends; its event loop delivers
    // the ticks. The handler holds references to the locals above, so the timer may not outlast
    // this call.
    ticks.Start(kBatchPollMs);
    ShowModal();
    ticks.Stop();
    return batch;
}

void StartUpProgress::Step(std::size_t number, std::size_t total, const wxString& text) {
    const int range = static_cast<int>(total) * kStepsPerFile;
    if (range != bar->GetRange()) bar->SetRange(range);
    // The bar shows the files before this one as done: file 3 of 4 starts at two files' worth of
    // steps.
    bar->SetValue(number > 0 ? (static_cast<int>(number) - 1) * kStepsPerFile : 0);
    fileText = text;
    label->SetLabel(cancelled ? text + " (stopping after this file)" : text);
}

// Moves the bar within the current file's share: frame 5 of 10 in file 2 stands at one and a half
// files' steps. A done past the end is cut to frames, and the 64-bit product cannot overflow
// before the division.
void StartUpProgress::StepFrame(std::size_t number, std::uint32_t done, std::uint32_t frames) {
    if (number == 0 || frames == 0) return;
    const std::uint32_t shown = std::min(done, frames);
    bar->SetValue(std::min(bar->GetRange(), (static_cast<int>(number) - 1) * kStepsPerFile +
                                                static_cast<int>(std::uint64_t{shown} * kStepsPerFile / frames)));
    // Built from fileText, not from the label, or the frame counts would pile up in it.
    const wxString text = fileText + wxString::Format(", frame %u of %u", static_cast<unsigned>(shown),
                                                      static_cast<unsigned>(frames));
    label->SetLabel(cancelled ? text + " (stopping after this file)" : text);
}

void StartUpProgress::Finish() { bar->SetValue(bar->GetRange()); }

void StartUpProgress::Cancel() {
    // Escape or the close box can still arrive after the button is disabled; a second pass would
    // add the note twice. Later labels get the note from Step and StepFrame.
    if (cancelled) return;
    cancelled = true;
    cancel->Disable();
    label->SetLabel(label->GetLabel() + " (stopping after this file)");
}

}  // namespace panelcast
