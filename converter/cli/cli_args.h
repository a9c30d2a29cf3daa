#pragma once
// The one argument parser of panelcast-cli. Every command lists its options
// in a CommandSyntax; ParseArgs walks the arguments in order and stops at
// the first usage error or request for help.
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panelcast {

struct OptionSyntax {
    // The ways the option may be written, any of them together.
    enum Form : unsigned {
        Alone = 1,   // "--fit": the name by itself, without a value
        Next = 2,    // "-o FILE": the value is the next argument (none at the end)
        Equals = 4,  // "--fit=WxH"
        Joined = 8,  // "-j4"
    };
    std::string name;
    unsigned forms = Alone;
    // Takes the value (none: the option was written alone, or Next found no
    // argument after it). Returns the usage error, or empty when it took it.
    std::function<std::string(const std::optional<std::string>& value)> take;
};

struct CommandSyntax {
    std::string usage;                  // shown for --help
    std::string command;                // "convert": a usage error points to "panelcast-cli convert --help"
    std::string prefix;                 // before "unknown option": "render: ", or empty
    std::vector<OptionSyntax> options;  // looked at in this order
    std::size_t maxOperands = std::numeric_limits<std::size_t>::max();
    std::string tooMany;  // the error for one operand more than maxOperands
};

struct ParsedArgs {
    std::vector<std::string> operands;  // what is not an option (all after "--"), in order
    bool help = false;                  // "--help" or "-h" came before any error
    std::string error;                  // the usage error; empty when there is none
};

ParsedArgs ParseArgs(const CommandSyntax& syntax, const std::vector<std::string>& args);

// Says the usage error on err in two lines, the error and where the usage
// is ("panelcast-cli: see panelcast-cli convert --help"), as git and
// coreutils do: the whole usage would scroll the error away. Answers 2, the
// status of a usage error.
std::string SeeHelpLine(const std::string& command);
int UsageError(const CommandSyntax& syntax, const std::string& error, std::ostream& err);

// A whole number from low to high, all of text.
bool ParseWholeNumber(const std::string& text, long long low, long long high, long long& value);

}  // namespace panelcast
