#include "converter/cli/cli_text_options.h"

namespace panelcast {

OptionMatch ParseTextOption(const std::string& arg, TextOptions& options, std::string& error) {
    if (arg != "--wrap" && !arg.starts_with("--wrap=")) return OptionMatch::NotOurs;
    if (arg.size() <= 7 || !ParseTextWrap(arg.substr(7), options.wrap)) {
        error = "--wrap takes words or cells";
        return OptionMatch::Bad;
    }
    return OptionMatch::Taken;
}

}  // namespace panelcast
