#pragma once
// The main dialog's message boxes: what a problem becomes in them, and the
// box itself.
#include <wx/dialog.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <utility>

#include "converter/app/message_queue.h"
#include "converter/output/report.h"

class wxWindow;

namespace panelcast {

// The kind of box a problem asks for.
MessageKind KindOf(ProblemKind kind);

// Messages hold file names, which are bytes: UTF-8 as a rule, but a name
// in another encoding must not blank the whole message.
wxString ToDisplayText(const std::string& bytes);

// A box with OK, captioned with the program's name: an icon for its kind,
// its text wrapped at a readable width that fits the screen, and every line
// under its details, which scroll, when its text leaves some out.
class MessageBoxWindow final : public wxDialog {
public:
    MessageBoxWindow(wxWindow* parent, const MessageBoxText& box);
    const MessageBoxText& Box() const { return box; }
    // The widest a line of the text stands, in pixels.
    int WrapWidth() const { return wrapWidth; }

private:
    MessageBoxText box;
    int wrapWidth = 0;
};

// Shows a MessageBoxWindow modal, over parent.
void ShowMessageBox(wxWindow* parent, const MessageBoxText& box);

// Turns a problem into a line of the message boxes; from any thread.
class MessageBoxReporter final : public Reporter {
public:
    // fitOn tells whether pictures are fitted now; it is asked on the GUI
    // thread, where pictures are refused.
    MessageBoxReporter(MessageQueue& messages, std::function<bool()> fitOn)
        : messages(messages), fitOn(std::move(fitOn)) {}

    void Report(const Problem& problem) override;

private:
    MessageQueue& messages;
    std::function<bool()> fitOn;
};

}  // namespace panelcast
