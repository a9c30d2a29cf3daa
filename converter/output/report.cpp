#include "converter/output/report.h"

namespace panelcast {

std::string DescribeProblem(const Problem& problem) {
    if (problem.file.empty()) return problem.message;
    return problem.file + ": " + problem.message;
}

}  // namespace panelcast
