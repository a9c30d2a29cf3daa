/*
 * Checks how an output package names its files and lays out its index. The naming tests compare
 * returned strings: work folder to output paths, source path to base name, and frame index to a
 * ".bmp" capture name, then to a ".dob" name that must parse back to the same number. The index
 * tests build entry lines with the line functions, append them through an OutputFolderWriter in a
 * temporary folder and read the file back. A writer built the default way must be opened before it
 * appends.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "converter/output/package.h"
#include "converter/output/package_writer.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

// For items whose warnings no test looks at.
SilentReporter silent;

using testing_support::Native;
using testing_support::ReadFile;
using testing_support::TempDir;

// The folder form has no trailing separator and the directory form has one, so a file name can be
// appended to the latter directly. A root work folder must not give a doubled separator, and the
// settings file lies beside "adv", not in it.
TEST(PackageNamesTest, FoldersAndFiles) {
    EXPECT_EQ(OutputFolderOf(Native("/home/u/work")), Native("/home/u/work/adv"));
    EXPECT_EQ(OutputDirOf(Native("/home/u/work")), Native("/home/u/work/adv/"));
    EXPECT_EQ(OutputDirOf(Native("/")), Native("/adv/"));
    EXPECT_EQ(IndexPathOf("/home/u/work/adv/"), "/home/u/work/adv/advertising.index");
    EXPECT_EQ(SettingsPathOf(Native("/home/u/work")), Native("/home/u/work/advTimeSetting.ini"));
    EXPECT_EQ(FileNameOf("/a/b/anim-03.dob"), "anim-03.dob");
    EXPECT_EQ(FileNameOf("plain"), "plain");
}

// The two expected names differ in one row, "/in/.txt": the picture keeps ".txt" while the page
// name is empty.
struct OutputNameCase {
    const char* path;
    const char* pictureName;
    const char* pageName;
};

// Pictures and pages take one rule; a file without an extension keeps its
// whole name, so two such pictures never meet on the hidden name ".dob".
TEST(OutputNameTest, TheFileNameWithoutAFinalExtensionOfUpToFiveCharacters) {
    // The limit of five counts the dot: ".text" and ".jpeg" are exactly five and are cut off. The
    // lone dot of "notes." is cut off too.
    for (const auto& c : std::vector<OutputNameCase>{
             {"/in/notes.txt", "notes", "notes"},
             {"/in/readme.TXT", "readme", "readme"},
             {"/in/a.b.txt", "a.b", "a.b"},
             {"anim.gif", "anim", "anim"},
             {"/in/clip.bmp.gif", "clip.bmp", "clip.bmp"},
             {"/in/.txt", ".txt", ""},  // a text ".txt" keeps the empty page name it always had
             {"/in/README", "README", "README"},
             {"noext", "noext", "noext"},
             {"/in/a.text", "a", "a"},
             {"/in/a.jpeg", "a", "a"},
             {"/in/v1.2.final", "v1.2.final", "v1.2.final"},  // ".final" is six characters: no extension
             {"/in/notes.", "notes", "notes"},
             {"/in/.profile", ".profile", ".profile"},  // a hidden file's name, not an extension
             {"/in/.env", ".env", ".env"},
             {"/in/.notes.txt", ".notes", ".notes"},
             {"/in.d/README", "README", "README"},  // a dot in the folder is not the name's
             {"d.v2/photo", "photo", "photo"},
         }) {
        EXPECT_EQ(PictureNameOf(c.path), c.pictureName) << c.path;
        EXPECT_EQ(PageNameOf(c.path), c.pageName) << c.path;
    }
}

struct FrameNameCase {
    unsigned frameIndex;
    const char* dobName;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameNameCase; without it a failure prints the struct's raw bytes.
void PrintTo(const FrameNameCase& c, std::ostream* os) { *os << "frame index " << c.frameIndex; }

class FrameNameTest : public ::testing::TestWithParam<FrameNameCase> {};

TEST_P(FrameNameTest, NumbersHaveAtLeastTwoDigits) {
    // The index counts from 0 and the name from 1: index 8 gives "anim-09", index 99 gives
    // "anim-100".
    const std::string capture = FrameCaptureName("/w/adv/", "anim", GetParam().frameIndex);
    EXPECT_EQ(capture.substr(capture.size() - 4), ".bmp");
    EXPECT_EQ(DobPathOf(capture), std::string("/w/adv/") + GetParam().dobName);
    // Read back by the same rule, as check and -j's conflict keys read it.
    const auto parts = ParseNumberedName(GetParam().dobName, ".dob");
    // Stops the test here on an empty result, since the next lines dereference it.
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->stem, "anim");
    EXPECT_EQ(parts->number, GetParam().frameIndex + 1);
}

TEST(PackageNamesTest, OnlyNamesTheWritersFormAreNumbered) {
    // The number is split off at the last dash, so earlier dashes belong to the stem.
    EXPECT_EQ(ParseNumberedName("a-b-07.txt", ".txt")->stem, "a-b");
    EXPECT_EQ(ParseNumberedName("x-05", "")->stem, "x");
    // In order: unpadded, padded too far (7 is written "07"), zero where numbers start at 1, no
    // number, another extension, a non-digit, a bare dash, and ten digits.
    for (const char* name : {"anim-7.dob", "anim-007.dob", "anim-00.dob", "anim.dob", "anim-01.txt",
                             "anim-0x.dob", "-", "anim-1234567890.dob"})
        EXPECT_FALSE(ParseNumberedName(name, ".dob")) << name;
}

// The values sit on both sides of 9/10 and 99/100, where the padding ends and a third digit
// begins.
INSTANTIATE_TEST_SUITE_P(AcrossNineAndTen, FrameNameTest,
                         ::testing::Values(FrameNameCase{0, "anim-01.dob"}, FrameNameCase{8, "anim-09.dob"},
                                           FrameNameCase{9, "anim-10.dob"}, FrameNameCase{11, "anim-12.dob"},
                                           FrameNameCase{98, "anim-99.dob"},
                                           FrameNameCase{99, "anim-100.dob"}),
                         [](const auto& info) { return "Index" + std::to_string(info.param.frameIndex); });

TEST(PackageNamesTest, OnlyTheFinalBmpBecomesDob) {
    EXPECT_EQ(DobPathOf(StillCaptureName("/w/adv/", "photo")), "/w/adv/photo.dob");
    // A ".bmp" in a folder or in the base name stays, so the image stays in
    // the output folder.
    EXPECT_EQ(DobPathOf(StillCaptureName("/work.bmp/adv/", "x")), "/work.bmp/adv/x.dob");
    // The stem's own ".bmp" sits before "-01", so replacing the final extension must leave it
    // alone.
    EXPECT_EQ(DobPathOf(FrameCaptureName("/w/adv/", "clip.bmp", 0)), "/w/adv/clip.bmp-01.dob");
}

TEST(PackageNamesTest, TextPages) {
    // Text pages are passed their number as it is written, from 1, unlike the frame index, and the
    // function adds "adv" to the work folder itself.
    EXPECT_EQ(TextPagePath(Native("/w"), "notes", 1), Native("/w/adv/notes-01.txt"));
    EXPECT_EQ(TextPagePath(Native("/w"), "notes", 100), Native("/w/adv/notes-100.txt"));
    EXPECT_EQ(TextPageIndexLine("notes", 2), "notes-02.txt,6000\n");
}

TEST(SlideshowIndexTest, WorkedExampleHas102Bytes) {
    TempDir dir;
    const std::string index = IndexPathOf(OutputDirOf(dir.Path().string()));
    OutputFolderWriter writer(dir.Path().string());
    std::string error;
    ASSERT_TRUE(writer.Open(/*create=*/true, &error)) << error;
    for (const std::string& line :
         {StillIndexLine("photo.dob", kStillTimeDefault), FrameIndexLine("anim-01.dob", 500),
          FrameIndexLine("anim-02.dob", 500), LastFrameIndexLine("anim-03.dob", kLastFrameTimeDefault),
          TextPageIndexLine("notes", 1), TextPageIndexLine("notes", 2)})
        ASSERT_TRUE(writer.AppendIndexEntry(line, &error)) << error;
    // A still and an animation's last frame close with an empty line; earlier frames and text
    // pages end with one newline. The sizes are 16 + 16 + 16 + 18 + 18 + 18 = 102.
    const std::string expected =
        "photo.dob,3000\n\nanim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n"
        "notes-01.txt,6000\nnotes-02.txt,6000\n";
    EXPECT_EQ(expected.size(), 102u);
    EXPECT_EQ(ReadFile(index), expected);
}

TEST(SlideshowIndexTest, EmptySettingValueKeepsTheComma) {
    EXPECT_EQ(StillIndexLine("photo.dob", ""), "photo.dob,\n\n");
}

TEST(SlideshowIndexTest, AppendsFromThreadsNeverInterleave) {
    TempDir dir;
    const std::string index = dir / "adv/advertising.index";
    OutputFolderWriter writer(dir.Path().string());
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));
    constexpr int kThreads = 8, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
                // "literal" + std::string&&.
                std::string name = "t";
                name += std::to_string(t);
                name += '-';
                name += std::to_string(i);
                // The long run makes a torn entry visible: bytes from another thread inside it
                // would leave fewer than 200 x's before the ending checked below.
                name.append(200, 'x');
                name += ".dob";
                // The result isn't checked in the thread; a failed append shows up as a missing
                // name in the final count.
                writer.AppendIndexEntry(StillIndexLine(name, "3000"), nullptr);
            }
        });
    // All threads must finish before the file is read, and before the writer and counters they
    // capture by reference go away.
    for (auto& thread : threads) thread.join();

    std::istringstream in(ReadFile(index));
    std::string line;
    std::set<std::string> seen;
    int lines = 0;
    while (std::getline(in, line)) {
        // Each entry reads back as two lines, so counting from 0 the even ones hold names and the
        // odd ones are empty.
        if (lines++ % 2 == 1) {
            ASSERT_EQ(line, "");  // every entry keeps its closing empty line
            continue;
        }
        ASSERT_TRUE(line.ends_with(std::string(200, 'x') + ".dob,3000")) << line;
        seen.insert(line);
    }
    // Thread and loop numbers make each name unique, so 8 * 300 = 2400 distinct lines must remain;
    // a lost entry lowers the count.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
}

TEST(SlideshowIndexTest, MissingFolderIsAnError) {
    TempDir dir;
    std::string error;
    // With PerItem, no Open call comes first, so the missing folder surfaces as an error of the
    // append itself.
    OutputFolderWriter writer(dir / "missing", OutputFolderWriter::Opening::PerItem);
    writer.BeginItem("x.png", silent);
    EXPECT_FALSE(writer.AppendIndexEntry("x,1\n", &error));
    EXPECT_NE(error.find("cannot open the index"), std::string::npos);
    OutputFolderWriter unopened(dir / "missing");
    EXPECT_FALSE(unopened.Open(/*create=*/false, &error));
    EXPECT_FALSE(unopened.AppendIndexEntry("x,1\n", &error)) << "nothing is written before Open";
    // Neither the failed appends nor Open with create=false may make the folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace panelcast
