#include "converter/output/settings.h"

#include <chrono>
#include <mutex>
#include <string>

#include "converter/output/ascii.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"

namespace panelcast {
namespace {

using FolderState = SettingsFile::FolderState;

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string Limit(std::string_view value, std::size_t limit) { return std::string(value.substr(0, limit)); }

// See SettingsFile: how old the folder's times must be to be trusted.
constexpr long long kSettledNs = 200'000'000;

long long Ns(const platform::FileTime& t) { return t.seconds * 1'000'000'000 + t.nanoseconds; }

bool StateOf(const std::string& folder, FolderState& state) {
    platform::SystemError error;
    const auto info = platform::InfoOfPath(folder, platform::Links::Follow, error);
    if (!info || info->kind != platform::FileKind::Folder) return false;
    state = {info->device, info->inode, info->modified, info->changed};
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of(kPathSeparators);
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

}  // namespace

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback, std::size_t limit, std::string* problem) {
    return SettingsFile(path).Read(section, key, fallback, limit, problem);
}

SettingsFile::SettingsFile(std::string path) : path(std::move(path)) {}

bool SettingsFile::KnownMissing() {
    FolderState now;
    const bool folderKnown = StateOf(FolderOf(path), now);
    std::lock_guard hold(lock);
    if (!missing) return false;
    if (folderKnown && now.device == missingFolder.device && now.inode == missingFolder.inode &&
        now.modified == missingFolder.modified && now.changed == missingFolder.changed)
        return true;
    missing = false;
    return false;
}

void SettingsFile::NoteMissing(const FolderState& before) {
    const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    if (now - Ns(before.modified) < kSettledNs || now - Ns(before.changed) < kSettledNs) return;
    std::lock_guard hold(lock);
    missing = true;
    missingFolder = before;
}

std::string SettingsFile::Read(std::string_view section, std::string_view key, std::string_view fallback,
                               std::size_t limit, std::string* problem) {
    if (problem) problem->clear();
    if (KnownMissing()) return Limit(fallback, limit);
    // The folder as it stood before the file was found missing.
    FolderState before;
    const bool folderKnown = StateOf(FolderOf(path), before);
    std::string text, why;
    bool more = false;
    InputFile file;
    InputFault fault = file.Open(path, why);
    if (fault == InputFault::None) fault = file.Read(0, kProfileReadLimit, text, why, &more);
    switch (fault) {
        case InputFault::None: break;
        case InputFault::CannotOpen:
            if (folderKnown && file.Missing()) NoteMissing(before);
            return Limit(fallback, limit);  // no settings file: the defaults
        default:
            if (problem) *problem = why + "; the default display time is used";
            return Limit(fallback, limit);
    }
    if (more && problem)
        *problem =
            "is longer than " + std::to_string(kProfileReadLimit) + " bytes; only that much of it is read";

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
            const auto name = close == std::string_view::npos ? view.substr(1) : view.substr(1, close - 1);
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
