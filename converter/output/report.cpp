#include "converter/output/report.h"

namespace panelcast {

std::string DescribeProblem(const Problem& problem) {
    if (problem.file.empty()) return problem.message;
    // A file name may hold line breaks; in the message they must not start
    // lines of their own.
    std::string file;
    for (const char c : problem.file) {
        if (c == '\n')
            file += "\\n";
        else if (c == '\r')
            file += "\\r";
        else
            file += c;
    }
    return file + ": " + problem.message;
}

void OnceReporter::Report(const Problem& problem) {
    if (problem.kind == ProblemKind::Warning) {
        std::lock_guard hold(lock);
        if (!said.emplace(problem.file, problem.message).second) return;
    }
    next.Report(problem);
}

}  // namespace panelcast
