#include "converter/output/input_file.h"

#include <algorithm>

namespace panelcast {
namespace {

using platform::FileKind;

const char* KindOf(FileKind kind) {
    switch (kind) {
        case FileKind::Fifo: return "a FIFO";
        case FileKind::CharacterDevice: return "a character device";
        case FileKind::BlockDevice: return "a block device";
        case FileKind::Socket: return "a socket";
        default: return "not a file";
    }
}

// None for a regular file; else the fault, with *error in words.
InputFault Refuse(const platform::FileInfo& info, std::string* error) {
    if (info.kind == FileKind::Folder) {
        if (error)
            *error =
                "cannot open the file: " + platform::Describe(platform::ErrorOf(platform::Fault::IsFolder));
        return InputFault::CannotOpen;
    }
    if (info.kind != FileKind::Regular) {
        if (error) *error = std::string("is ") + KindOf(info.kind) + ", not a regular file; it is not read";
        return InputFault::NotRegularFile;
    }
    return InputFault::None;
}

}  // namespace

InputFault InputFile::Open(const std::string& path, std::string* error) {
    file = {};
    missing = false;
    platform::SystemError failure;
    // Looked at before it is opened: opening a device can do something of
    // its own (a tape rewinds, a terminal line is taken, a FIFO's writer is
    // let go), so nothing but a regular file is opened at all. Links are
    // followed, as an input named through one is meant.
    const auto named = platform::InfoOfPath(path, platform::Links::Follow, failure);
    if (!named) {
        missing = failure.fault == platform::Fault::NotFound;
        if (error) *error = "cannot open the file: " + platform::Describe(failure);
        return InputFault::CannotOpen;
    }
    if (const InputFault fault = Refuse(*named, error); fault != InputFault::None) return fault;
    auto opened = platform::File::OpenForReading(path, failure);
    if (!opened) {
        missing = failure.fault == platform::Fault::NotFound;
        if (error) *error = "cannot open the file: " + platform::Describe(failure);
        return InputFault::CannotOpen;
    }
    // And again after: something else put under the name in between is
    // not read either.
    const auto info = opened->Info(failure);
    if (!info) {
        if (error) *error = "cannot open the file: " + platform::Describe(failure);
        return InputFault::CannotOpen;
    }
    if (const InputFault fault = Refuse(*info, error); fault != InputFault::None) return fault;
    if (!info->SameFileAs(*named)) {
        if (error) *error = "was replaced by another file while it was opened; it is not read";
        return InputFault::CannotOpen;
    }
    file = std::move(*opened);
    size = info->size;
    modified = info->modified;
    changed = info->changed;
    links = info->links;
    return InputFault::None;
}

bool InputFile::Changed() const {
    if (!file.IsOpen()) return true;
    platform::SystemError failure;
    const auto info = file.Info(failure);
    if (!info || info->size != size || info->modified != modified) return true;
    // The time of any change moves with every write and cannot be set back,
    // as the time of the last write can (touch -r, rsync -t). It also moves
    // when a name of the file goes or comes, as when another file is put in
    // its place, which leaves this one as it was.
    return info->changed != changed && info->links == links;
}

InputFault InputFile::Read(std::uint64_t offset, std::size_t limit, std::string& bytes, std::string* error,
                           bool* more) {
    bytes.clear();
    if (more) *more = false;
    if (!file.IsOpen()) {
        if (error)
            *error =
                "cannot read the file: " + platform::Describe(platform::ErrorOf(platform::Fault::Closed));
        return InputFault::CannotRead;
    }
    // Memory for what the file held at the open and a little more, not for
    // the whole limit: a small index read under a limit of 64 MiB costs its
    // own length. The file may have grown since it was opened: while a read
    // fills what is there, more is asked for, up to the limit; one byte past
    // the limit tells whether it goes on.
    const std::size_t want = limit + (more ? 1 : 0);
    const std::uint64_t held = size > offset ? size - offset : 0;
    std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(want, held + 4096));
    std::size_t got = 0;
    for (;;) {
        bytes.resize(capacity);
        platform::SystemError failure;
        const auto read = file.ReadAt(offset + got, bytes.data() + got, capacity - got, failure);
        if (!read) {
            if (error) *error = "cannot read the file: " + platform::Describe(failure);
            bytes.clear();
            return InputFault::CannotRead;
        }
        got += *read;
        if (got < capacity || capacity == want) break;
        capacity = capacity > want / 2 ? want : capacity * 2;
    }
    if (more && got > limit) {
        *more = true;
        got = limit;
    }
    bytes.resize(got);
    return InputFault::None;
}

InputFault InputFile::ReadInto(std::uint64_t offset, void* into, std::size_t size, std::size_t& got,
                               std::string* error) {
    got = 0;
    if (!file.IsOpen()) {
        if (error)
            *error =
                "cannot read the file: " + platform::Describe(platform::ErrorOf(platform::Fault::Closed));
        return InputFault::CannotRead;
    }
    platform::SystemError failure;
    const auto read = file.ReadAt(offset, into, size, failure);
    if (!read) {
        if (error) *error = "cannot read the file: " + platform::Describe(failure);
        return InputFault::CannotRead;
    }
    got = *read;
    return InputFault::None;
}

InputFault ReadInput(const std::string& path, std::uint64_t offset, std::size_t limit, std::string& bytes,
                     std::string* error, bool* more) {
    InputFile file;
    const InputFault fault = file.Open(path, error);
    if (fault != InputFault::None) {
        bytes.clear();
        return fault;
    }
    return file.Read(offset, limit, bytes, error, more);
}

}  // namespace panelcast
