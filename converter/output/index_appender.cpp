/*
 * Appends entries to the index and cuts a failed write back to where it began. The order is Begin,
 * Write, End: Begin fixes the start offset, Write needs it for the cut, and End keeps or closes
 * the file. Once held is set, End moves the opened file into index and later appends go on from
 * the tracked length; otherwise each append opens and closes its own file. CutBack takes out
 * entries that are already written.
 */
#include "converter/output/index_appender.h"

#include <utility>

#include "converter/output/package.h"

namespace panelcast {

using platform::Describe;
using platform::Fault;
using platform::File;
using platform::FileKind;
using platform::Folder;
using platform::SystemError;

std::optional<File> OpenIndexReplacing(const Folder& folder, const std::string& name, SystemError& error,
                                       std::uint64_t* length) {
    // Opened as it stands, without waiting, and looked at.
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto file = folder.OpenForAppending(name, error);
        if (file) {
            const auto info = file->Info(error);
            if (info && info->kind == FileKind::Regular && info->links <= 1) {
                // The file is ours; writes to it may block on a full pipe no more.
                file->SetBlocking();
                if (length) *length = info->size;
                return file;
            }
        } else if (error.fault != Fault::Exists && error.fault != Fault::Link &&
                   error.fault != Fault::NoReader && error.fault != Fault::WouldBlock) {
            // Only the four faults listed lead on to the removal; after any other, what stands
            // under the name is left alone.
            return std::nullopt;
        }
        // A folder in the way stays, and the creation fails with its reason.
        if (!folder.Remove(name, error) && error.fault != Fault::NotFound) return std::nullopt;
    }
    // Four rounds brought no usable file. The bound keeps a name that is taken again after each
    // removal from looping forever.
    error = platform::ErrorOf(Fault::Exists);
    return std::nullopt;
}

bool IndexAppender::HoldBack(std::string_view entry) {
    if (!held) return false;
    heldBack.append(entry);
    return true;
}

std::string IndexAppender::TakeHeldBack() {
    std::string entries;
    // The swap leaves heldBack empty for the next item.
    entries.swap(heldBack);
    return entries;
}

std::optional<IndexAppender::Append> IndexAppender::Begin(const FolderOf& folder, std::string* error) {
    Append append;
    if (index) {
        // The tracked length serves as the start, without asking the file; append.opened stays
        // empty, as FileOf picks index.
        append.start = static_cast<std::uint64_t>(length);
        return append;
    }
    std::string reason;
    const Folder* dir = folder(&reason);
    if (!dir) {
        if (error) *error = "cannot open the index: " + reason;
        return std::nullopt;
    }
    SystemError failure;
    append.opened = OpenIndexReplacing(*dir, kIndexFileName, failure, &append.start);
    if (!append.opened) {
        if (error) *error = Describe("cannot open the index: ", failure);
        return std::nullopt;
    }
    return append;
}

bool IndexAppender::Write(Append& append, std::string_view entries, SystemError& failure) {
    File& file = FileOf(append);
    const bool whole = file.WriteAll(entries.data(), entries.size(), failure);
    // A short append leaves a torn line; cut the file back to where it was.
    SystemError ignored;
    // The outcome of the cut is dropped so that failure still tells why the write fell short.
    if (!whole) (void)file.Truncate(append.start, ignored);
    return whole;
}

bool IndexAppender::End(Append& append, std::string_view entries, bool whole, const SystemError& failure,
                        std::string* error) {
    if (held) {
        // Kept open for the next append, which writes where this one ends.
        if (append.opened) {
            index = std::move(append.opened);
            // Moving from an optional leaves it engaged, so it is emptied explicitly.
            append.opened.reset();
        }
        // entries must be the text given to Write, for its size moves the length on: a start of
        // 120 and 40 bytes give 160, a failed write 120.
        length = static_cast<long long>(append.start + (whole ? entries.size() : 0));
        if (whole) return true;
        if (error) *error = Describe("cannot append to the index: ", failure);
        return false;
    }
    SystemError closing;
    // Closed after a failed write too, whose reason is then the one reported.
    const bool closed = FileOf(append).Close(closing);
    if (!whole) {
        if (error) *error = Describe("cannot append to the index: ", failure);
        return false;
    }
    if (!closed) {
        if (error) *error = Describe("cannot close the index: ", closing);
        return false;
    }
    return true;
}

void IndexAppender::CutBack(long long start, const FolderOf& folder) {
    SystemError ignored;
    if (index) {
        // This only shortens: a length of 160 is cut to a start of 120, one at or below start is
        // left. length follows only a cut that succeeded, as the next append begins there.
        if (length > start && index->Truncate(static_cast<std::uint64_t>(start), ignored)) length = start;
        return;
    }
    const Folder* dir = folder(nullptr);
    if (!dir) return;
    auto file = dir->OpenForWriting(kIndexFileName, ignored);
    if (!file) return;
    const auto info = file->Info(ignored);
    // The same rule for an index opened just for the cut; its size is asked of the file, since no
    // length is tracked. Failures on this path are silent.
    if (info && info->kind == FileKind::Regular && info->size > static_cast<std::uint64_t>(start))
        (void)file->Truncate(static_cast<std::uint64_t>(start), ignored);
}

}  // namespace panelcast
