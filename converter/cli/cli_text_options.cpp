/*
 * Builds the table for convert's text options, where a bare --wrap and an unknown mode both end in
 * the same error text.
 */
#include "converter/cli/cli_text_options.h"

#include <optional>
#include <string>

namespace panelcast {

std::vector<OptionSyntax> TextOptionSyntax(TextOptions& options) {
    return {
        {"--wrap", OptionSyntax::Alone | OptionSyntax::Equals,
         [&options](const std::optional<std::string>& mode) -> std::string {
             if (!mode || !ParseTextWrap(*mode, options.wrap)) return "--wrap takes words or cells";
             return {};
         }},
    };
}

}  // namespace panelcast
