#pragma once
// Reads a slideshow package the way the device does and lists what it would
// trip over: index lines out of grammar, items that are missing or broken,
// and files that no line names.
//
// The index, as the device reads it:
//
//   index  = { page | group }
//   page   = NAME ".txt" "," TIME LF
//   group  = { NAME ".dob" "," TIME LF } EMPTY      (one line or more)
//   EMPTY  = LF
//
// An empty line closes a picture group: it follows a still picture's line or
// the last frame of an animation, nothing else. The frames before the last
// and text pages have none. TIME is decimal milliseconds; since the two
// settings values are copied in unchecked, anything else there is a warning.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "converter/output/report.h"

namespace panelcast {

struct CheckFinding {
    ProblemKind severity = ProblemKind::Failure;  // a failure is an error of the package
    std::size_t line = 0;  // the index line it is about, from 1; 0 for none
    std::string file;      // the file in the folder it is about; empty for the index itself
    std::string message;
};

// An entry line as the device plays it: the name and the display time as
// written. An empty line between two entries shows as a gap in their lines.
struct IndexEntry {
    std::size_t line = 0;
    std::string name;
    std::string time;
};

// The findings a check keeps to be listed; past them it only counts, so an
// index of millions of faulty lines costs no more to check than a small one.
inline constexpr std::size_t kKeptFindings = 1000;

struct PackageCheck {
    // The first kKeptFindings findings, in the order of the index, unnamed
    // files last.
    std::vector<CheckFinding> findings;
    std::size_t entries = 0;  // entry lines read

    // All findings of severity, kept or not.
    std::size_t Count(ProblemKind severity) const;
    // Those of severity that are not kept.
    std::size_t LeftOut(ProblemKind severity) const;
    // Sound: nothing worse than warnings.
    bool Sound() const { return Count(ProblemKind::Failure) == 0; }

    // Counts one more finding; keeps it while fewer than kKeptFindings are.
    void Add(CheckFinding finding);

private:
    std::size_t errors = 0;
    std::size_t warnings = 0;
};

// Called with each entry whose name could be told, in index order, as the
// check reads it, and with what the check found so far (up to the entry's
// own findings, which come after it).
using IndexEntryVisitor = std::function<void(const IndexEntry&, const PackageCheck& sofar)>;

// Checks the package in folder (the output folder "adv").
PackageCheck CheckPackage(const std::string& folder, const IndexEntryVisitor& visit = {});

// One finding as a line for people, with folder as the prefix of paths:
// "adv/advertising.index:3: error: photo.dob: is 40 bytes; ...",
// "adv/stray.bin: error: no index line names this file".
std::string DescribeFinding(const std::string& folder, const CheckFinding& finding);

// The line that stands for the findings a check did not keep, or empty when
// it kept them all: "adv: and 4193304 more (4193304 errors, 0 warnings)".
std::string DescribeLeftOut(const std::string& folder, const PackageCheck& check);

}  // namespace panelcast
