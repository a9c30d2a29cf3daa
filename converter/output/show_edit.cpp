/*
 * Turns the package's index lines into show items, changes one item and writes the index back
 * whole. EditShowAt opens and locks the output folder, and ApplyShowEdit then reads the items
 * anew, lets EditItems change them in memory, and publishes the text from IndexText over the old
 * index. Files of a removed item are deleted last, when the index no longer names them. The lock
 * must be held from the reading to the deleting, so that no other run taking it can change the
 * index in between.
 */
#include "converter/output/show_edit.h"

#include <algorithm>
#include <set>
#include <utility>

#include "converter/output/output_folder.h"
#include "converter/output/package.h"
#include "converter/output/scratch_file.h"

namespace panelcast {

namespace {

// Case matters here, and an entry with any other ending is handled as a text page.
bool IsPicture(const IndexEntry& entry) { return entry.name.ends_with(".dob"); }

std::string WithoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

bool StartsShowItem(const IndexEntry& previous, const IndexEntry& entry) {
    if (IsPicture(entry))
        // A gap in the line numbers is the empty line that closes a group.
        return entry.line > previous.line + 1 || !IsPicture(previous);
    if (IsPicture(previous)) return true;
    const auto page = ParseNumberedName(entry.name, ".txt");
    const auto previousPage = ParseNumberedName(previous.name, ".txt");
    // "notes-02.txt" after "notes-01.txt" continues the text. A repeated or skipped number,
    // another stem, or a name that does not parse as numbered starts a new item.
    return !(page && previousPage && page->stem == previousPage->stem &&
             page->number == previousPage->number + 1);
}

std::vector<ShowItem> GroupShowItems(const std::vector<IndexEntry>& entries) {
    std::vector<ShowItem> items;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // The test for k == 0 comes first, so entries[k - 1] is not read before the start.
        if (k == 0 || StartsShowItem(entries[k - 1], entries[k])) {
            items.emplace_back();
            items.back().kind = IsPicture(entries[k]) ? ShowItemKind::Still : ShowItemKind::Text;
        }
        ShowItem& item = items.back();
        item.entries.push_back(entries[k]);
        // A picture group starts as a still and becomes an animation with its second line; one
        // line alone cannot show which it is.
        if (item.kind == ShowItemKind::Still && item.entries.size() > 1) item.kind = ShowItemKind::Animation;
    }
    return items;
}

bool ReadShowItems(const std::string& folder, std::vector<ShowItem>& items, std::string* error) {
    std::vector<IndexEntry> entries;
    const PackageCheck check =
        CheckPackage(folder, [&](const IndexEntry& entry, const PackageCheck&) { entries.push_back(entry); });
    // Cleared before the result is looked at, so a package that is refused leaves items empty.
    items.clear();
    if (!check.Sound()) {
        for (const CheckFinding& finding : check.findings)
            if (finding.severity == ProblemKind::Failure) {
                if (error) *error = DescribeFinding(folder, finding);
                break;
            }
        return false;
    }
    items = GroupShowItems(entries);
    return true;
}

std::string ItemName(const ShowItem& item) {
    if (item.entries.empty()) return {};
    const std::string& first = item.entries.front().name;
    const char* extension = item.kind == ShowItemKind::Text ? ".txt" : ".dob";
    // A still keeps its number: "photo-01.dob" is named "photo-01" as a still but "photo" as the
    // first frame of an animation. A name that does not parse falls through to the plain one.
    if (item.kind != ShowItemKind::Still)
        if (const auto numbered = ParseNumberedName(first, extension)) return numbered->stem;
    return WithoutExtension(first);
}

const char* ItemKindName(ShowItemKind kind) {
    switch (kind) {
        case ShowItemKind::Still: return "still";
        case ShowItemKind::Animation: return "animation";
        case ShowItemKind::Text: return "text";
    }
    return "";
}

std::string ItemTime(const ShowItem& item) {
    if (item.entries.empty()) return {};
    // Must pick the entry that SetTime in EditItems changes, or the list would not show the time
    // just set.
    return item.kind == ShowItemKind::Animation ? item.entries.back().time : item.entries.front().time;
}

bool IsDisplayTime(std::string_view time) {
    // Refusing a leading zero rules out "0" as well as "007".
    if (time.empty() || time.size() > 9 || time.front() == '0') return false;
    return std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string IndexText(const std::vector<ShowItem>& items) {
    std::string text;
    for (const ShowItem& item : items) {
        for (const IndexEntry& entry : item.entries) text += entry.name + "," + entry.time + "\n";
        // This empty line makes the gap in line numbers that StartsShowItem looks for. Without it
        // two stills in a row would be read back as one animation. A still and a one-page text
        // give "photo.dob,5000\n\nnotes-01.txt,3000\n".
        if (item.kind != ShowItemKind::Text) text += "\n";
    }
    return text;
}

ShowEdit ShowEdit::Of(Action action, const std::vector<ShowItem>& items, std::size_t index,
                      std::string time) {
    ShowEdit edit;
    edit.action = action;
    edit.item = index;
    // For an index out of range, lines stays 0. Should the package have grown an item at that
    // place by the time of the edit, EditItems still refuses, because a grouped item has at least
    // one line.
    if (index < items.size() && !items[index].entries.empty()) {
        edit.firstFile = items[index].entries.front().name;
        edit.lines = items[index].entries.size();
    }
    edit.time = std::move(time);
    return edit;
}

std::vector<std::string> FilesToDelete(const ShowItem& removed, const std::vector<ShowItem>& remaining) {
    // Names still in use by other items. When a picture was converted twice, taking out one copy
    // deletes nothing.
    std::set<std::string, std::less<>> kept;
    for (const ShowItem& item : remaining)
        for (const IndexEntry& entry : item.entries) kept.insert(entry.name);
    std::vector<std::string> files;
    std::set<std::string, std::less<>> seen;
    for (const IndexEntry& entry : removed.entries)
        if (!kept.contains(entry.name) && seen.insert(entry.name).second) files.push_back(entry.name);
    return files;
}

bool EditItems(std::vector<ShowItem>& items, const ShowEdit& edit, std::vector<std::string>& removedFiles,
               std::string* error) {
    removedFiles.clear();
    // The range test must come first, as the others index into items. A refusal here or below
    // leaves items as they were.
    if (edit.item >= items.size() || items[edit.item].entries.size() != edit.lines ||
        items[edit.item].entries.front().name != edit.firstFile) {
        if (error) *error = "the show has changed since it was read; nothing is changed";
        return false;
    }
    ShowItem& item = items[edit.item];
    switch (edit.action) {
        case ShowEdit::Action::Remove: {
            // Moved out before the erase, after which the reference item no longer stands for this
            // entry.
            ShowItem removed = std::move(item);
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(edit.item));
            removedFiles = FilesToDelete(removed, items);
            return true;
        }
        case ShowEdit::Action::MoveUp:
            if (edit.item == 0) {
                if (error) *error = ItemName(item) + " is the first item already";
                return false;
            }
            std::swap(items[edit.item - 1], item);
            return true;
        case ShowEdit::Action::MoveDown:
            if (edit.item + 1 >= items.size()) {
                if (error) *error = ItemName(item) + " is the last item already";
                return false;
            }
            std::swap(items[edit.item + 1], item);
            return true;
        case ShowEdit::Action::SetTime:
            if (!IsDisplayTime(edit.time)) {
                if (error)
                    *error = "\"" + edit.time +
                             "\" is no display time: give whole milliseconds from 1 to 999999999";
                return false;
            }
            // An animation's other frames keep their times; a still or a text gets the new time on
            // each of its lines.
            if (item.kind == ShowItemKind::Animation)
                item.entries.back().time = edit.time;
            else
                for (IndexEntry& entry : item.entries) entry.time = edit.time;
            return true;
    }
    return false;
}

bool ApplyShowEdit(const platform::Folder& dir, const std::string& folder, const ShowEdit& edit,
                   std::string* error) {
    std::vector<ShowItem> items;
    std::string why;
    // Read from the folder again, not taken from the list the user saw, so that EditItems can
    // compare the edit with what is there now.
    if (!ReadShowItems(folder, items, &why)) {
        if (error) *error = "the package has errors and is not edited (" + why + ")";
        return false;
    }
    std::vector<std::string> removedFiles;
    // Comes before any file is made, so a refused edit leaves the folder untouched.
    if (!EditItems(items, edit, removedFiles, error)) return false;

    const std::string text = IndexText(items);
    platform::SystemError failure;
    auto scratch = ScratchFile::Create(dir, ScratchPrefixOf("new"), 10, failure);
    if (!scratch) {
        if (error) *error = "the new index cannot be made: " + platform::Describe(failure);
        return false;
    }
    // Publish runs only after the data was written whole and the file closed; a failure of either
    // leaves the old index in place, and Discard removes the scratch file.
    if (!scratch->WriteWhole(text.data(), text.size(), failure) ||
        !scratch->Publish(dir, kIndexFileName, failure)) {
        scratch->Discard(dir);
        if (error) *error = "the new index cannot be written: " + platform::Describe(failure);
        return false;
    }
    // Only now that no line names them: a crash before leaves the old show
    // whole, one after leaves files of no line, which check points out.
    std::vector<std::string> stayed;
    // Kept apart because later Remove calls write into failure, while the message pairs the first
    // file that stayed with its own reason.
    platform::SystemError firstFailure;
    // A file already gone counts as deleted. Other failures do not stop the loop, so as many files
    // as possible go.
    for (const std::string& name : removedFiles)
        if (!dir.Remove(name, failure) && failure.fault != platform::Fault::NotFound) {
            if (stayed.empty()) firstFailure = failure;
            stayed.push_back(name);
        }
    // The edit is in force from here on, so the result is true even when files stayed; a caller
    // learns of them from the text alone. Three left over read as the first name, its reason and
    // "(and 2 more files)".
    if (error) error->clear();
    if (error && !stayed.empty())
        *error = stayed.front() + " cannot be deleted: " + platform::Describe(firstFailure) +
                 (stayed.size() > 1 ? " (and " + std::to_string(stayed.size() - 1) + " more files)" : "");
    return true;
}

bool EditShowAt(const std::string& currentDir, const ShowEdit& edit, std::string* error) {
    const std::string folder = OutputFolderOf(currentDir);
    auto dir = OpenRealFolder(folder, /*create=*/false, error);
    if (!dir) return false;
    // Does not wait for the lock: a busy folder is reported at once.
    switch (LockRealFolder(*dir, /*wait=*/false, error)) {
        case platform::Folder::LockResult::Taken: break;
        case platform::Folder::LockResult::Busy:
            if (error) *error = "another run is writing into the output folder; nothing is changed";
            return false;
        case platform::Folder::LockResult::Failed: return false;
    }
    return ApplyShowEdit(*dir, folder, edit, error);
}

}  // namespace panelcast
