// The dialog's message boxes without the dialog: a GUI thread of the test's
// own runs what is scheduled, and a box is a line in a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "converter/app/message_queue.h"

namespace panelcast {
namespace {

// The name becomes the last part of the test's name, so it must be unique in the list below and
// made of letters, digits or underscores.
struct Composed {
    const char* name;
    std::vector<std::string> lines;
    std::string text;
};

class ComposeMessageTest : public ::testing::TestWithParam<Composed> {};

TEST_P(ComposeMessageTest, ShowsTheFirstLinesAndCountsTheRest) {
    EXPECT_EQ(ComposeMessage(GetParam().lines), GetParam().text);
}

// The cases sit around the limit of five lines: five are shown whole, six become five and "and 1
// more", and twenty leave 20 - 5 = 15 to be counted.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ComposeMessageTest,
    ::testing::Values(Composed{"One", {"a"}, "a"},
                      Composed{"Five", {"1", "2", "3", "4", "5"}, "1\n2\n3\n4\n5"},
                      Composed{"Six", {"1", "2", "3", "4", "5", "6"}, "1\n2\n3\n4\n5\nand 1 more"},
                      Composed{"Twenty", std::vector<std::string>(20, "x"), "x\nx\nx\nx\nx\nand 15 more"}),
    [](const ::testing::TestParamInfo<Composed>& info) { return std::string(info.param.name); });

// A GUI thread of our own: work scheduled for it waits in a list, and a
// box stays open for as long as whileOpen runs.
class MessageQueueTest : public ::testing::Test {
protected:
    // Takes the list under the lock but runs it after letting go. A work item can post again, and
    // the scheduling callback locks the same mutex, which is not recursive. Work scheduled
    // meanwhile waits for the next call.
    void RunScheduled() {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> guard(lock);
            work.swap(scheduled);
        }
        for (auto& item : work) item();
    }
    std::size_t ScheduledCount() {
        std::lock_guard<std::mutex> guard(lock);
        return scheduled.size();
    }

    std::mutex lock;  // guards scheduled
    std::vector<std::function<void()>> scheduled;
    std::vector<std::string> boxes;
    std::vector<MessageBoxText> shown;
    int open = 0;
    int mostOpen = 0;
    std::function<void()> whileOpen;
    // The queue is declared last because its callbacks use the members above, which must exist
    // before it and outlive it. The first callback stands for the box: whileOpen is emptied before
    // it runs, so a following box does not run it again, and it runs between ++open and --open, so
    // a nested box would raise mostOpen to 2.
    MessageQueue queue{[this](const MessageBoxText& box) {
                           boxes.push_back(box.text);
                           shown.push_back(box);
                           mostOpen = std::max(mostOpen, ++open);
                           if (auto during = std::exchange(whileOpen, nullptr)) during();
                           --open;
                       },
                       [this](std::function<void()> work) {
                           std::lock_guard<std::mutex> guard(lock);
                           scheduled.push_back(std::move(work));
                       }};
};

TEST_F(MessageQueueTest, ABurstFromAnotherThreadIsOneBoxInItsOrder) {
    std::thread playback([this] {
        for (int frame = 1; frame <= 7; ++frame) queue.Post("frame " + std::to_string(frame));
    });
    // Nothing is shown until RunScheduled, so after the join all seven lines are waiting: five in
    // the box, 7 - 5 = 2 counted.
    playback.join();
    EXPECT_EQ(ScheduledCount(), 1u) << "one request for the GUI thread, not one per line";
    RunScheduled();
    EXPECT_EQ(boxes, std::vector<std::string>{"frame 1\nframe 2\nframe 3\nframe 4\nframe 5\nand 2 more"});
    EXPECT_EQ(shown[0].details, "frame 1\nframe 2\nframe 3\nframe 4\nframe 5\nframe 6\nframe 7")
        << "all of them one click away";
}

TEST_F(MessageQueueTest, ABoxTakesTheKindOfItsWeightiestLine) {
    struct Case {
        std::vector<MessageKind> lines;
        MessageKind box;
    };
    const Case cases[] = {
        {{MessageKind::Information}, MessageKind::Information},
        {{MessageKind::Information, MessageKind::Warning}, MessageKind::Warning},
        {{MessageKind::Error, MessageKind::Information, MessageKind::Warning}, MessageKind::Error},
    };
    // One queue serves all cases, so each must leave it empty for the next. The last case puts the
    // error first, which a rule of "the latest line decides" would fail.
    for (const Case& c : cases) {
        shown.clear();
        for (MessageKind kind : c.lines) queue.Post("line", kind);
        RunScheduled();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, c.box);
        EXPECT_EQ(shown[0].details, "") << "nothing left out, no details";
    }
}

TEST_F(MessageQueueTest, LinesArrivingWhileABoxIsOpenComeNextInOneBox) {
    whileOpen = [this] {
        queue.Post("second");
        queue.Post("third");
        // This call is nested in the outer RunScheduled, while "first" is still open; it must
        // return without showing anything.
        RunScheduled();  // the open box's event loop runs what was posted
    };
    queue.Post("first");
    RunScheduled();
    EXPECT_EQ(boxes, (std::vector<std::string>{"first", "second\nthird"}));
    EXPECT_EQ(mostOpen, 1) << "no box opens inside another";
    EXPECT_EQ(ScheduledCount(), 0u);
    // After the nested round the queue must still ask for the GUI thread again.
    queue.Post("later");
    RunScheduled();
    EXPECT_EQ(boxes.back(), "later");
}

TEST_F(MessageQueueTest, AnActionsLinesWaitForItsEnd) {
    {
        MessageQueue::Gathering action(queue);
        queue.Post("a");
        {
            MessageQueue::Gathering inner(queue);
            queue.Post("b");
        }
        RunScheduled();
        EXPECT_TRUE(boxes.empty()) << "nothing is shown before the action is done";
        queue.Post("c");
    }
    // No RunScheduled comes after "c": the end of the outer Gathering shows the box itself. The
    // end of the inner one released nothing.
    EXPECT_EQ(boxes, std::vector<std::string>{"a\nb\nc"});
}

}  // namespace
}  // namespace panelcast
