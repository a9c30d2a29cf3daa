#pragma once
// The message boxes of the main dialog, one at a time and in order. Reports
// come from the GUI thread and from the playback thread; a modal box opened
// for each would open inside the previous box's event loop, so the newest
// would lie on top and an animation would give one box per frame. Instead
// the lines wait here and a box shows all that gathered since the last one.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace panelcast {

// How many lines a box shows before it sums up the rest.
inline constexpr std::size_t kShownLines = 5;

// The text of one box: the first kShownLines lines, one a line, then
// "and N more" for the rest.
std::string ComposeMessage(const std::vector<std::string>& lines);

// What a line tells, from the lightest to the weightiest; a box takes the
// icon of its weightiest line.
enum class MessageKind { Information, Warning, Error };

struct MessageBoxText {
    std::string text;     // ComposeMessage of its lines
    std::string details;  // every line, when text leaves some out; else empty
    MessageKind kind = MessageKind::Error;
};

class MessageQueue {
public:
    // show opens one modal box and returns when it is closed; schedule runs
    // its work on the GUI thread later (the dialog's CallAfter). Both are
    // called on the GUI thread only, except schedule, which Post may call
    // from any thread.
    using Show = std::function<void(const MessageBoxText& box)>;
    using Schedule = std::function<void(std::function<void()> work)>;
    MessageQueue(Show show, Schedule schedule);

    // Any thread. The line is shown in the next box.
    void Post(std::string line, MessageKind kind = MessageKind::Error);

    // GUI thread. While an action holds the queue, its lines gather and are
    // shown in one box when the last hold ends.
    void Hold();
    void Release();
    class Gathering {
    public:
        explicit Gathering(MessageQueue& queue) : queue(queue) { queue.Hold(); }
        ~Gathering() { queue.Release(); }
        Gathering(const Gathering&) = delete;
        Gathering& operator=(const Gathering&) = delete;

    private:
        MessageQueue& queue;
    };

    // GUI thread: shows what is waiting, a box at a time, until nothing is
    // left. Does nothing while a box is open (its caller shows what came in
    // meanwhile once the box is closed) or while the queue is held.
    void ShowPending();

    // GUI thread: whether a box is open now.
    bool Showing();

private:
    const Show show;
    const Schedule schedule;
    std::mutex lock;  // guards pending, holds, showing and scheduled
    std::vector<std::string> pending;
    MessageKind pendingKind = MessageKind::Information;  // the weightiest of pending
    int holds = 0;
    bool showing = false;    // a box is open
    bool scheduled = false;  // a ShowPending is on its way to the GUI thread
};

}  // namespace panelcast
