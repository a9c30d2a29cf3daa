#pragma once
// convert -j: the option and the run with its progress line.
#include <iosfwd>
#include <string>
#include <vector>

#include "converter/cli/cli_args.h"
#include "converter/convert/job.h"
#include "converter/output/report.h"

namespace panelcast {

// "-j N", "-jN", "--jobs N" and "--jobs=N", a whole number from 1 up,
// into jobs, which must outlive the parsing.
std::vector<OptionSyntax> JobsOptionSyntax(unsigned& jobs);

// The run of items through job (open and held already) with options.jobs
// workers (more than one): the package comes out as a serial run writes
// it. With showProgress a line on err tells how far it got.
void ConvertWithJobs(ConvertJob& job, const std::vector<ConvertItem>& items, RunOptions options,
                     Reporter& reporter, std::ostream& err, bool showProgress);

}  // namespace panelcast
