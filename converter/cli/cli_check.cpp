#include "converter/cli/cli_check.h"

#include <ostream>

#include "converter/output/package.h"
#include "converter/output/package_check.h"

namespace panelcast {

int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string folder = kOutputFolderName;
    bool haveFolder = false;
    bool optionsDone = false;
    for (const auto& arg : args) {
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            err << "panelcast-cli: check: unknown option '" << arg << "'\n";
            return 2;
        } else if (haveFolder) {
            err << "panelcast-cli: check takes one folder at most\n";
            return 2;
        } else {
            folder = arg;
            haveFolder = true;
        }
    }

    const PackageCheck check = CheckPackage(folder);
    for (const auto& finding : check.findings) out << DescribeFinding(folder, finding) << '\n';
    const std::size_t errors = check.Count(ProblemKind::Failure);
    const std::size_t warnings = check.Count(ProblemKind::Warning);
    out << folder << ": " << (errors == 0 ? "sound package" : "faulty package") << ", " << check.entries
        << (check.entries == 1 ? " entry, " : " entries, ") << errors
        << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning" : " warnings")
        << '\n';
    return check.Sound() ? 0 : 1;
}

}  // namespace panelcast
