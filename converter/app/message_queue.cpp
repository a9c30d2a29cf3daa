/*
 * Gathers message lines from several threads and shows them in modal boxes, one box at a time.
 * Post appends a line and, unless a box, a hold or an earlier request will pick it up, schedules
 * ShowPending. ShowPending drains the list in a loop, one box a round, and Release calls it when
 * the last hold ends. One mutex guards this shared state, and it is let go before either callback
 * runs.
 */
#include "converter/app/message_queue.h"

#include <utility>

namespace panelcast {

std::string ComposeMessage(const std::vector<std::string>& lines) {
    std::string text;
    const std::size_t shown = lines.size() > kShownLines ? kShownLines : lines.size();
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    // Seven lines give the first five, then "and 2 more".
    if (lines.size() > shown) text += "\nand " + std::to_string(lines.size() - shown) + " more";
    return text;
}

MessageQueue::MessageQueue(Show show, Schedule schedule)
    : show(std::move(show)), schedule(std::move(schedule)) {}

void MessageQueue::Post(std::string line, MessageKind kind) {
    {
        std::lock_guard<std::mutex> guard(lock);
        pending.push_back(std::move(line));
        if (kind > pendingKind) pendingKind = kind;
        // One request on its way is enough: it takes everything that
        // gathered by the time it runs. An open box or a hold shows the
        // line later by itself.
        if (scheduled || showing || holds > 0) return;
        scheduled = true;
    }
    schedule([this] { ShowPending(); });
}

void MessageQueue::Hold() {
    std::lock_guard<std::mutex> guard(lock);
    ++holds;
}

void MessageQueue::Release() {
    {
        std::lock_guard<std::mutex> guard(lock);
        // ShowPending takes this mutex itself, so the guard's block ends before the call.
        if (--holds > 0) return;
    }
    ShowPending();
}

void MessageQueue::ShowPending() {
    std::unique_lock<std::mutex> guard(lock);
    scheduled = false;
    while (!showing && holds == 0 && !pending.empty()) {
        std::vector<std::string> lines;
        lines.swap(pending);
        MessageBoxText box{ComposeMessage(lines), {}, pendingKind};
        pendingKind = MessageKind::Information;
        if (lines.size() > kShownLines)
            for (const std::string& line : lines) box.details += (box.details.empty() ? "" : "\n") + line;
        showing = true;
        // Unlocked while the box is open: Post must not block until it closes, and the box's event
        // loop may call Showing on this thread.
        guard.unlock();
        show(box);
        guard.lock();
        showing = false;
    }
}

bool MessageQueue::Showing() {
    std::lock_guard<std::mutex> guard(lock);
    return showing;
}

}  // namespace panelcast
