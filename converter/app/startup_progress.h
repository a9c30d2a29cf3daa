#pragma once
// The window of the start-up batch, which runs before the main dialog is
// first shown: the name of the file being converted, a bar, and Cancel,
// which stops the batch after the file under way. The batch runs inside the
// window's own event loop, so the window keeps answering.
#include <wx/dialog.h>

#include <cstddef>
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
    StartUpBatch Run(const std::vector<ConvertItem>& items, const std::function<bool()>& playing,
                     const std::function<ItemOutcome(const ConvertItem&)>& convert);

    // Before file number (counted from 1) of total.
    void Step(std::size_t number, std::size_t total, const wxString& text);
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
};

}  // namespace panelcast
