/*
 * Builds package folders on disk, runs CheckPackage over them and compares its findings with the
 * expected ones. Two tables carry most of the cases: sound packages, which may still have a known
 * number of warnings, and faulty ones, whose first error must stand at a given line. The tests
 * after them compare whole reports, the order of findings and the limit on how many are kept. The
 * last tests close the circle: what the writers and the DOB encoder produce must be accepted by
 * the checker and the decoder.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter/output/dob.h"
#include "converter/output/dob_file.h"
#include "converter/output/package.h"
#include "converter/output/package_check.h"
#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/output/text_pager.h"
#include "converter/platform/charset.h"
#include "converter/platform/fault.h"
#include "tests/support/package_builder.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

// A well-formed DOB image of the given size.
std::string Dob(int width, int height) { return testing_support::DobImage(width, height); }

using Files = std::map<std::string, std::string>;

// A package folder holding index (none when null) and files; a name ending
// in "/" stands for a folder, and "NAME -> TARGET" for a symbolic link NAME
// to the file TARGET (from the package folder), which holds the bytes.
struct Package {
    // Must stay above folder: members are initialised in the order of their declaration, and
    // folder is made from root.
    TempDir root;
    std::string folder = root / "adv";
    // The index comes by pointer so that a package without an index and one with an empty index
    // are different cases.
    Package(const std::string* index, const Files& files) {
        testing_support::PackageBuilder package(folder);
        if (index) package.Index(*index);
        for (const auto& [name, bytes] : files) {
            const auto arrow = name.find(" -> ");
            if (arrow == std::string::npos) {
                package.File(name, bytes);
                continue;
            }
            // Skips the four characters of the arrow: in "t-02.txt -> t-01.txt" it is found at 8,
            // so the target starts at 12.
            const std::string target = name.substr(arrow + 4);
            // The target is taken from the package folder, so "../elsewhere.txt" lands beside adv
            // and not in it, which the case of a link leading outside needs.
            WriteFile(fs::path(folder) / target, bytes);
            // The link keeps the relative target as given; the system resolves it from the link's
            // own folder, which is the package folder here.
            fs::create_symlink(target, fs::path(folder) / name.substr(0, arrow));
        }
    }
};

// One line a finding, in the order the check reports them. The folder is always told as "adv", so
// expected texts do not depend on where the temporary folder lies. Findings that were counted but
// not kept do not appear.
std::string Describe(const PackageCheck& check) {
    std::string text;
    for (const auto& f : check.findings) text += DescribeFinding("adv", f) + "\n";
    return text;
}

const Files kExampleFiles = {{"photo.dob", Dob(4, 3)},     {"anim-01.dob", Dob(3, 3)},
                             {"anim-02.dob", Dob(3, 3)},   {"anim-03.dob", Dob(3, 3)},
                             {"notes-01.txt", "page one"}, {"notes-02.txt", "page two"}};
// The three shapes an index can hold: a still followed by its empty line, an animation with one
// empty line after its last frame and none between frames, and text pages with no empty line at
// all.
const std::string kExampleIndex =
    "photo.dob,3000\n\nanim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n"
    "notes-01.txt,6000\nnotes-02.txt,6000\n";

// Test names from the case's description: "empty line first" -> EmptyLineFirst.
std::string CaseName(const char* what) {
    std::string name;
    // True at the start and after any run of other characters, so the next letter begins a new
    // word. GoogleTest takes letters, digits and underscores in such names and needs them unique
    // within a suite: two descriptions that differ just in punctuation would clash.
    bool upper = true;
    for (const char* c = what; *c; ++c) {
        // The cast matters: passing a negative char to the cctype functions is undefined.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

struct SoundCase {
    const char* what;
    std::string index;
    Files files;
    // The exact number, so a warning too many fails the case just as a missing one does.
    std::size_t warnings;
};

// GoogleTest finds this by argument-dependent lookup and prints the short description for a
// parameter; without it the object's raw bytes would be shown.
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.what; }

class SoundPackageTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundPackageTest, PassesWithTheExpectedWarnings) {
    const SoundCase& c = GetParam();
    for (const auto& file : c.files)
        if (file.first.find(" -> ") != std::string::npos) PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    Package package(&c.index, c.files);
    // No index line names this folder, and it must not be reported as an unnamed file would be. It
    // is added to all the cases here.
    fs::create_directory(package.folder + "/kept-subfolder");
    const PackageCheck check = CheckPackage(package.folder);
    EXPECT_TRUE(check.Sound()) << Describe(check);
    EXPECT_EQ(check.Count(ProblemKind::Warning), c.warnings) << Describe(check);
}

// FrameCaptureName counts frames from 0 while the file names count from 1, hence n - 1. The run
// goes to 100, one past what two digits can number. All lines get 500, the last one too, and the
// closing empty line is left to the caller to append.
std::string HundredFrames() {
    std::string index;
    for (unsigned n = 1; n <= 100; ++n)
        index += FrameIndexLine(DobPathOf(FrameCaptureName("", "anim", n - 1)), 500);
    return index;
}

Files HundredFrameFiles() {
    Files files;
    // The names are built apart from the index lines above. If the two ways of numbering differed,
    // the check would find missing files and unnamed ones.
    for (unsigned n = 1; n <= 100; ++n) files["anim-" + TwoDigitNumber(n) + ".dob"] = Dob(2, 2);
    return files;
}

// Some numbers behind the counts: 4294967295 is the largest 32-bit value and passes, while
// 4294967296 and the million digits give the two warnings. The full page holds 50 letters, two
// characters of one unit, one of two units and a line feed: 50 + 1 + 1 + 2 + 1 = 55, the most a
// page may hold. In "photo.dob,1,5" the name ends at the first comma, so "1,5" is the value that
// is no number.
INSTANTIATE_TEST_SUITE_P(
    Packages, SoundPackageTest,
    ::testing::Values(
        SoundCase{"the example package", kExampleIndex, kExampleFiles, 0},
        SoundCase{"an empty settings value", "photo.dob,\n\n", {{"photo.dob", Dob(1, 1)}}, 1},
        SoundCase{"a settings value that is no number",
                  "a-01.dob,500\na-02.dob,1.5s\n\nphoto.dob,1,5\n\n",
                  {{"a-01.dob", Dob(2, 2)}, {"a-02.dob", Dob(2, 2)}, {"photo.dob", Dob(1, 1)}},
                  2},
        SoundCase{"pages run straight into a picture",
                  "t-01.txt,6000\nt-02.txt,6000\nphoto.dob,3000\n\nu-01.txt,6000\n",
                  {{"t-01.txt", "a"}, {"t-02.txt", "b"}, {"photo.dob", Dob(255, 255)}, {"u-01.txt", "c"}},
                  0},
        // Two items naming one file show it twice: warned at the later line.
        SoundCase{"stills named like frames, and one converted twice",
                  "a-01.dob,3000\n\na-02.dob,3000\n\na-02.dob,3000\n\n",
                  {{"a-01.dob", Dob(5, 1)}, {"a-02.dob", Dob(1, 5)}},
                  1},
        SoundCase{"a text converted twice",
                  "n-01.txt,6000\nn-02.txt,6000\nn-01.txt,6000\nn-02.txt,6000\n",
                  {{"n-01.txt", "a"}, {"n-02.txt", "b"}},
                  1},  // one finding for the item, not one a page
        SoundCase{"a frame converted again as a still",
                  "x-01.dob,500\nx-02.dob,1500\n\nx-02.dob,3000\n\n",
                  {{"x-01.dob", Dob(2, 2)}, {"x-02.dob", Dob(2, 2)}},
                  1},
        SoundCase{"a page of one text and of the next",
                  "m-01.txt,6000\nm-02.txt,6000\nm-02.txt,6000\n",
                  {{"m-01.txt", "a"}, {"m-02.txt", "b"}},
                  1},
        // A link to a file of the package shows that file.
        SoundCase{"a page that links to another page",
                  "t-01.txt,6000\nt-02.txt,6000\n",
                  {{"t-02.txt -> t-01.txt", "page one"}},
                  0},
        SoundCase{"a hundred frames", HundredFrames().append("\n"), HundredFrameFiles(), 0},
        // Written before every frame was captured as the whole screen; said
        // once for the animation, and a still after it is its own group.
        SoundCase{"an animation whose frames differ in size",
                  "b-01.dob,500\nb-02.dob,500\nb-03.dob,1500\n\nphoto.dob,3000\n\n",
                  {{"b-01.dob", Dob(24, 16)},
                   {"b-02.dob", Dob(9, 7)},
                   {"b-03.dob", Dob(8, 6)},
                   {"photo.dob", Dob(4, 4)}},
                  1},
        SoundCase{"commas and dots in names",
                  "a,b-01.txt,6000\nclip.bmp-01.dob,500\nclip.bmp-02.dob,1500\n\n",
                  {{"a,b-01.txt", "x"}, {"clip.bmp-01.dob", Dob(3, 1)}, {"clip.bmp-02.dob", Dob(3, 1)}},
                  0},
        SoundCase{"a full page with characters of two and four bytes",
                  "p-01.txt,6000\n",
                  {{"p-01.txt", std::string(50, 'a') + "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"
                                                       "\n"}},
                  0},
        SoundCase{"frames with one missing between",
                  "a-01.dob,500\na-03.dob,1500\n\n",
                  {{"a-01.dob", Dob(2, 2)}, {"a-03.dob", Dob(2, 2)}},
                  1},
        SoundCase{"an empty index", "", {}, 1},
        SoundCase{"display times too large for milliseconds",
                  "a.txt,4294967295\nb.txt,4294967296\nc.txt," + std::string(1000000, '7') + "\n",
                  {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}},
                  2},
        // Each comma after ".dob" is a place where the name may end; the
        // first that leaves a file's name wins, however long the line.
        SoundCase{"a long line of names ending in commas",
                  "a.dob," +
                      [] {
                          // Repeats six characters until 400002 are reached, over 66,000 places
                          // where the name might end. The first one already gives a.dob, and all
                          // the rest becomes a display time that is no number: the one warning.
                          std::string tail;
                          while (tail.size() < 400000) tail += "a.dob,";
                          return tail;
                      }() +
                      "\n\n",
                  {{"a.dob", Dob(1, 1)}},
                  1}),
    [](const auto& info) { return CaseName(info.param.what); });

struct FaultCase {
    const char* what;
    std::string index;
    Files files;
    // Index lines count from 1, empty ones included; 0 is for a finding about a file that no line
    // names.
    std::size_t line;     // where the first error is reported
    std::string message;  // part of its message
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class FaultyPackageTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultyPackageTest, ReportsTheFaultAtItsLine) {
    const FaultCase& c = GetParam();
    for (const auto& file : c.files)
        if (file.first.find(" -> ") != std::string::npos) PANELCAST_SKIP_ON_WINDOWS("symbolic links");
    Package package(&c.index, c.files);
    const PackageCheck check = CheckPackage(package.folder);
    EXPECT_FALSE(check.Sound()) << c.what;
    // Warnings may come before the error and are passed over. The pointer refers into
    // check.findings, so check must outlive its use.
    const CheckFinding* error = nullptr;
    for (const auto& f : check.findings)
        if (f.severity == ProblemKind::Failure) {
            error = &f;
            break;
        }
    // Stops the test here, as the lines below read through the pointer.
    ASSERT_NE(error, nullptr) << c.what;
    EXPECT_EQ(error->line, c.line) << c.what << "\n" << Describe(check);
    EXPECT_NE(error->message.find(c.message), std::string::npos) << c.what << "\n" << Describe(check);
}

// Two header bytes and half a byte a pixel: 3 x 2 pixels take 2 + 3 = 5 bytes.
const Files kOneStill = {{"photo.dob", Dob(3, 2)}};
const Files kOnePage = {{"t-01.txt", "hello"}};

// The sizes follow from two header bytes plus half a byte a pixel, rounded up: 3 x 3 needs 2 + 5 =
// 7 and 2 x 2 needs 2 + 2 = 4. A width of 300 does not fit its one byte and reads back as 300 -
// 256 = 44. Byte positions in pages count from 0, and a character cut short is reported where it
// starts, so "a" and two bytes of three give byte 1. The long page has 54 letters and a four-byte
// character of two units: 56, one too many.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyPackageTest,
    ::testing::Values(
        FaultCase{"empty line after a text page", "t-01.txt,6000\n\n", kOnePage, 2, "after a text page"},
        FaultCase{"empty line first", "\nphoto.dob,3000\n\n", kOneStill, 1, "starts with"},
        FaultCase{"two empty lines", "photo.dob,3000\n\n\n", kOneStill, 3, "second empty"},
        FaultCase{"still without its empty line before a page",
                  "photo.dob,3000\nt-01.txt,6000\n",
                  {{"photo.dob", Dob(3, 2)}, {"t-01.txt", "x"}},
                  2,
                  "not closed"},
        FaultCase{"interrupted animation at the end",
                  "a-01.dob,500\na-02.dob,500\n",
                  {{"a-01.dob", Dob(1, 1)}, {"a-02.dob", Dob(1, 1)}},
                  2,
                  "end of the index"},
        FaultCase{"interrupted animation before another",
                  "a-01.dob,500\nb-01.dob,500\nb-02.dob,1500\n\n",
                  {{"a-01.dob", Dob(1, 1)}, {"b-01.dob", Dob(1, 1)}, {"b-02.dob", Dob(1, 1)}},
                  2,
                  "not a frame of the animation from line 1"},
        FaultCase{"no comma", "photo.dob 3000\n\n", kOneStill, 1, "no comma"},
        FaultCase{"neither kind", "photo.png,3000\n\n", {{"photo.png", "x"}}, 1, "neither"},
        FaultCase{"a path", "../photo.dob,3000\n\n", {}, 1, "names a path"},
        FaultCase{"missing file", "t-01.txt,6000\nt-02.txt,6000\n", kOnePage, 2, "not in the package"},
        FaultCase{"a folder where a page should be",
                  "sub-01.txt,6000\n",
                  {{"sub-01.txt/", ""}},
                  1,
                  "not a regular file"},
        // The device gets what the folder holds, and a packaging script
        // may pack the link without its file.
        FaultCase{"a page that links to a file outside the folder",
                  "t-01.txt,6000\n",
                  {{"t-01.txt -> ../elsewhere.txt", "hello"}},
                  1,
                  "is a symbolic link to a file outside the package folder"},
        FaultCase{"cut-off last line",
                  "photo.dob,3000\n\nt-01.txt,60",
                  {{"photo.dob", Dob(3, 2)}, {"t-01.txt", "x"}},
                  3,
                  "no line feed"},
        FaultCase{"carriage returns", "t-01.txt,6000\r\n", kOnePage, 1, "carriage return"},
        FaultCase{"DOB of one byte", "photo.dob,3000\n\n", {{"photo.dob", "\x03"}}, 1, "too short"},
        FaultCase{
            "DOB of width 0", "photo.dob,3000\n\n", {{"photo.dob", std::string("\0\x02", 2)}}, 1, "0 x 2"},
        FaultCase{"DOB one byte short",
                  "photo.dob,3000\n\n",
                  {{"photo.dob", Dob(3, 3).substr(0, 6)}},
                  1,
                  "is 6 bytes; its header (3 x 3) needs 7"},
        FaultCase{"DOB one byte long", "photo.dob,3000\n\n", {{"photo.dob", Dob(2, 2) + "x"}}, 1, "needs 4"},
        FaultCase{"DOB of a picture wider than its header",
                  "photo.dob,3000\n\n",
                  {{"photo.dob", Dob(300, 2)}},
                  1,
                  "(44 x 2)"},
        FaultCase{"page with a stray continuation byte",
                  "t-01.txt,6000\n",
                  {{"t-01.txt", "ab\x80"}},
                  1,
                  "not valid UTF-8 (at byte 2)"},
        FaultCase{"page with an overlong form",
                  "t-01.txt,6000\n",
                  {{"t-01.txt", "\xC0\xAF"}},
                  1,
                  "not valid UTF-8"},
        FaultCase{"page with an encoded surrogate",
                  "t-01.txt,6000\n",
                  {{"t-01.txt", "\xED\xA0\x80"}},
                  1,
                  "not valid UTF-8"},
        FaultCase{
            "page cut inside a character", "t-01.txt,6000\n", {{"t-01.txt", "a\xE4\xB8"}}, 1, "at byte 1"},
        FaultCase{"page of 56 units",
                  "t-01.txt,6000\n",
                  {{"t-01.txt", std::string(54, 'a') + "\xF0\x9F\x98\x80"}},
                  1,
                  "holds 56"},
        FaultCase{"a file no line names",
                  "photo.dob,3000\n\n",
                  {{"photo.dob", Dob(3, 2)}, {"stray-01.txt", "x"}},
                  0,
                  "no index line names this file"}),
    [](const auto& info) { return CaseName(info.param.what); });

TEST(PackageCheckTest, MissingIndexAndMissingFolder) {
    Package noIndex(nullptr, {{"photo.dob", Dob(1, 1)}});
    PackageCheck check = CheckPackage(noIndex.folder);
    // Without an index nothing names the picture, so it is reported too, after the index itself.
    ASSERT_EQ(check.findings.size(), 2u) << Describe(check);
    EXPECT_EQ(check.findings[0].message, "the package has no index");
    EXPECT_EQ(check.findings[1].file, "photo.dob");

    TempDir empty;
    // The temporary folder is there but its adv was never made. The expected text takes the
    // system's words from platform::Describe, so it is not tied to one platform's wording.
    check = CheckPackage(empty / "adv");
    EXPECT_FALSE(check.Sound());
    // at() throws when there is no finding, where operator[] would be undefined.
    EXPECT_EQ(DescribeFinding(empty / "adv", check.findings.at(0)),
              (empty / "adv") + ": error: cannot open the folder: " +
                  platform::Describe(platform::ErrorOf(platform::Fault::NotFound)));
}

// A package in a folder named outside ASCII, of files so named: found and
// told by their names in UTF-8, on Windows too, where the system would
// read a narrow name in the ANSI code page.
// The index names them in the local code page (Windows' ANSI code page),
// as the writer writes them.
TEST(PackageCheckTest, NamesOutsideAsciiAreFoundAndToldAsGiven) {
    // The last name is split into two literals because a hex escape takes in all the hex digits
    // that follow: the "be" of "ber" would become part of it.
    const std::string cafe = "caf\xC3\xA9", summer = "\xC3\xA9t\xC3\xA9.dob",
                      stray =
                          "\xC3\xBC"
                          "ber.dob";
    std::string page = "notes-\xE4\xB8\xAD-01.txt";
    // The result is empty for a name the code page cannot hold, and the index lines below
    // dereference it, so the page's name has to be settled first.
    if (!platform::NameInLocalCodePage(page)) page = "notes-\xC3\xBC-01.txt";  // a code page without it (1252)
    TempDir root;
    const fs::path folder = root.Path() / fs::u8path(cafe) / kOutputFolderName;
    fs::create_directories(folder);
    // Two encodings side by side: the lines of the index are in the local code page, while the
    // files below are created from UTF-8 names. The check has to bring both together to find them.
    WriteFile(folder / kIndexFileName, *platform::NameInLocalCodePage(summer) + ",3000\n\n" +
                                           *platform::NameInLocalCodePage(page) + ",6000\n");
    WriteFile(folder / fs::u8path(summer), Dob(2, 2));
    WriteFile(folder / fs::u8path(page), "page");
    WriteFile(folder / fs::u8path(stray), Dob(1, 1));
    fs::create_directory(folder / fs::u8path(cafe));  // a folder is no item

    // Joined as a string so that the name stays in UTF-8; on Windows, folder.string() would give
    // it in the ANSI code page.
    const std::string path =
        root.Path().string() + kPathSeparator + cafe + kPathSeparator + kOutputFolderName;
    const PackageCheck check = CheckPackage(path);
    // Both lines were read and, as the report shows, matched to their files: the unnamed file is
    // the one finding left.
    EXPECT_EQ(check.entries, 2u);
    EXPECT_EQ(Describe(check),
              testing_support::Native("adv/" + stray + ": error: no index line names this file\n"));
    // A file of such a name where the folder should be.
    WriteFile(root.Path() / fs::u8path(summer), "");
    const std::string notFolder = root.Path().string() + kPathSeparator + summer;
    EXPECT_EQ(Describe(CheckPackage(notFolder)), "adv: error: is not a folder\n");
}

TEST(PackageCheckTest, EveryFaultIsListedWithItsLineAndFile) {
    const std::string index = "t-01.txt,6000\n\nphoto.dob,soon\n\ngone.dob,3000\n\n";
    Package package(&index,
                    {{"t-01.txt", "ok"}, {"photo.dob", std::string("\x02\x02\x00", 3)}, {"z.dob", "x"}});
    EXPECT_EQ(Describe(CheckPackage(package.folder)),
              testing_support::Native(
                  "adv/advertising.index:2: error: an empty line after a text page: only a "
                  "picture's line, or an animation's last frame, is followed by an empty line\n"
                  "adv/advertising.index:3: warning: photo.dob: the display time \"soon\" is not a "
                  "number of milliseconds\n"
                  "adv/advertising.index:3: error: photo.dob: is 3 bytes; its header (2 x 2) needs 4\n"
                  "adv/advertising.index:5: error: gone.dob: is not in the package folder\n"
                  "adv/z.dob: error: no index line names this file\n"));
}

// Once a file, however many items list it: ten folders' 5120x2880.jpg once
// gave one file listed ten times. An animation's frames are one item.
TEST(PackageCheckTest, AFileListedByManyItemsIsOneWarningAtItsSecondLine) {
    const std::string index =
        "s.dob,3000\n\nt-01.txt,6000\nt-02.txt,6000\ns.dob,3000\n\n"
        "t-01.txt,6000\ns.dob,3000\n\nm-01.dob,500\nm-02.dob,500\n\n";
    Package package(&index, {{"s.dob", Dob(1, 1)},
                             {"t-01.txt", "a"},
                             {"t-02.txt", "b"},
                             {"m-01.dob", Dob(1, 1)},
                             {"m-02.dob", Dob(1, 1)}});
    const PackageCheck check = CheckPackage(package.folder);
    EXPECT_TRUE(check.Sound());
    EXPECT_EQ(Describe(check),
              testing_support::Native(
                  "adv/advertising.index:5: warning: s.dob: is listed 3 times, first on line 1: every line "
                  "shows one file, the one written last (rename one of the sources)\n"
                  "adv/advertising.index:7: warning: t-01.txt: is listed 2 times, first on line 3: every "
                  "line shows one file, the one written last (rename one of the sources)\n"));
}

// A text converted twice without --clear: its pages are one finding.
TEST(PackageCheckTest, TheFilesOfOneItemListedAgainAreOneWarning) {
    const std::string index = "t-01.txt,6000\nt-02.txt,6000\nt-03.txt,6000\ns.dob,3000\n\n"
                              "t-01.txt,6000\nt-02.txt,6000\nt-03.txt,6000\n";
    Package package(&index, {{"s.dob", Dob(1, 1)}, {"t-01.txt", "a"}, {"t-02.txt", "b"}, {"t-03.txt", "c"}});
    const PackageCheck check = CheckPackage(package.folder);
    EXPECT_TRUE(check.Sound());
    EXPECT_EQ(Describe(check), testing_support::Native(
                                   "adv/advertising.index:6: warning: t-01.txt: is listed 2 times, first on "
                                   "line 1, and so are the 2 other files of its item: every line shows one "
                                   "file, the one written last (rename one of the sources)\n"));
}

// An index of thousands of faulty lines: the first kKeptFindings findings
// are kept in order, the rest only counted, the unnamed file among them;
// each entry is still handed on in index order.
TEST(PackageCheckTest, FindingsPastTheFirstThousandAreCountedNotKept) {
    // Chosen so that the limit of 1000 falls among the errors: 700 warnings are kept, then the
    // first 300 errors.
    constexpr std::size_t kWarned = 700, kEmpty = 2500;
    std::string index;
    for (std::size_t i = 0; i < kWarned; ++i) index += "photo-" + std::to_string(i) + ".dob,soon\n\n";
    // The last picture is closed already, which makes all of these second empty lines and
    // therefore errors.
    index += std::string(kEmpty, '\n');
    Files files = {{"stray.dob", Dob(1, 1)}};
    for (std::size_t i = 0; i < kWarned; ++i) files["photo-" + std::to_string(i) + ".dob"] = Dob(1, 1);
    Package package(&index, files);
    std::vector<std::size_t> lines;
    // The callback is given the entries themselves, so it must run 700 times however many findings
    // were dropped.
    const PackageCheck check = CheckPackage(
        package.folder, [&](const IndexEntry& entry, const PackageCheck&) { lines.push_back(entry.line); });
    EXPECT_EQ(check.entries, kWarned);
    ASSERT_EQ(lines.size(), kWarned);
    EXPECT_EQ(lines.back(), 2 * kWarned - 1);
    EXPECT_EQ(check.Count(ProblemKind::Warning), kWarned);
    EXPECT_EQ(check.Count(ProblemKind::Failure), kEmpty + 1);  // the empty lines and the stray file
    ASSERT_EQ(check.findings.size(), kKeptFindings);
    EXPECT_EQ(check.LeftOut(ProblemKind::Warning), 0u);
    // 2500 empty lines and the stray file are 2501 errors; 300 of them were kept, which leaves
    // 2201.
    EXPECT_EQ(check.LeftOut(ProblemKind::Failure), kEmpty + 1 - (kKeptFindings - kWarned));
    EXPECT_EQ(check.findings.front().line, 1u);
    EXPECT_EQ(check.findings.back().line, 2 * kWarned + (kKeptFindings - kWarned));
    EXPECT_EQ(check.findings.back().message, "a second empty line: one empty line closes a picture group");
    // This text holds the number itself: a change to kKeptFindings or to the two counts above has
    // to be carried over here.
    EXPECT_EQ(DescribeLeftOut("adv", check), "adv: and 2201 more (2201 errors, 0 warnings)");
    EXPECT_FALSE(check.Sound());

    // All kept: nothing to say.
    const std::string small = "photo-0.dob,3000\n\n";
    Package sound(&small, {{"photo-0.dob", Dob(1, 1)}});
    EXPECT_EQ(DescribeLeftOut("adv", CheckPackage(sound.folder)), "");
}

// A package made by the writers themselves: every shape of line and page
// they produce must read back as sound.
TEST(PackageCheckTest, WhatTheWritersProduceIsSound) {
    TempDir root;
    const std::string outputDir = OutputDirOf(root.Path().string());
    OutputFolderWriter writer(root.Path().string());
    // The package folder does not exist yet, so the writer is told to create it.
    ASSERT_TRUE(writer.Open(/*create=*/true, nullptr));

    // Writes the file before its index line. A failed ASSERT leaves just this lambda, not the
    // test, and it needs the lambda to return nothing.
    auto writePicture = [&](const std::string& captureName, int w, int h, const std::string& line) {
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0x123456);
        const auto bytes = EncodeDob(pixels.data(), w, h);
        // The capture name carries the folder; the writer takes the bare file name.
        const std::string name = FileNameOf(DobPathOf(captureName));
        ASSERT_TRUE(writer.WriteWholeFile(name, bytes.data(), bytes.size(), nullptr));
        ASSERT_TRUE(writer.AppendIndexEntry(line, nullptr));
    };
    auto still = [&](const std::string& base, int w, int h, const std::string& time) {
        const std::string capture = StillCaptureName(outputDir, base);
        writePicture(capture, w, h, StillIndexLine(FileNameOf(DobPathOf(capture)), time));
    };
    auto animation = [&](const std::string& base, unsigned frames, const std::string& lastTime) {
        for (unsigned i = 0; i < frames; ++i) {
            const std::string capture = FrameCaptureName(outputDir, base, i);
            const std::string name = FileNameOf(DobPathOf(capture));
            // All frames but the last get 500 ms. The last has its own kind of line, with the time
            // given for the animation; it has to bring the closing empty line too, or the check
            // would report an interrupted animation.
            writePicture(capture, 7, 5,
                         i + 1 < frames ? FrameIndexLine(name, 500) : LastFrameIndexLine(name, lastTime));
        }
    };

    SilentReporter reporter;
    // The pager is given the same writer as the pictures, so pages and pictures go into one index
    // in the order of the calls below.
    TextPager pager(root.Path().string(), reporter, &writer);
    auto text = [&](const std::string& name, const std::string& bytes) {
        // The source lies beside the package folder and not in it, where it would be reported as a
        // file no line names.
        WriteFile(root / name, bytes);
        pager.PageTextFile(root / name);
    };

    // 255 x 255 is the largest size the two header bytes can hold.
    still("photo", 255, 255, "3000");
    // 54 letters and a line feed fill a page of 55 units exactly; the 60 letters after them need
    // more than one page.
    text("notes.txt", std::string(54, 'x') + "\n" + std::string(60, 'y'));
    animation("anim", 12, "1500");
    still("blank", 1, 1, "");
    // After the byte order mark come 54 letters and a character of two units, 56 in all: the page
    // has to end before that character, not inside it.
    text("wide.txt", "\xEF\xBB\xBF" + std::string(54, 'a') + "\xF0\x9F\x98\x80" + "tail");
    text("lines.txt", std::string(4096, '\n'));
    // A name with a dot in it, and a time that is no number.
    animation("clip.bmp", 2, "abc");
    text("bad.txt", "caf\xE9 \xFF\xFE");  // ANSI bytes that are no UTF-8 in a UTF-8 locale
    // 101 frames take the numbering past two digits.
    animation("long", 101, "");

    const PackageCheck check = CheckPackage(outputDir);
    EXPECT_TRUE(check.Sound()) << Describe(check);
    // The three come from display times that are no numbers: the empty ones of blank and long, and
    // the "abc" of clip.bmp. None of the texts may add one.
    EXPECT_EQ(check.Count(ProblemKind::Warning), 3u) << Describe(check);
}

TEST(DobFileTest, DecodesWhatTheEncoderWrites) {
    // The worked example: top row white, black, red; bottom row green, blue, mid gray.
    const std::vector<std::uint32_t> pixels = {0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF, 0x000000, 0xFF0000};
    // The pixels go in with the bottom row first, but the decoded levels start with the top row:
    // white 0, black 15, red 10, then green 10, blue 10, mid gray 7. Level 0 is thus the lightest
    // and 15 the darkest.
    const auto bytes = EncodeDob(pixels.data(), 3, 2);
    DobImage image;
    ASSERT_EQ(DecodeDob(std::string(bytes.begin(), bytes.end()), image), DobFault::None);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.levels, (std::vector<std::uint8_t>{0, 15, 10, 10, 10, 7}));

    // Nothing at all, half a header, a height of 0, and a 2 x 2 image of five bytes where four are
    // right. The lengths are given because a string made from a bare literal would end at its
    // first zero byte.
    for (const std::string& bad : {std::string(""), std::string("\x05"), std::string("\x01\x00", 2),
                                   std::string("\x02\x02\x00\x00\x00")}) {
        EXPECT_NE(DecodeDob(bad, image), DobFault::None);
        // The same image is used again and held six levels from the good decode, so this shows
        // that a failed decode clears it.
        EXPECT_TRUE(image.levels.empty());
    }
}

}  // namespace
}  // namespace panelcast
