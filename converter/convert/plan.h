#pragma once
// The plan of a conversion: which items, in which order, and which of them
// may write a file of the same name. Nothing is converted here.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "converter/output/report.h"

namespace panelcast {

enum class ConvertKind {
    File,           // a file named by itself: a picture, else a text
    FolderPicture,  // a "*.bmp" entry of a folder
    FolderText,     // a "*.txt" entry of a folder
};

struct ConvertItem {
    ConvertKind kind;
    std::string path;
    // The name its outputs take (NAME.dob, NAME-01.dob, NAME-01.txt) when
    // another input of the run took the one its path gives; empty: that one
    // (PictureNameOf, PageNameOf).
    std::string stem = {};
};

// The items of a source folder in the order they are converted: its
// "*.bmp" entries, then its "*.txt" entries, each in name order, matched
// without regard to case; subfolders are not entered. An empty folder path
// gives none.
std::vector<ConvertItem> PlanFolder(const std::string& folder);

// The items of a source folder for "convert --all": every file directly in
// it (a link counts as what it points to) that is a picture by its
// signature or its name (IsPictureFile), then
// all its other files as texts, each in name order; subfolders are not
// entered.
std::vector<ConvertItem> PlanWholeFolder(const std::string& folder);

// Whether the file at path is a picture, by its signature or, in a format
// without one, by its name (PictureFormatOf): the one test of what a
// file is before it is converted.
bool IsPictureFile(const std::string& path);

struct PlanOptions {
    bool all = false;  // folders give every file (PlanWholeFolder), not only *.bmp and *.txt
};

// The items of "convert PATH..." in the order a serial run converts them: a
// file by itself, a folder as PlanFolder (or PlanWholeFolder) gives it.
std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths,
                                        const PlanOptions& options = {});
// The same, and for each folder that holds other files, a line naming them
// (LeftOutMessage), in the order of the folders; a file that paths also
// names by itself is not left out. The line is a warning, or a failure when
// nothing at all is converted from the folder.
std::vector<ConvertItem> PlanConversion(const std::vector<std::string>& paths, Reporter& reporter,
                                        const PlanOptions& options = {});

// Gives every item whose outputs would take a name an earlier item's take
// the next free "NAME~2", "NAME~3", ... as its stem, with a notice each
// ("b/logo.png is written as logo~2.dob: logo.dob is a/logo.jpg's"), so
// that every input keeps its own files; a file named twice is one input and
// keeps one name. Pictures and texts have names of
// their own (NAME.dob beside NAME-01.txt); a file named by itself whose name
// is shared is looked at (IsPictureFile) to tell which it is. Names compare
// as the system's file names do: on Windows without regard to the case of A
// to Z. PlanConversion with a reporter does this.
void ChooseOutputNames(std::vector<ConvertItem>& items, Reporter& reporter);

// The names the inputs of a run (or of the window's session) have taken,
// as ChooseOutputNames gives them.
class OutputNames {
public:
    // Keeps the name item's path gives free for it: no earlier input is
    // renamed to it.
    void Reserve(const ConvertItem& item, bool picture);
    // The stem item's outputs take (as picture or text): empty for the one
    // its path gives, when no other input has it, else the next free
    // NAME~N, with the notice. The file an earlier call was given gets the
    // stem it got then.
    std::string Take(const ConvertItem& item, bool picture, Reporter& reporter);
    // The next free NAME~N for item's outputs even when no other input has
    // its own name, with the notice "is written as written: why", written
    // naming its first output as the notice shows it (with frames their
    // range).
    std::string TakeAnother(const ConvertItem& item, bool picture, Reporter& reporter,
                            const std::function<std::string(const std::string& stem)>& written,
                            const std::string& why);
    // The package is empty again: every name is free.
    void Clear();

private:
    std::set<std::string> given;   // keys ("dob:" or "txt:" and the name) kept free
    std::set<std::string> owners;  // keys an input's outputs take
    // A key of a name paths give -> the inputs that gave it, with the stems they took.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> takenFrom;
};

// A conflict key that starts with this names files the item may meet but
// does not own: it conflicts with the same key without the mark, never with
// another key that has it.
inline constexpr char kMeetsKey = '~';

// The keys of the files the converter may write for item: "dob:" and the
// base name of its DOB images, "txt:" and the name of its text pages. A
// still picture B.dob meets frame NN of an animation A, A-NN.dob, when B is
// A-NN: it has the key "~dob:A" beside its own "dob:A-NN", so it goes after
// or before A but beside and the other stills numbered like it.
// Two items that could write the same file have conflicting keys.
std::vector<std::string> ConflictKeysOf(const ConvertItem& item);

}  // namespace panelcast
