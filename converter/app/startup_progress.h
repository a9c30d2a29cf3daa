#pragma once
// The window of the start-up batch, which runs before the main dialog is
// first shown: the name of the file being converted, a bar, and Cancel,
// which stops the batch after the file under way. The batch runs inside the
// window's own event loop, so the window keeps answering.
#include <wx/dialog.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <functional>
#include <vector>

#include "converter/convert/convert_item.h"

class wxButton;
class wxGauge;
class wxStaticText;

namespace panelcast {

// How a start-up batch went.
struct StartUpBatch {
    std::size_t started = 0;    // files whose conversion began (all but those cancelled)
    std::size_t converted = 0;  // of those, the pictures and texts that went in
};

class StartUpProgress final : public wxDialog {
public:
    explicit StartUpProgress(std::size_t total);

    // Shows the window modal and converts items one by one with convert,
    // waiting while playing says an animation still converts and pausing
    // after each picture; returns once the batch is done or cancelled.
    // While an animation converts, frames (when given) says how far it is:
    // the frames written and the frames it has; the label and the bar follow.
    using FrameProgress = std::function<std::pair<std::uint32_t, std::uint32_t>()>;
    StartUpBatch Run(const std::vector<ConvertItem>& items, const std::function<bool()>& playing,
                     const std::function<ItemOutcome(const ConvertItem&)>& convert,
                     const FrameProgress& frames = {});

    // Before file number (counted from 1) of total.
    void Step(std::size_t number, std::size_t total, const wxString& text);
    // While file number converts: frame done of frames ("File 2 of 4:
    // b.gif, frame 120 of 500"), the bar that far into the file.
    void StepFrame(std::size_t number, std::uint32_t done, std::uint32_t frames);
    // How many steps of the bar one file takes.
    static constexpr int kStepsPerFile = 100;
    // After the last file: the bar full.
    void Finish();
    const wxGauge& Bar() const { return *bar; }
    const wxStaticText& Label() const { return *label; }
    // Cancel was pressed (or the window closed): no further file starts.
    bool Cancelled() const { return cancelled; }
    void Cancel();

private:
    wxStaticText* label = nullptr;
    wxGauge* bar = nullptr;
    wxButton* cancel = nullptr;
    bool cancelled = false;
    wxString fileText;  // the label of the file under way, without its frame
};

}  // namespace panelcast
