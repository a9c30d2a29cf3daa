// The show list's edits on real package folders: what is read as an item,
// what each edit leaves, that check calls every result sound, and that a
// refused edit leaves the package byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "converter/output/output_folder.h"
#include "converter/output/package.h"
#include "converter/output/package_check.h"
#include "converter/output/show_edit.h"
#include "tests/support/package_builder.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::TempDir;
using Action = ShowEdit::Action;

// A still, an animation of three frames, a text of two pages and one of one
// page right after it, as the writers lay them down.
const std::string kIndex =
    "photo.dob,3000\n\n"
    "clip-01.dob,100\nclip-02.dob,100\nclip-03.dob,1500\n\n"
    "notes-01.txt,6000\nnotes-02.txt,6000\n"
    "memo-01.txt,6000\n";

// A package folder in a temporary directory of its own, filled from an index text. Reads take
// folder, while EditShowAt takes the parent directory, work. The member order matters: folder is
// computed from work, so work has to be declared first.
struct ShowFolder {
    TempDir work;
    std::string folder = OutputFolderOf(work.Path().string());
    explicit ShowFolder(const std::string& index = kIndex) {
        // The files the index names, and no other.
        testing_support::PackageBuilder package(folder);
        package.Index(index);
        // The files a test index may name. A name that is not in this table, such as missing.dob,
        // is listed in the index but gets no file, which is how a test makes an unsound package.
        const std::pair<const char*, std::string> files[] = {
            {"photo.dob", testing_support::DobImage(8, 4)},
            {"clip-01.dob", testing_support::DobImage(4, 4)},
            {"clip-02.dob", testing_support::DobImage(4, 4)},
            {"clip-03.dob", testing_support::DobImage(4, 4)},
            {"notes-01.txt", "one"},
            {"notes-02.txt", "two"},
            {"memo-01.txt", "memo"},
        };
        // The comma ends the name as it does in an index line, so a file is laid down when
        // "photo.dob," occurs in the index and not when the name is merely part of a longer one.
        for (const auto& [name, bytes] : files)
            if (index.find(std::string(name) + ",") != std::string::npos) package.File(name, bytes);
    }
    std::string Index() const { return ReadFile(fs::path(folder) / kIndexFileName); }
    std::vector<std::string> Files() const { return FileNames(folder); }
    // Reads the package anew on each call, so the items reflect the edits made so far. The check
    // is an EXPECT because gtest's ASSERT macros need a function that returns void; after a
    // failure the caller goes on with whatever was read.
    std::vector<ShowItem> Items() const {
        std::vector<ShowItem> items;
        std::string reason;
        EXPECT_TRUE(ReadShowItems(folder, items, &reason)) << reason;
        return items;
    }
    // Edits items[index] as the list would, through the folder's lock.
    bool Edit(Action action, std::size_t index, const std::string& time, std::string& reason) {
        // Items() is evaluated before EditShowAt runs, so the edit carries the first file and the
        // line count of the item as the folder holds it now, and does not count as stale.
        return EditShowAt(work.Path().string(), ShowEdit::Of(action, Items(), index, time), &reason);
    }
};

TEST(ShowItems, AreTheStillsAnimationsAndTextsInTheirOrderAndWriteBackByteForByte) {
    ShowFolder show;
    const std::vector<ShowItem> items = show.Items();
    struct Expected {
        ShowItemKind kind;
        const char* name;
        std::size_t lines;
        const char* time;
    };
    // The seven lines of kIndex make four items. The animation's time is that of its last frame,
    // 1500, and neither the 100 of the earlier frames nor the sum of 1700.
    const Expected expected[] = {
        {ShowItemKind::Still, "photo", 1, "3000"},
        {ShowItemKind::Animation, "clip", 3, "1500"},
        {ShowItemKind::Text, "notes", 2, "6000"},
        {ShowItemKind::Text, "memo", 1, "6000"},
    };
    // Stops the test on a wrong count, because the loop below uses the same k for both lists.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(items[k].kind, expected[k].kind);
        EXPECT_EQ(ItemName(items[k]), expected[k].name);
        EXPECT_EQ(items[k].entries.size(), expected[k].lines);
        EXPECT_EQ(ItemTime(items[k]), expected[k].time);
    }
    // Reading must lose nothing: the blank lines after stills and animations, and their absence
    // after texts, have to come back from the items alone.
    EXPECT_EQ(IndexText(items), kIndex);
}

TEST(ShowItems, AnUnsoundPackageIsNotReadAndNotEdited) {
    ShowFolder show("photo.dob,3000\n\nmissing.dob,3000\n\n");
    std::vector<ShowItem> items;
    std::string reason;
    EXPECT_FALSE(ReadShowItems(show.folder, items, &reason));
    EXPECT_NE(reason.find("missing.dob"), std::string::npos) << reason;
    // Built by hand because no items could be read. It describes the first line correctly, so the
    // refusal comes from the package's errors and not from an edit that does not fit the show.
    const ShowEdit edit{Action::Remove, 0, "photo.dob", 1, {}};
    EXPECT_FALSE(EditShowAt(show.work.Path().string(), edit, &reason));
    EXPECT_NE(reason.find("has errors"), std::string::npos) << reason;
    EXPECT_EQ(show.Index(), "photo.dob,3000\n\nmissing.dob,3000\n\n");
}

// Each edit gives the index the writers would have written for the show in
// its new order and times, and a package check calls sound.
struct EditCase {
    const char* name;
    Action action;
    // Position in kIndex before the edit, counted from 0: photo, clip, notes, memo.
    std::size_t item;
    // The new display time for SetTime; the other actions leave it empty.
    const char* time;
    const char* index;
    std::vector<std::string> gone;  // files the edit deletes
};

class ShowEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(ShowEditTest, GivesTheIndexOfTheNewShowAndASoundPackage) {
    const EditCase& edit = GetParam();
    ShowFolder show;
    // Taken before the edit. The expected list is this one without the deleted names, in the same
    // order, so a leftover or a missing file shows up as a difference.
    const std::vector<std::string> before = show.Files();
    std::string reason;
    ASSERT_TRUE(show.Edit(edit.action, edit.item, edit.time, reason)) << reason;
    EXPECT_EQ(reason, "");
    EXPECT_EQ(show.Index(), edit.index);
    std::vector<std::string> expected;
    for (const std::string& name : before)
        if (std::find(edit.gone.begin(), edit.gone.end(), name) == edit.gone.end()) expected.push_back(name);
    EXPECT_EQ(show.Files(), expected) << "no scratch file stays, only the item's files go";
    const PackageCheck check = CheckPackage(show.folder);
    EXPECT_TRUE(check.Sound());
    // Warnings are counted on their own, so one of them fails the test whatever Sound() makes of
    // it.
    EXPECT_EQ(check.Count(ProblemKind::Warning), 0u);
}

// The blank line belongs to the item before it: it goes with a removed animation and travels with
// a moved still. Texts have none, so notes-02.txt is followed directly by clip-01.dob once the
// text has moved up. A new time changes just the last line of an animation but both pages of
// notes, and memo right after it keeps its 6000.
INSTANTIATE_TEST_SUITE_P(
    Edits, ShowEditTest,
    ::testing::Values(EditCase{"RemoveAnimation",
                               Action::Remove,
                               1,
                               "",
                               "photo.dob,3000\n\nnotes-01.txt,6000\nnotes-02.txt,6000\nmemo-01.txt,6000\n",
                               {"clip-01.dob", "clip-02.dob", "clip-03.dob"}},
                      EditCase{"RemoveLastText",
                               Action::Remove,
                               3,
                               "",
                               "photo.dob,3000\n\nclip-01.dob,100\nclip-02.dob,100\nclip-03.dob,1500\n\n"
                               "notes-01.txt,6000\nnotes-02.txt,6000\n",
                               {"memo-01.txt"}},
                      EditCase{"MoveTextUpBeforeTheAnimation",
                               Action::MoveUp,
                               2,
                               "",
                               "photo.dob,3000\n\nnotes-01.txt,6000\nnotes-02.txt,6000\n"
                               "clip-01.dob,100\nclip-02.dob,100\nclip-03.dob,1500\n\nmemo-01.txt,6000\n",
                               {}},
                      EditCase{"MoveStillDown",
                               Action::MoveDown,
                               0,
                               "",
                               "clip-01.dob,100\nclip-02.dob,100\nclip-03.dob,1500\n\nphoto.dob,3000\n\n"
                               "notes-01.txt,6000\nnotes-02.txt,6000\nmemo-01.txt,6000\n",
                               {}},
                      EditCase{"TimeOfAStill",
                               Action::SetTime,
                               0,
                               "2500",
                               "photo.dob,2500\n\nclip-01.dob,100\nclip-02.dob,100\nclip-03.dob,1500\n\n"
                               "notes-01.txt,6000\nnotes-02.txt,6000\nmemo-01.txt,6000\n",
                               {}},
                      EditCase{"TimeOfAnAnimationIsItsLastFrames",
                               Action::SetTime,
                               1,
                               "4000",
                               "photo.dob,3000\n\nclip-01.dob,100\nclip-02.dob,100\nclip-03.dob,4000\n\n"
                               "notes-01.txt,6000\nnotes-02.txt,6000\nmemo-01.txt,6000\n",
                               {}},
                      EditCase{"TimeOfATextIsEveryPages",
                               Action::SetTime,
                               2,
                               "9000",
                               "photo.dob,3000\n\nclip-01.dob,100\nclip-02.dob,100\nclip-03.dob,1500\n\n"
                               "notes-01.txt,9000\nnotes-02.txt,9000\nmemo-01.txt,6000\n",
                               {}}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(ShowEdit, MovingTwoTextsApartKeepsEachWholeAndTogetherAgainTheirOrder) {
    // Two texts whose pages follow each other directly stay two items when
    // the later goes first: each page run is its own item.
    ShowFolder show;
    std::string reason;
    // Swaps memo, item 3, with notes, item 2. The pages then run memo-01, notes-01, notes-02, and
    // the next read must still find two texts there.
    ASSERT_TRUE(show.Edit(Action::MoveUp, 3, "", reason)) << reason;
    EXPECT_EQ(show.Index(),
              "photo.dob,3000\n\nclip-01.dob,100\nclip-02.dob,100\nclip-03.dob,1500\n\n"
              "memo-01.txt,6000\nnotes-01.txt,6000\nnotes-02.txt,6000\n");
    // memo is item 2 now, so moving that item down undoes the first step, and the index must equal
    // the original byte for byte.
    ASSERT_TRUE(show.Edit(Action::MoveDown, 2, "", reason)) << reason;
    EXPECT_EQ(show.Index(), kIndex);
}

TEST(ShowEdit, RemovingOneOfTwoItemsThatListTheSameFilesKeepsThemForTheOther) {
    // A text converted twice without clearing: both items name its pages.
    const std::string twice = "memo-01.txt,6000\nphoto.dob,3000\n\nmemo-01.txt,6000\n";
    // Three items: memo, photo and memo again, the first and the last sharing one file on disk.
    ShowFolder show(twice);
    std::string reason;
    // Removing item 0 takes its line out, but the last line still names memo-01.txt. Deleting the
    // file here would leave that line without its page.
    ASSERT_TRUE(show.Edit(Action::Remove, 0, "", reason)) << reason;
    EXPECT_EQ(show.Index(), "photo.dob,3000\n\nmemo-01.txt,6000\n");
    EXPECT_TRUE(fs::exists(fs::path(show.folder) / "memo-01.txt"));
    // The remaining memo has moved from item 2 to item 1. No line names the page after this edit,
    // so now the file goes too.
    ASSERT_TRUE(show.Edit(Action::Remove, 1, "", reason)) << reason;
    EXPECT_EQ(show.Index(), "photo.dob,3000\n\n");
    EXPECT_FALSE(fs::exists(fs::path(show.folder) / "memo-01.txt"));
}

TEST(ShowEdit, TheLastItemRemovedLeavesAnEmptyIndexThatCheckCallsSound) {
    ShowFolder show("photo.dob,3000\n\n");
    std::string reason;
    ASSERT_TRUE(show.Edit(Action::Remove, 0, "", reason)) << reason;
    EXPECT_EQ(show.Index(), "");
    // The index file itself stays, empty, and the picture is gone.
    EXPECT_EQ(show.Files(), std::vector<std::string>{kIndexFileName});
    EXPECT_TRUE(CheckPackage(show.folder).Sound());
}

// What is refused changes nothing: the index stays byte for byte.
TEST(ShowEdit, RefusedEditsSayWhyAndLeaveThePackage) {
    struct Refused {
        ShowEdit edit;
        // A part of the reason that the refusal has to contain.
        const char* says;
    };
    // The folder is a temporary that ends with this statement. The items still fit the folders
    // made in the loop below, because each of those is built from the same kIndex.
    const std::vector<ShowItem> items = ShowFolder().Items();
    auto of = [&](Action action, std::size_t index, std::string time = {}) {
        return ShowEdit::Of(action, items, index, std::move(time));
    };
    // Two edits that point at an existing item but describe it wrongly: item 1 starts with
    // clip-01.dob and has three lines. Either mismatch alone must be enough to refuse the edit,
    // since the position could mean another item by now.
    ShowEdit stale = of(Action::Remove, 1);
    stale.firstFile = "photo.dob";
    ShowEdit shorter = of(Action::Remove, 1);
    shorter.lines = 2;
    // Item 4 is one past the last, so that edit is written out by hand instead of being derived
    // from an item. The refused times cover an empty one, zero, a leading zero, a letter, a sign
    // and 1000000000, the first number with ten digits.
    const Refused cases[] = {
        {of(Action::MoveUp, 0), "photo is the first item already"},
        {of(Action::MoveDown, 3), "memo is the last item already"},
        {stale, "the show has changed since it was read"},
        {shorter, "the show has changed since it was read"},
        {ShowEdit{Action::Remove, 4, "x.dob", 1, {}}, "the show has changed since it was read"},
        {of(Action::SetTime, 0, ""), "\"\" is no display time"},
        {of(Action::SetTime, 0, "0"), "\"0\" is no display time"},
        {of(Action::SetTime, 0, "0100"), "is no display time"},
        {of(Action::SetTime, 0, "12a"), "is no display time"},
        {of(Action::SetTime, 0, "-5"), "is no display time"},
        {of(Action::SetTime, 0, "1000000000"), "is no display time"},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.says);
        // A new folder for each case, so that an edit let through by mistake cannot spoil the
        // cases after it.
        ShowFolder show;
        const std::vector<std::string> files = show.Files();
        std::string reason;
        EXPECT_FALSE(EditShowAt(show.work.Path().string(), refused.edit, &reason));
        EXPECT_NE(reason.find(refused.says), std::string::npos) << reason;
        EXPECT_EQ(show.Index(), kIndex);
        EXPECT_EQ(show.Files(), files);
    }
    // The two ends of the accepted range, next to the refused 0 and 1000000000 above.
    EXPECT_TRUE(IsDisplayTime("999999999"));
    EXPECT_TRUE(IsDisplayTime("1"));
}

TEST(ShowEdit, WaitsForNoOtherRunAndChangesNothingWhileOneHoldsTheLock) {
    ShowFolder show;
    std::string error;
    // Stands for the other run: it opens the folder and holds the lock until it is reset.
    auto other = OpenRealFolder(show.folder, false, &error);
    ASSERT_TRUE(other) << error;
    ASSERT_EQ(LockRealFolder(*other, false, &error), platform::Folder::LockResult::Taken) << error;
    std::string reason;
    EXPECT_FALSE(show.Edit(Action::Remove, 0, "", reason));
    EXPECT_NE(reason.find("another run is writing into the output folder"), std::string::npos) << reason;
    EXPECT_EQ(show.Index(), kIndex);
    // Lets go of the lock. The same edit then succeeds, which shows that the lock was what stopped
    // it.
    other.reset();
    EXPECT_TRUE(show.Edit(Action::Remove, 0, "", reason)) << reason;
}

// A disk too full for the new index: the edit is refused, and the old
// index stays byte for byte, with no scratch file beside it.
TEST(ShowEdit, ADiskTooFullForTheNewIndexLeavesTheOldOne) {
    TempDir work;
    const fs::path folder = work.Path() / "adv";
    // The package folder is itself a small disk of five blocks of 4096 bytes. It is declared after
    // work and so is destroyed before the directory that contains it.
    testing_support::ScratchMount disk(folder, 5 * 4096);
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    // 600 items that name one picture: an index of three of the disk's five
    // pages, the picture a fourth.
    std::string index;
    // Each item is 16 bytes, so 600 of them make 9600 bytes, which take three blocks.
    for (int k = 0; k < 600; ++k) index += "photo.dob,3000\n\n";
    testing_support::PackageBuilder(folder).Dob("photo.dob", 8, 4).Index(index);
    std::vector<ShowItem> items;
    std::string reason;
    ASSERT_TRUE(ReadShowItems(folder.string(), items, &reason)) << reason;
    // "2000" is as long as "3000", so the new index needs three blocks as well while one is free.
    // It cannot be written beside the old one.
    EXPECT_FALSE(EditShowAt(work.Path().string(), ShowEdit::Of(Action::SetTime, items, 0, "2000"), &reason));
    EXPECT_NE(reason.find("the new index cannot be"), std::string::npos) << reason;
    EXPECT_EQ(ReadFile(folder / kIndexFileName), index);
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{kIndexFileName, "photo.dob"}));
}

}  // namespace
}  // namespace panelcast
