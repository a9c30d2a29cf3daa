/*
 * Turns a command's arguments into stored option values, operands and at most one error, driven by
 * the command's option table. ParseArgs offers an argument to the table's entries through Matches,
 * which recognizes the written form and extracts the value; the entry's take callback then checks
 * and stores it. Options act as they are met, so those taken before an error have already changed
 * the caller's variables. The remaining functions word usage errors and read numbers.
 */
#include "converter/cli/cli_args.h"

#include <charconv>
#include <ostream>

namespace panelcast {
namespace {

// The value args[i] gives option, when it is one of its forms; i steps over
// a value taken from the next argument.
bool Matches(const OptionSyntax& option, const std::vector<std::string>& args, std::size_t& i,
             std::optional<std::string>& value) {
    const std::string& arg = args[i];
    if (arg == option.name) {
        if (option.forms & OptionSyntax::Next) {
            if (i + 1 < args.size()) value = args[++i];
            return true;
        }
        // A bare name whose option needs "=value" is no match, and ends as an unknown option
        // unless a later entry takes it.
        return (option.forms & OptionSyntax::Alone) != 0;
    }
    if (!arg.starts_with(option.name)) return false;
    // The name matched and arg is not equal to it, so a character follows at this index. Tested
    // before Joined: with both forms, "-j=4" gives "4", not "=4".
    if ((option.forms & OptionSyntax::Equals) && arg[option.name.size()] == '=') {
        value = arg.substr(option.name.size() + 1);
        return true;
    }
    if (option.forms & OptionSyntax::Joined) {
        value = arg.substr(option.name.size());
        return true;
    }
    return false;
}

}  // namespace

ParsedArgs ParseArgs(const CommandSyntax& syntax, const std::vector<std::string>& args) {
    ParsedArgs parsed;
    bool optionsDone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool isOption = false;
        if (!optionsDone) {
            if (arg == "--") {
                optionsDone = true;
                continue;
            }
            for (const auto& option : syntax.options) {
                std::optional<std::string> value;
                if (!Matches(option, args, i, value)) continue;
                parsed.error = option.take(value);
                if (!parsed.error.empty()) return parsed;
                isOption = true;
                break;
            }
            if (isOption) continue;
            // Asked after the table, so a command's own "-h" would win.
            if (arg == "--help" || arg == "-h") {
                parsed.help = true;
                return parsed;
            }
            // A lone "-" is a name like any other.
            if (arg.size() > 1 && arg[0] == '-') {
                parsed.error = syntax.prefix + "unknown option '" + arg + "'";
                return parsed;
            }
        }
        if (parsed.operands.size() == syntax.maxOperands) {
            parsed.error = syntax.tooMany;
            return parsed;
        }
        parsed.operands.push_back(arg);
    }
    return parsed;
}

std::string SeeHelpLine(const std::string& command) {
    return "panelcast-cli: see panelcast-cli " + (command.empty() ? std::string() : command + " ") + "--help\n";
}

int UsageError(const CommandSyntax& syntax, const std::string& error, std::ostream& err) {
    err << "panelcast-cli: " << error << '\n' << SeeHelpLine(syntax.command);
    return 2;
}

bool ParseWholeNumber(const std::string& text, long long low, long long high, long long& value) {
    const char* end = text.data() + text.size();
    // "12x" stops before end and an overflow sets ec, so both fail. A number outside the range is
    // still written to value: callers must go by the result.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

}  // namespace panelcast
