#include "converter/output/user_file.h"

#include "converter/output/ascii.h"
#include "converter/output/package.h"

namespace panelcast {

bool HasFileExtension(const std::string& path, std::string_view extension) {
    const std::string name = FileNameOf(path);
    if (name.size() <= extension.size()) return false;
    return EndsWithNoCase(name, extension);
}

std::optional<platform::File> CreateUserFile(const std::string& path, std::string& error) {
    // Opened without waiting: opening a FIFO for writing would otherwise
    // wait for a reader; it is refused below anyway.
    platform::SystemError failure;
    auto file = platform::File::CreateAtPath(path, failure);
    if (!file) {
        error = failure.fault == platform::Fault::Link
                    ? "is a symbolic link; it is not written through"
                    : "cannot create the file: " + platform::Describe(failure);
        return std::nullopt;
    }
    const auto info = file->Info(failure);
    if (!info || info->kind != platform::FileKind::Regular) {
        error = "is not a regular file; nothing is written to it";
        return std::nullopt;
    }
    return file;
}

bool WriteUserFile(const std::string& path, const void* data, std::size_t size, std::string& error) {
    auto file = CreateUserFile(path, error);
    if (!file) return false;
    platform::SystemError failure;
    bool whole = file->WriteAll(data, size, failure);
    platform::SystemError closing;
    if (!file->Close(closing) && whole) {
        whole = false;
        failure = closing;
    }
    if (whole) return true;
    platform::SystemError ignored;
    platform::RemovePath(path, ignored);
    error = "cannot write the file whole: " + platform::Describe(failure);
    return false;
}

}  // namespace panelcast
