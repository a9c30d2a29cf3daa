/*
 * Makes files under scratch names and gives them their real names once they are written. A
 * ScratchFile goes from Create through WriteWhole or Close to Publish, which renames it, or to
 * Discard, which removes it. LinkUnderScratchName instead gives an existing file a second, scratch
 * name. Both draw random names and rely on the folder refusing one that is taken.
 */
#include "converter/output/scratch_file.h"

#include <random>
#include <utility>

namespace panelcast {

using platform::Fault;
using platform::Folder;
using platform::SystemError;

bool IsScratchName(std::string_view name) {
    if (name.starts_with(kScratchPrefix)) return true;
    // What versions before the journal left: ".panelcast-new-" or
    // ".panelcast-old-" and ten letters or digits. No output is named so:
    // every one ends in ".dob" or ".txt".
    constexpr std::size_t kOlder = std::string_view(".panelcast-new-").size() + 10;
    // Both older prefixes have 15 characters, so one length, 25, fits either.
    if (name.size() != kOlder || !(name.starts_with(".panelcast-new-") || name.starts_with(".panelcast-old-")))
        return false;
    return name.substr(kOlder - 10).find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") ==
           std::string_view::npos;
}

std::string RandomScratchName(std::string_view prefix, int letters) {
    // One generator for each thread, seeded at its first use, so concurrent calls need no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name(prefix);
    for (int i = 0; i < letters; ++i) name.push_back(kLetters[random() % kLetters.size()]);
    return name;
}

std::string ScratchPrefixOf(std::string_view role) { return std::string(kScratchPrefix).append(role).append(","); }

namespace {

// Names taken by chance are tried again this many times.
constexpr int kAttempts = 16;

}  // namespace

std::optional<std::string> LinkUnderScratchName(const Folder& folder, const std::string& name, std::string_view role,
                                                SystemError& error) {
    const std::string prefix = ScratchPrefixOf(role);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string kept = RandomScratchName(prefix, 10);
        if (folder.Link(name, kept, error)) return kept;
        // Only a taken name is worth another draw; any other fault ends the loop and stays in
        // error for the caller.
        if (error.fault != Fault::Exists) break;
    }
    return std::nullopt;
}

std::optional<ScratchFile> ScratchFile::Create(const Folder& folder, std::string_view prefix, int letters,
                                               SystemError& error) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string scratch = RandomScratchName(prefix, letters);
        auto file = folder.CreateFile(scratch, error);
        if (file) return ScratchFile(std::move(scratch), std::move(*file));
        if (error.fault != Fault::Exists) break;
    }
    return std::nullopt;
}

// The source's name is emptied, so a Discard of it cannot remove the file that now belongs to the
// new object.
ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : scratch(std::exchange(other.scratch, std::string())), file(std::move(other.file)) {}

// Closes even after a failed write. A failed close also makes the result false, but error keeps
// the write's fault when both fail.
bool WriteWholeAndClose(platform::File& file, const void* data, std::size_t size, SystemError& error) {
    bool whole = file.WriteAll(data, size, error);
    SystemError closing;
    if (!file.Close(closing) && whole) {
        whole = false;
        error = closing;
    }
    return whole;
}

bool ScratchFile::WriteWhole(const void* data, std::size_t size, SystemError& error) {
    return WriteWholeAndClose(file, data, size, error);
}

bool ScratchFile::Close(SystemError& error) { return !file.IsOpen() || file.Close(error); }

// After a failed rename the scratch name stays, so Discard can still remove the file; after
// success it is empty, and Discard leaves the published file alone.
bool ScratchFile::Publish(const Folder& folder, const std::string& name, SystemError& error) {
    if (!folder.Rename(scratch, name, error)) return false;
    scratch.clear();
    return true;
}

void ScratchFile::Discard(const Folder& folder) {
    file = {};
    SystemError ignored;
    if (!scratch.empty()) folder.Remove(scratch, ignored);
    scratch.clear();
}

}  // namespace panelcast
