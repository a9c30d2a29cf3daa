#pragma once
// convert -j: the option and the run with its progress line.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "converter/convert/job.h"
#include "converter/output/report.h"

namespace panelcast {

// "-j N", "-jN", "--jobs N" or "--jobs=N" at args[i]. Returns false when
// args[i] is none of these. Otherwise sets jobs (and steps i over a separate
// value) and sets valid to whether the value is a whole number from 1 up.
bool ParseJobsOption(const std::vector<std::string>& args, std::size_t& i, unsigned& jobs, bool& valid);

// The run of job (open and held already) with options.jobs workers (more
// than one): the package comes out as a serial run writes it. With
// showProgress a line on err tells how far it got.
void ConvertWithJobs(ConvertJob& job, const std::vector<std::string>& paths, RunOptions options,
                     Reporter& reporter, std::ostream& err, bool showProgress);

}  // namespace panelcast
