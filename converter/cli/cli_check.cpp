/*
 * Runs one package check from the command line and prints what it found. The arguments are parsed
 * first, and a usage error or a call for help ends the run before the folder is read. CheckPackage
 * then does the reading, and its findings, the line on those left out and the summary go to out.
 * Only usage errors are given err.
 */
#include "converter/cli/cli_check.h"

#include <ostream>

#include "converter/cli/cli_args.h"
#include "converter/output/package.h"
#include "converter/output/package_check.h"

namespace panelcast {

namespace {

constexpr const char* kCheckUsage =
    "Usage: panelcast-cli check [DIR]\n"
    "\n"
    "Reads the package in DIR (default ./adv) as the device does and lists its\n"
    "problems with their index lines (the first 1000, then how many more), then\n"
    "a summary. Exit status: 0 for a sound package (warnings allowed), 1\n"
    "otherwise, 2 for a usage error.\n";
// The usage text spells this limit out, so a new value for kKeptFindings stops the build until the
// text is changed too.
static_assert(kKeptFindings == 1000, "the usage names how many findings are listed");

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandSyntax syntax;
    syntax.usage = kCheckUsage;
    syntax.command = "check";
    syntax.prefix = "check: ";
    syntax.maxOperands = 1;
    syntax.tooMany = "check takes one folder at most";
    const ParsedArgs parsed = ParseArgs(syntax, args);
    if (!parsed.error.empty()) return UsageError(syntax, parsed.error, err);
    if (parsed.help) {
        out << kCheckUsage;
        return 0;
    }
    const std::string folder = parsed.operands.empty() ? std::string(kOutputFolderName) : parsed.operands[0];

    const PackageCheck check = CheckPackage(folder);
    for (const auto& finding : check.findings) out << DescribeFinding(folder, finding) << '\n';
    if (const std::string more = DescribeLeftOut(folder, check); !more.empty()) out << more << '\n';
    const std::size_t errors = check.Count(ProblemKind::Failure);
    const std::size_t warnings = check.Count(ProblemKind::Warning);
    // The verdict hangs on errors alone: 5 entries with 0 errors and 2 warnings read "adv: sound
    // package, 5 entries, 0 errors, 2 warnings".
    out << folder << ": " << (errors == 0 ? "sound package" : "faulty package") << ", " << check.entries
        << (check.entries == 1 ? " entry, " : " entries, ") << errors
        << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning" : " warnings")
        << '\n';
    return check.Sound() ? 0 : 1;
}

}  // namespace panelcast
