#pragma once
// Reading the files the converter is given. An input may be anything a path
// can name: a FIFO would block the open or the read for ever, a device such
// as /dev/zero never ends. Every input is therefore opened without waiting
// and taken only when it is a regular file, and read no further than its
// reader needs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "converter/platform/file.h"

namespace panelcast {

enum class InputFault {
    None,
    CannotOpen,      // missing, no permission, a folder
    NotRegularFile,  // a FIFO, a socket, a device
    CannotRead,
};

// An open input; closes its descriptor when it goes.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Looks at what path names (following links) and opens it for reading
    // only when it is a regular file, without waiting, so that no device's
    // or FIFO's open takes effect; then looks again at what was opened,
    // which must be that same regular file. On a fault, *error (when
    // given) says what went wrong in words ("is a FIFO, not a regular file;
    // it is not read").
    InputFault Open(const std::string& path, std::string* error);

    // Whether the last Open failed because nothing has the name.
    bool Missing() const { return missing; }

    // The length the file had when it was opened.
    std::uint64_t Size() const { return size; }

    // Whether the file has been written to (its length, the time its
    // contents were last written or, while it has as many names, the time it
    // last changed in any way is not what it was at the open), or can no
    // longer be asked.
    bool Changed() const;

    // Reads up to limit bytes from offset on into bytes (replacing what it
    // held). *more, when given, is set when the file goes on past them.
    InputFault Read(std::uint64_t offset, std::size_t limit, std::string& bytes, std::string* error,
                    bool* more = nullptr);
    // Reads up to size bytes from offset on into memory the caller holds;
    // got says how many there were (fewer only where the file ends).
    InputFault ReadInto(std::uint64_t offset, void* into, std::size_t size, std::size_t& got,
                        std::string* error);

private:
    platform::File file;
    std::uint64_t size = 0;
    platform::FileTime modified;  // when the contents were last written, at the open
    platform::FileTime changed;   // when anything of the file last changed, at the open
    std::uint64_t links = 0;      // how many names it had then
    bool missing = false;
};

// Opens path and reads up to limit bytes from offset on, as above.
InputFault ReadInput(const std::string& path, std::uint64_t offset, std::size_t limit, std::string& bytes,
                     std::string* error, bool* more = nullptr);

}  // namespace panelcast
