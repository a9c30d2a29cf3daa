/*
 * Checks a body against the text box's limits and builds a shortened start of a body, line by
 * line, so that one huge line cannot use up the whole allowance.
 */
#include "lengthtool/long_body.h"

#include <algorithm>

namespace tallybox {
namespace {

constexpr wchar_t kEllipsis = L'\u2026';

bool IsLineBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }

}  // namespace

bool FitsTextBox(std::wstring_view body)
{
    if (body.size() > kWholeBodyChars)
        return false;
    std::size_t line = 0;
    for (const wchar_t c : body) {
        line = IsLineBreak(c) ? 0 : line + 1;
        if (line > kWholeLineChars)
            return false;
    }
    return true;
}

std::wstring ShownPart(std::wstring_view body)
{
    std::wstring shown;
    std::size_t pos = 0;
    while (pos < body.size() && shown.size() < kShownChars) {
        const std::size_t end = std::min(body.find_first_of(L"\r\n", pos), body.size());
        const std::size_t length = end - pos;
        // The tightest limit wins: a first line of 5000 characters is cut to 1024, and with 16000
        // characters already shown only 384 more fit.
        const std::size_t kept = std::min({length, kShownLineChars, kShownChars - shown.size()});
        shown.append(body.substr(pos, kept));
        if (kept < length)
            shown += kEllipsis;
        pos = end;
        // The line break as the body has it: CR LF, CR or LF.
        if (pos < body.size()) {
            const bool crlf = body.substr(pos, 2) == L"\r\n";
            shown.append(body.substr(pos, crlf ? 2 : 1));
            pos += crlf ? 2 : 1;
        }
    }
    // Text is left over only when the loop stopped at kShownChars, so shown is not empty here and
    // back() is valid.
    if (pos < body.size()) {
        if (!IsLineBreak(shown.back()))
            shown += L'\n';
        shown += kEllipsis;
    }
    return shown;
}

}  // namespace tallybox
