#pragma once
// The package's items as the window's show list gives them, and the edits
// made there: an item taken out, moved, or given another display time. The
// writers only ever append to the index; an edit instead rewrites it whole,
// under a scratch name that is then renamed over the old one, so that a
// crash leaves the old show or the new one, never a mix. The package is
// untouched until an edit is made.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "converter/output/package_check.h"
#include "converter/platform/folder.h"

namespace panelcast {

// The items of a show: a still (one DOB image), an animation (its frames'
// DOB images) or a text (its pages).
enum class ShowItemKind { Still, Animation, Text };

struct ShowItem {
    ShowItemKind kind = ShowItemKind::Still;
    std::vector<IndexEntry> entries;  // its index lines, in their order
};

// Whether entry begins an item of its own after previous, the entry before
// it in the index (as the panel plays it): a picture after the empty line
// that closed a group, or after a text page; a text page after a picture,
// or one that is not the next page of the same text.
bool StartsShowItem(const IndexEntry& previous, const IndexEntry& entry);

// The index lines of a sound package grouped into items, in their order.
std::vector<ShowItem> GroupShowItems(const std::vector<IndexEntry>& entries);

// Reads the package in folder (the output folder "adv") into items. False,
// with the checker's first error in *error, when the package is not sound:
// it is not edited then. A folder without an index has no items.
bool ReadShowItems(const std::string& folder, std::vector<ShowItem>& items, std::string* error);

// What the show list names an item by: the text's or the picture's name
// ("notes" for notes-01.txt ..., "clip" for clip-01.dob ..., "photo" for
// photo.dob).
std::string ItemName(const ShowItem& item);
// "still", "animation" or "text".
const char* ItemKindName(ShowItemKind kind);
// The display time the list shows and an edit sets: a still's, an
// animation's last frame (the time it stays at its end, as the settings
// file's DynamicGifLastPicPlayTime sets it), a text's pages (the first
// page's, as written).
std::string ItemTime(const ShowItem& item);

// A display time an edit may set: decimal milliseconds, 1 to 999999999,
// without sign or leading zero.
bool IsDisplayTime(std::string_view time);

// The index that plays items, byte for byte as the writers write each
// item's lines: "NAME,TIME\n" each, and the empty line after a picture group.
std::string IndexText(const std::vector<ShowItem>& items);

// One edit of the show list. The item it is about is named by its place and
// by its first file and its number of lines, as the list read them: when the
// package no longer has that item there, nothing is changed.
struct ShowEdit {
    enum class Action { Remove, MoveUp, MoveDown, SetTime };
    Action action = Action::Remove;
    std::size_t item = 0;
    std::string firstFile;
    std::size_t lines = 0;
    std::string time;  // for SetTime

    // The edit of items[index], as the list shows it.
    static ShowEdit Of(Action action, const std::vector<ShowItem>& items, std::size_t index,
                       std::string time = {});
};

// The files of removed that no line of remaining names (an item converted
// twice lists the same files twice): what taking it out deletes.
std::vector<std::string> FilesToDelete(const ShowItem& removed, const std::vector<ShowItem>& remaining);

// Applies edit to items; false, with the reason in *error, when it cannot
// be (the item is not where the edit says, a move past either end, a time
// that is no display time). removedFiles gets the files Remove deletes.
bool EditItems(std::vector<ShowItem>& items, const ShowEdit& edit, std::vector<std::string>& removedFiles,
               std::string* error);

// Applies edit to the package in dir, the output folder opened at folder
// (its path), whose lock the caller holds: reads the
// items, writes the new index under a scratch name and renames it over the
// old one, then deletes the files of an item taken out. False, with the
// reason (about folder) in *error, when nothing was changed; an edit whose
// files could not all be deleted is made, and *error says which stayed.
bool ApplyShowEdit(const platform::Folder& dir, const std::string& folder, const ShowEdit& edit,
                   std::string* error);

// The same for the output folder of currentDir, opened and locked here as
// the writers do: while another run holds its lock, nothing is changed.
bool EditShowAt(const std::string& currentDir, const ShowEdit& edit, std::string* error);

}  // namespace panelcast
