/*
 * Finds values in an INI-style settings text and keeps one reading of the file for a whole run. On
 * the first lookup after NewRun, Read has Look load and decode the file; later lookups scan the
 * held text with Find. Look also compares the file's state with the last reading, which decides
 * whether the set of problems already told is kept, and Tell uses that set to hand out a message
 * once. ReadDisplayTime builds on Read and refuses values that would split an index line.
 */
#include "converter/output/settings.h"

#include <mutex>
#include <string>

#include "converter/output/ascii.h"
#include "converter/output/codepage.h"
#include "converter/output/input_file.h"

namespace panelcast {
namespace {

// The line feed is absent because Find splits at it; the carriage return is here so that CRLF line
// ends fall away.
constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    // Blank text must leave here: substr with npos as its start would throw.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string Limit(std::string_view value, std::size_t limit) { return std::string(value.substr(0, limit)); }

// What a lookup finds in the settings text: whether section is there, and
// the value of key in it (the first one).
struct Found {
    // Kept apart from value so that Read can tell a missing section from a missing key.
    bool section = false;
    // A view into the searched text, so it must not outlive that text. "key=" gives an empty view,
    // an absent key gives nullopt.
    std::optional<std::string_view> value;
};

// Each header sets inSection anew, so a section that is opened twice is searched in both places.
// Read passes an empty key to ask for the section alone: such a key can match only a line starting
// with "=" inside the section, and by then found.section is set.
Found Find(std::string_view text, std::string_view section, std::string_view key) {
    Found found;
    bool inSection = false;
    bool firstLine = true;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view view = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Without this a header on the first line would not begin with "[" and its section would
        // be missed.
        if (firstLine && view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
        firstLine = false;
        view = Trim(view);
        if (view.empty() || view.front() == ';') continue;
        if (view.front() == '[') {
            const auto close = view.find(']');
            // A header without its closing bracket runs to the end of the line.
            const auto name = close == std::string_view::npos ? view.substr(1) : view.substr(1, close - 1);
            inSection = EqualsNoCase(Trim(name), section);
            found.section = found.section || inSection;
            continue;
        }
        if (!inSection) continue;
        const auto equals = view.find('=');
        if (equals == std::string_view::npos) continue;
        if (!EqualsNoCase(Trim(view.substr(0, equals)), key)) continue;
        // The split is at the first equals sign, so "a=b=c" gives key "a" and value "b=c".
        auto value = Trim(view.substr(equals + 1));
        // The length test keeps a lone quote from counting as a pair. Blanks inside the quotes
        // stay, since nothing is trimmed after this.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        found.value = value;
        return found;
    }
    return found;
}

// The value of key in section of the settings text, or fallback.
std::string Lookup(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view fallback, std::size_t limit) {
    return Limit(Find(text, section, key).value.value_or(fallback), limit);
}

// The settings file's bytes as text to look keys up in. Notepad saves
// "Unicode" as UTF-16 little-endian with a byte-order mark, and Windows' own
// profile lookup reads that, so such a file (big-endian as well) is
// decoded; any other is taken as its bytes (UTF-8 with or without its mark,
// ASCII).
std::string SettingsText(std::string bytes) {
    const bool little = bytes.starts_with("\xFF\xFE");
    // A UTF-8 mark stays in the text; Find takes it off the first line.
    if (!little && !bytes.starts_with("\xFE\xFF")) return bytes;
    using Order = WideCharset::Order;
    return Utf16ToUtf8(WideToUtf16(bytes, WideCharset{2, little ? Order::Little : Order::Big}));
}

bool SameState(const platform::FileInfo& a, const platform::FileInfo& b) {
    return a.kind == b.kind && a.SameFileAs(b) && a.size == b.size && a.modified == b.modified &&
           a.changed == b.changed;
}

// A value as a message shows it: control characters as escapes.
std::string Shown(std::string_view value) {
    std::string shown = "\"";
    for (const char c : value) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown + "\"";
}

}  // namespace

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback, std::size_t limit, std::string* problem) {
    // The object lives for this one call, so the file is read each time and no problem is held
    // back as already told.
    return SettingsFile(path).Read(section, key, fallback, limit, problem);
}

SettingsFile::SettingsFile(std::string path) : path(std::move(path)) {}

void SettingsFile::NewRun() {
    std::lock_guard hold(lock);
    // Only the flag is reset: seen and told must survive into the next run, or Look could not tell
    // that the file is unchanged and its problems are known.
    looked = false;
}

std::string SettingsFile::Tell(std::string problem) {
    if (problem.empty()) return problem;
    // The message text is the key, so the same fault under another key or section is told
    // separately.
    return told.insert(problem).second ? problem : std::string();
}

void SettingsFile::Look() {
    // Set before reading, so that a failed read is not tried again within the run.
    looked = true;
    text.reset();
    textProblem.clear();
    more = false;
    platform::SystemError error;
    // The state is taken before and after the read; only when both match do the bytes surely
    // belong to the state kept in seen.
    const auto before = platform::InfoOfPath(path, platform::Links::Follow, error);
    std::string read, why;
    InputFile file;
    InputFault fault = file.Open(path, &why);
    if (fault == InputFault::None) fault = file.Read(0, kProfileReadLimit, read, &why, &more);
    if (fault == InputFault::CannotOpen && file.Missing()) {
        // Forgetting the state lets a file that turns up later have its problems told afresh.
        seen.reset();
        told.clear();
        return;  // no settings file: the defaults
    }
    // A problem told before is not told again while the file stays as it
    // was then; a file that changed while it was read is told afresh.
    const auto after = platform::InfoOfPath(path, platform::Links::Follow, error);
    const bool still = before && after && SameState(*before, *after);
    if (!still || !seen || !SameState(*seen, *after)) told.clear();
    // A file caught changing leaves seen empty, which makes the next Look clear told as well.
    seen = still ? after : std::nullopt;
    if (fault != InputFault::None) {
        textProblem = why + "; the default display time is used";
        return;
    }
    text = SettingsText(std::move(read));
}

std::string SettingsFile::Read(std::string_view section, std::string_view key, std::string_view fallback,
                               std::size_t limit, std::string* problem) {
    std::lock_guard hold(lock);
    if (!looked) Look();
    // textProblem is set only when there is no text, so the two branches below, which need text,
    // never replace it.
    std::string found = textProblem;
    const std::string limitBytes = std::to_string(kProfileReadLimit);
    if (text && !Find(*text, section, "").section)
        found = "holds no [" + std::string(section) + "] line that can be read" +
                (more ? " in its first " + limitBytes + " bytes" : "") +
                " (a settings file is read as UTF-8, or as UTF-16 with a byte-order mark); the default "
                "display times are used";
    else if (text && more)
        found = "is longer than " + limitBytes + " bytes; only that much of it is read";
    const std::string toldNow = Tell(std::move(found));
    if (problem) *problem = toldNow;
    if (!text) return Limit(fallback, limit);
    return Lookup(*text, section, key, fallback, limit);
}

std::string SettingsFile::ReadDisplayTime(std::string_view section, std::string_view key,
                                          std::string_view fallback, std::string* problem) {
    std::string fileProblem;
    // Read locks and unlocks by itself. The mutex is not recursive, so the lock for Tell below may
    // be taken only after this returns.
    const std::string value = Read(section, key, fallback, kProfileValueLimit, &fileProblem);
    // The explicit length 4 keeps the NUL and the comma in the set; a plain literal would end at
    // the NUL. The value is already cut to nine characters, so "123456789,5" arrives as
    // "123456789" and passes.
    const auto bad = value.find_first_of(std::string_view("\r\n\0,", 4));
    if (bad == std::string::npos) {
        if (problem) *problem = fileProblem;
        return value;
    }
    const char c = value[bad];
    const char* what = c == '\r'   ? "a carriage return"
                       : c == '\n' ? "a line feed"
                       : c == '\0' ? "a NUL"
                                   : "a comma";
    std::string valueProblem;
    {
        std::lock_guard hold(lock);
        valueProblem = Tell(std::string(key) + "=" + Shown(value) + " holds " + what +
                            ", which would break the index line; it is no display time, and the default " +
                            std::string(fallback) + " is used");
    }
    if (problem) {
        *problem = fileProblem;
        if (!problem->empty() && !valueProblem.empty()) *problem += "; ";
        *problem += valueProblem;
    }
    return Limit(fallback, kProfileValueLimit);
}

std::string TimeSettingWarning(std::string_view key, std::string_view value) {
    // The empty test is needed because a search in empty text also gives npos. "0" and "007" pass
    // as whole numbers.
    if (!value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos) return {};
    return std::string(key) + "=" + std::string(value) +
           " is not a whole number of milliseconds; the index gets it as it is";
}

}  // namespace panelcast
