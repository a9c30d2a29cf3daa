#pragma once
// A file written whole under a scratch name beside the name it is for, and
// given that name in one step only then: a write that fails half-way (a
// full disk) leaves what the name had. The package writer
// (converter/output/package_writer.h) publishes the package's files so, and
// so does a file the user names for output (converter/output/user_file.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "converter/platform/file.h"
#include "converter/platform/folder.h"

namespace panelcast {

// The scratch files the package writer keeps in the output folder for a
// while: a file being written, the file it replaced, the run's journal. Each
// name holds a comma, which no name of the package can (IsIndexableName), so
// no output is ever taken for one.
inline constexpr std::string_view kScratchPrefix = ".panelcast,";
// Whether name is one of them, or one that older versions used for theirs
// (".panelcast-new-" or ".panelcast-old-" and ten letters or digits).
bool IsScratchName(std::string_view name);

// A scratch name: prefix and letters random letters or digits.
std::string RandomScratchName(std::string_view prefix, int letters);
// How the package writer's scratch names of role begin: "new" for a file
// being written, "old" for the file it replaced while its item is not yet
// in the package for good. Ten random letters follow.
std::string ScratchPrefixOf(std::string_view role);

// The file the package has under name, also under a second, scratch name
// (kScratchPrefix, role, ten letters), so that it outlives its replacement;
// nullopt, with the reason in error, when none could be given (a file
// system without second names: not Exists).
std::optional<std::string> LinkUnderScratchName(const platform::Folder& folder, const std::string& name,
                                                std::string_view role, platform::SystemError& error);

// Writes data whole into file and closes it; the reason in error when not.
bool WriteWholeAndClose(platform::File& file, const void* data, std::size_t size, platform::SystemError& error);

class ScratchFile {
public:
    // A new file in folder under a scratch name of prefix and letters random
    // letters; another is tried while the name is taken.
    static std::optional<ScratchFile> Create(const platform::Folder& folder, std::string_view prefix, int letters,
                                             platform::SystemError& error);
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&&) = delete;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() = default;

    // The file, open for writing until it is closed.
    platform::File& File() { return file; }
    const std::string& Name() const { return scratch; }
    // Writes data whole and closes the file.
    bool WriteWhole(const void* data, std::size_t size, platform::SystemError& error);
    // Closes the file, when it is open: false when what was written may not be whole.
    bool Close(platform::SystemError& error);
    // Renames it over name in folder (the folder it was made in): what name
    // had goes in the same step.
    bool Publish(const platform::Folder& folder, const std::string& name, platform::SystemError& error);
    // Removes it from folder, unless published: for a write that failed.
    void Discard(const platform::Folder& folder);

private:
    ScratchFile(std::string scratch, platform::File file) : scratch(std::move(scratch)), file(std::move(file)) {}

    std::string scratch;  // empty once published or discarded
    platform::File file;
};

}  // namespace panelcast
