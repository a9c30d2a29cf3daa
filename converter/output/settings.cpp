#include "converter/output/settings.h"

#include <string>

#include "converter/output/ascii.h"
#include "converter/output/input_file.h"

namespace panelcast {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string Limit(std::string_view value, std::size_t limit) {
    return std::string(value.substr(0, limit));
}

}  // namespace

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view fallback,
                              std::size_t limit, std::string* problem) {
    if (problem) problem->clear();
    std::string text, why;
    bool more = false;
    switch (ReadInput(path, 0, kProfileReadLimit, text, why, &more)) {
    case InputFault::None:
        break;
    case InputFault::CannotOpen:
        return Limit(fallback, limit);  // no settings file: the defaults
    default:
        if (problem) *problem = why + "; the default display time is used";
        return Limit(fallback, limit);
    }
    if (more && problem)
        *problem = "is longer than " + std::to_string(kProfileReadLimit) +
                   " bytes; only that much of it is read";

    bool inSection = false;
    bool firstLine = true;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view view = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (firstLine && view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
        firstLine = false;
        view = Trim(view);
        if (view.empty() || view.front() == ';') continue;
        if (view.front() == '[') {
            const auto close = view.find(']');
            const auto name = close == std::string_view::npos ? view.substr(1)
                                                              : view.substr(1, close - 1);
            inSection = EqualsNoCase(Trim(name), section);
            continue;
        }
        if (!inSection) continue;
        const auto equals = view.find('=');
        if (equals == std::string_view::npos) continue;
        if (!EqualsNoCase(Trim(view.substr(0, equals)), key)) continue;
        auto value = Trim(view.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return Limit(value, limit);
    }
    return Limit(fallback, limit);
}

}  // namespace panelcast
