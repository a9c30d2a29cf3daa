#pragma once
// How the converter tells its user that something went wrong. The core never
// shows or prints anything itself: the main dialog turns a problem into its
// message box, the command-line tool into a line on standard error.
#include <string>

namespace panelcast {

struct Problem {
    std::string file;     // the file the problem is about; may be empty
    std::string message;  // what went wrong, in words for people
};

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void Report(const Problem& problem) = 0;
};

// The one way a problem becomes a sentence: "file: message", or the message
// alone when no file is named. A line feed or carriage return in the file's
// name shows as \n or \r.
std::string DescribeProblem(const Problem& problem);

// A reporter that drops everything; for callers that have nowhere to report.
class SilentReporter final : public Reporter {
public:
    void Report(const Problem&) override {}
};

}  // namespace panelcast
