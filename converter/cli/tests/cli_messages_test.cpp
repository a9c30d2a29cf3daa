// What convert, check, render and preview say of inputs and command lines
// that are not what they seem, one row a case: the words, and the exit
// status (2 for every usage error).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/support/cli_run.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteFile;

// A ZIP archive's start: its first local file header naming entry, then
// the entry's data, stored.
std::string Zip(const std::string& entry, const std::string& data) {
    // The signature and 22 zero bytes make 26, so the name's length lands at its place in the
    // header; a zero method field means stored. The sizes stay zero too, although data follows.
    std::string header = "PK\x03\x04"s + std::string(22, '\0');
    // One byte carries the length, so entry must stay under 256 characters: "xl/workbook.xml"
    // gives 15.
    header += static_cast<char>(entry.size());
    // The s suffix keeps the three NULs, which a plain literal would end at; the header is now 30
    // bytes long.
    header += "\0\0\0"s;  // the rest of the name's length, no extra field
    // data starts at 30 plus the name's length: for "mimetype" that is byte 38, where an
    // OpenDocument file states its type.
    return header + entry + data;
}

// A row without files tests a command line that is refused on its words alone, before any input
// matters.
struct MessageCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    // One string for the whole command line, so a name with a space brings its own quotes, as
    // 'photo, copy.bmp' does.
    std::string args;
    int status;
    // The whole of the messages, compared for equality: one warning more, a changed order or a
    // lost line feed fails the row.
    std::string err;
};

// GoogleTest finds this by the argument's type and prints the row's name on a failure; without it
// the struct would be dumped as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class CliMessagesTest : public testing::TestWithParam<MessageCase> {};

TEST_P(CliMessagesTest, SaysWhatIsWrongAndExitsWithItsStatus) {
    const MessageCase& c = GetParam();
    TempDir dir;
    for (const auto& [name, contents] : c.files) WriteFile(dir / name, contents);
    // The files must be written first, as the program is run in their folder and takes them by
    // bare name.
    const auto run = RunCli(dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
}

// A picture that converts, for rows where something else is at fault, such as a comma in the name
// or a mistyped option.
const std::string kBmp = testing_support::GrayBmp(2, 2);

// Literals holding a NUL need the s suffix: without it the DOB of RenderToJpeg would lose its
// third byte. In Summary the counts add up to the inputs: 1 picture, 1 animation, 1 text and 1
// left out make 4, while frames and pages are counted apart, the 56 letters filling 2 pages. The
// last argument turns a row's name into the test's, so names must be unique and hold letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliMessagesTest,
    testing::Values(
        // A PNG whose line ends a transfer turned into CR CR LF: its name says
        // PNG, its bytes are no picture's and no text's.
        MessageCase{"DamagedPng",
                    {{"xcrn0g04.png", "\x89PNG\r\r\n\x1a\r\n\0\0\0\x0DIHDR"s}},
                    "convert xcrn0g04.png",
                    1,
                    "panelcast-cli: xcrn0g04.png: is named .png, but its first bytes are not a PNG's (damaged?)\n"},
        MessageCase{"TextNamedJpeg",
                    {{"IMG_1.JPG", "just words"}, {"ok.txt", "fine"}},
                    "convert IMG_1.JPG ok.txt",
                    1,
                    "panelcast-cli: IMG_1.JPG: is named .JPG, but its first bytes are not a JPEG's (damaged?)\n"},
        MessageCase{"TextNamedAvif",
                    {{"x.avif", "words"}},
                    "convert x.avif",
                    1,
                    "panelcast-cli: x.avif: is named .avif, but its first bytes are not an AVIF's (damaged?)\n"},
        MessageCase{"Docx",
                    {{"report.docx", Zip("[Content_Types].xml", "<?xml")}},
                    "convert report.docx",
                    1,
                    "panelcast-cli: report.docx: is an Office document (DOCX), not a picture or a text\n"},
        MessageCase{"XlsxByItsParts",
                    {{"sheet", Zip("xl/workbook.xml", "<?xml")}},
                    "convert sheet",
                    1,
                    "panelcast-cli: sheet: is an Office document (XLSX), not a picture or a text\n"},
        MessageCase{"Odt",
                    {{"letter.odt", Zip("mimetype", "application/vnd.oasis.opendocument.textPK")}},
                    "convert letter.odt",
                    1,
                    "panelcast-cli: letter.odt: is an OpenDocument document (ODT), not a picture or a text\n"},
        MessageCase{"Zip",
                    {{"notes.zip", Zip("notes.txt", "hello")}},
                    "convert notes.zip",
                    1,
                    "panelcast-cli: notes.zip: is a ZIP archive, not a picture or a text\n"},
        MessageCase{"CommaInAPictureName",
                    {{"photo, copy.bmp", kBmp}, {"ok.bmp", kBmp}},
                    "convert 'photo, copy.bmp' ok.bmp",
                    1,
                    "panelcast-cli: photo, copy.bmp: its name holds a comma, which the index cannot carry; "
                    "rename the file\n"},
        MessageCase{"CommaInATextName",
                    {{"a,b.txt", "text"}},
                    "convert -j 2 a,b.txt",
                    1,
                    "panelcast-cli: a,b.txt: its name holds a comma, which the index cannot carry; rename the file\n"},
        MessageCase{"MistypedOption",
                    {{"a.bmp", kBmp}},
                    "convert --fitt a.bmp",
                    2,
                    "panelcast-cli: unknown option '--fitt'\npanelcast-cli: see panelcast-cli convert --help\n"},
        MessageCase{"BadOptionValue",
                    {{"a.bmp", kBmp}},
                    "convert --dither=fs a.bmp",
                    2,
                    "panelcast-cli: --dither takes none, ordered or diffusion\n"
                    "panelcast-cli: see panelcast-cli convert --help\n"},
        MessageCase{"UnknownCommand", {}, "frobnicate", 2,
                    "panelcast-cli: unknown command 'frobnicate'\npanelcast-cli: see panelcast-cli --help\n"},
        MessageCase{"CheckOption", {}, "check --strict", 2,
                    "panelcast-cli: check: unknown option '--strict'\npanelcast-cli: see panelcast-cli check --help\n"},
        MessageCase{"RenderToJpeg",
                    {{"in.dob", "\x01\x01\x00"s}},
                    "render in.dob -o out.jpg",
                    2,
                    "panelcast-cli: render needs -o with a file ending in .png (it writes PNG only)\n"
                    "panelcast-cli: see panelcast-cli render --help\n"},
        MessageCase{"PreviewToJpeg",
                    {},
                    "preview -o a.jpg",
                    2,
                    "panelcast-cli: preview needs -o with a file ending in .gif (the show) or .png (a contact "
                    "sheet)\npanelcast-cli: see panelcast-cli preview --help\n"},
        // The summary line, asked for in a pipe.
        MessageCase{"Summary",
                    {{"a.txt", std::string(56, 'a')}, {"b.bmp", kBmp}, {"c.gif", testing_support::AnimatedGif(3, 0)},
                     {"d.png", "words"}},
                    "convert -v a.txt b.bmp c.gif d.png",
                    1,
                    "panelcast-cli: d.png: is named .png, but its first bytes are not a PNG's (damaged?)\n"
                    "panelcast-cli: 4 inputs \u2192 adv: 1 picture, 1 animation (3 frames), 1 text (2 pages); "
                    "1 left out\n"},
        MessageCase{"SummaryOfNothing", {{"w.bmp", testing_support::GrayBmp(300, 1)}}, "convert --verbose w.bmp", 1,
                    "panelcast-cli: w.bmp: is 300 x 1 pixels, larger than the panel's 255 x 255; use --fit (or "
                    "--photo) to scale it down\npanelcast-cli: 1 input \u2192 adv: nothing; 1 left out\n"},
        MessageCase{"QuietAfterVerbose", {{"b.bmp", kBmp}}, "convert -v -q b.bmp", 0, ""}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Without -v, a run that is not on a terminal says nothing of what it did.
TEST(CliSummaryTest, OnlyOnATerminalOrWhenAsked) {
    // Both runs below share this folder: the second needs the package the first one leaves.
    TempDir dir;
    WriteFile(dir / "b.bmp", kBmp);
    const auto run = RunCli(dir, "convert b.bmp");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Run again, the index gets the picture once more: the line counts what
    // this run added.
    const auto again = RunCli(dir, "convert -v b.bmp");
    EXPECT_EQ(again.err,
              "panelcast-cli: warning: " + testing_support::Native("adv/b.dob") +
                  " was in the package before this run; the index now names it twice (use --clear to start "
                  "afresh)\npanelcast-cli: 1 input \u2192 adv: 1 picture\n");
}

#ifndef _WIN32
// convert ... 2>&1 | head: once the reader of its messages is gone, the
// run goes on to its end without them, and the package is whole.
TEST(CliBrokenPipeTest, EndsTheMessagesNotTheRun) {
    TempDir dir;
    std::string args;
    // A refused picture stands before each text, so a run that stopped at a failed message would
    // leave texts out of the index.
    for (int k = 0; k < 6; ++k) {
        const std::string name = "w" + std::to_string(k) + ".bmp";
        WriteFile(dir / name, testing_support::GrayBmp(300, 1));  // refused, with a line each
        WriteFile(dir / ("t" + std::to_string(k) + ".txt"), "text");
        args += " " + name + " t" + std::to_string(k) + ".txt";
    }
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);  // nobody reads
    // The fork comes after the read end is closed: a copy inherited by the child would keep the
    // pipe open, and messages would land in its buffer instead of failing.
    const pid_t child = ::fork();
    if (child == 0) {
        // The pipe takes the place of standard error. _exit ends the child at once, without
        // running the test program's exit handlers a second time; 99 marks a failed setup and 98 a
        // failed exec.
        if (::chdir(dir.Path().c_str()) != 0 || ::dup2(pipeEnds[1], 2) < 0) ::_exit(99);
        // With exec the program replaces the shell, so the wait status is its own; a shell in
        // between could turn a death by signal 13 into a normal exit with 141.
        const std::string command = "exec '" PANELCAST_CLI "' convert -j 1" + args;
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(98);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A write to a pipe without readers raises SIGPIPE, whose default action ends the process:
    // that would show here as a signal.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the pictures refused still fail the run";
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"),
              "t0-01.txt,6000\nt1-01.txt,6000\nt2-01.txt,6000\nt3-01.txt,6000\nt4-01.txt,6000\nt5-01.txt,6000\n");
}
#endif

}  // namespace
