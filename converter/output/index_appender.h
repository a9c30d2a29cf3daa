#pragma once
// The appends to the package's index (advertising.index) of one writer
// (converter/output/package_writer.h): each append is whole or cut back to
// where it began, and the index of a run that alone writes the folder is
// held open between appends, an item's entries held back until it ends.
// Not locked: its writer guards it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "converter/platform/file.h"
#include "converter/platform/folder.h"

namespace panelcast {

// Opens the index name in folder for appending, creating it. Whatever
// stands under that name and is not a regular file of its own (a symbolic
// link, a FIFO, a device, a second hard link) is removed first and
// replaced, never written through; *length, when given, is set to the
// length of the file kept.
std::optional<platform::File> OpenIndexReplacing(const platform::Folder& folder, const std::string& name,
                                                 platform::SystemError& error, std::uint64_t* length = nullptr);

class IndexAppender {
public:
    // The output folder, opened when the writer opens it per item; null,
    // with the reason in *error, when it is not open.
    using FolderOf = std::function<const platform::Folder*(std::string* error)>;

    // From the next append on, the index stays open until Release, and an
    // item's entries are held back until it ends (HoldBack).
    void Hold() { held = true; }
    bool Held() const { return held; }
    // Lets the index held open go (the folder is closed or cleared).
    void Release() { index.reset(); }

    // Holds entry back for the item's end, when the index is held; false
    // when it must go in at once.
    bool HoldBack(std::string_view entry);
    // The entries held back, taken (for the item's end).
    std::string TakeHeldBack();
    // Forgets the entries held back (an item taken out).
    void DropHeldBack() { heldBack.clear(); }

    // An append under way: where it begins, and the index opened for it
    // when none is held open.
    struct Append {
        std::uint64_t start = 0;
        std::optional<platform::File> opened;
    };
    // Begins an append; nullopt, with the reason in *error, when the index cannot be opened.
    std::optional<Append> Begin(const FolderOf& folder, std::string* error);
    // Writes entries whole; a short write is cut back to where the append began.
    bool Write(Append& append, std::string_view entries, platform::SystemError& failure);
    // Ends the append, whole or not (failure: why not), keeping the index
    // open when held and closing it otherwise. False, with the reason in
    // *error, when the append or the close failed.
    bool End(Append& append, std::string_view entries, bool whole, const platform::SystemError& failure,
             std::string* error);

    // Cuts the index back to start, where an item taken out began.
    void CutBack(long long start, const FolderOf& folder);

private:
    platform::File& FileOf(Append& append) { return index ? *index : *append.opened; }

    bool held = false;
    std::optional<platform::File> index;  // held open
    long long length = 0;                 // of the index held open, as written
    std::string heldBack;                 // the current item's entries, while the index is held
};

}  // namespace panelcast
