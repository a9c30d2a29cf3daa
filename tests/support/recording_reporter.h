#pragma once
// A reporter that keeps every problem it is told, from any thread, for the
// test to look at afterwards.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "converter/output/report.h"

namespace testing_support {

class RecordingReporter final : public panelcast::Reporter {
public:
    void Report(const panelcast::Problem& problem) override {
        std::lock_guard lock(mutex);
        problems.push_back(problem);
    }
    std::vector<panelcast::Problem> Problems() const {
        std::lock_guard lock(mutex);
        return problems;
    }
    // Each problem as the programs put it into words.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& problem : Problems()) lines.push_back(panelcast::DescribeProblem(problem));
        return lines;
    }
    std::size_t Count() const { return Problems().size(); }
    void Clear() {
        std::lock_guard lock(mutex);
        problems.clear();
    }

private:
    mutable std::mutex mutex;  // guards problems
    std::vector<panelcast::Problem> problems;
};

}  // namespace testing_support
