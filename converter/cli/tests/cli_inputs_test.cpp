// Inputs that are not ordinary files, given to panelcast-cli as a user might:
// FIFOs, devices, links to them, a link where render's PNG goes. Every run is
// held to a time limit, so a run that blocks fails instead of hanging.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/support/cli_run.h"
#include "tests/support/package_builder.h"
#include "tests/support/picture_bytes.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::RunCliBounded;

void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path; }

struct InputCase {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    std::string args;
    int status;
    std::string message;     // a line of the output holds this
    std::string indexAfter;  // adv/advertising.index afterwards; empty: none
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.what; }

class CliInputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(CliInputTest, RefusesWhatIsNoRegularFileAndGoesOn) {
    const InputCase& c = GetParam();
    TempDir dir;
    c.prepare(dir);
    const auto run = RunCliBounded(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    // check reports on standard output, the others on standard error.
    EXPECT_NE((run.out + run.err).find(c.message), std::string::npos) << c.what << ": " << run.err;
    const fs::path index = dir.Path() / "adv" / "advertising.index";
    if (!c.args.starts_with("convert")) {
        EXPECT_FALSE(fs::exists(dir.Path() / "out.png")) << c.what;
    } else if (c.indexAfter.empty()) {
        EXPECT_FALSE(fs::exists(index)) << c.what;
    } else {
        EXPECT_EQ(ReadFile(index), c.indexAfter) << c.what;
    }
}

const std::string kFifoRefused = "is a FIFO, not a regular file; it is not read";

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliInputTest,
    ::testing::Values(
        InputCase{"fifo named as a file",
                  [](const TempDir& d) {
                      MakeFifo(d.Path() / "pipe.txt");
                      WriteFile(d.Path() / "a.txt", "a");
                  },
                  "convert pipe.txt a.txt", 1, "pipe.txt: " + kFifoRefused, "a-01.txt,6000\n"},
        InputCase{"fifos inside a source folder",
                  [](const TempDir& d) {
                      fs::create_directory(d.Path() / "src");
                      MakeFifo(d.Path() / "src" / "pipe.bmp");
                      MakeFifo(d.Path() / "src" / "pipe.txt");
                      WriteFile(d.Path() / "src" / "z.txt", "z");
                  },
                  "convert src", 1, "src/pipe.txt: " + kFifoRefused, "z-01.txt,6000\n"},
        // Said as what it is, not as a picture that cannot be read.
        InputCase{"fifo named as a picture inside a source folder",
                  [](const TempDir& d) {
                      fs::create_directory(d.Path() / "src");
                      MakeFifo(d.Path() / "src" / "pipe.bmp");
                      WriteFile(d.Path() / "src" / "z.txt", "z");
                  },
                  "convert src", 1, "src/pipe.bmp: " + kFifoRefused, "z-01.txt,6000\n"},
        InputCase{"fifo as the settings file",
                  [](const TempDir& d) {
                      MakeFifo(d.Path() / "advTimeSetting.ini");
                      WriteFile(d.Path() / "p.bmp", testing_support::GrayBmp(2, 2));
                  },
                  "convert p.bmp", 0,
                  "advTimeSetting.ini: " + kFifoRefused + "; the default display time is used",
                  "p.dob,3000\n\n"},
        InputCase{"zero device", [](const TempDir& d) { WriteFile(d.Path() / "a.txt", "a"); },
                  "convert /dev/zero a.txt", 1, "/dev/zero: is a character device, not a regular file",
                  "a-01.txt,6000\n"},
        InputCase{"link to the random device",
                  [](const TempDir& d) { fs::create_symlink("/dev/urandom", d.Path() / "noise.txt"); },
                  "convert noise.txt", 1, "noise.txt: is a character device, not a regular file", ""},
        InputCase{"link to the zero device as the settings file",
                  [](const TempDir& d) {
                      fs::create_symlink("/dev/zero", d.Path() / "advTimeSetting.ini");
                      WriteFile(d.Path() / "p.bmp", testing_support::GrayBmp(2, 2));
                  },
                  "convert p.bmp", 0, "is a character device, not a regular file", "p.dob,3000\n\n"},
        InputCase{"fifo to render", [](const TempDir& d) { MakeFifo(d.Path() / "pipe.dob"); },
                  "render pipe.dob -o out.png", 1, "pipe.dob: " + kFifoRefused, ""},
        InputCase{"zero device to render", [](const TempDir&) {}, "render /dev/zero -o out.png", 1,
                  "/dev/zero: is a character device", ""},
        InputCase{"fifo named in the index for check",
                  [](const TempDir& d) {
                      testing_support::PackageBuilder(d.Path() / "adv").Index("a.txt,6000\n");
                      MakeFifo(d.Path() / "adv" / "a.txt");
                  },
                  "check", 1, "adv/advertising.index:1: error: a.txt: is not a regular file", ""},
        InputCase{"fifo as the index for check",
                  [](const TempDir& d) {
                      fs::create_directory(d.Path() / "adv");
                      MakeFifo(d.Path() / "adv" / "advertising.index");
                  },
                  "check", 1, "adv/advertising.index: error: the package has no index", ""}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// What is wrong with the settings file is a warning: every picture still
// converts, with the default, and the run ends with 0. A problem is told
// once while the file stays as it is, not for every picture.
TEST(CliSettingsTest, SettingsProblemsAreWarningsToldOnce) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> put;
        const char* message;
    };
    const Case cases[] = {
        {"carriage return in a value",
         [](const fs::path& p) { WriteFile(p, "[IntervalTime]\nStaticGifPlayTime=1\r2\n"); },
         "StaticGifPlayTime=\"1\\r2\" holds a carriage return"},
        {"comma in a value",
         [](const fs::path& p) { WriteFile(p, "[IntervalTime]\nStaticGifPlayTime=1,2\n"); }, "holds a comma"},
        {"NUL in a value",
         [](const fs::path& p) {
             WriteFile(p, "[IntervalTime]\nStaticGifPlayTime=1" + std::string(1, '\0') + "2\n");
         },
         "holds a NUL"},
        {"FIFO", [](const fs::path& p) { MakeFifo(p); }, "is a FIFO, not a regular file"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "the default display time is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.put(dir.Path() / "advTimeSetting.ini");
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            WriteFile(dir / name, testing_support::GrayBmp(2, 2));
        const auto run = RunCliBounded(dir, "convert a.bmp b.bmp c.bmp");
        EXPECT_EQ(run.status, 0) << run.err;
        const auto first = run.err.find(c.message);
        ASSERT_NE(first, std::string::npos) << run.err;
        EXPECT_TRUE(run.err.starts_with("panelcast-cli: warning: ")) << run.err;
        EXPECT_EQ(run.err.find("advTimeSetting.ini", run.err.find('\n', first)), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(dir.Path() / "adv/advertising.index"),
                  "a.dob,3000\n\nb.dob,3000\n\nc.dob,3000\n\n");
    }
}

// render -o and preview -o: the output goes to the name given and nowhere
// else, for a DOB image and a text page alike.
TEST(CliRenderOutputTest, NeverWritesThroughALinkOrUnderAnotherExtension) {
    TempDir dir;
    WriteFile(dir / "in.dob", std::string("\x01\x01\x00", 3));
    WriteFile(dir / "in.txt", "ab");
    WriteFile(dir / "victim", "keep");
    fs::create_symlink("victim", dir / "out.png");
    MakeFifo(dir / "pipe.png");
    for (const std::string input : {"in.dob", "in.txt"}) {
        SCOPED_TRACE(input);
        auto run = RunCliBounded(dir, "render " + input + " -o out.png");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("out.png: is a symbolic link"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(dir / "victim"), "keep");
        EXPECT_TRUE(fs::is_symlink(dir / "out.png"));

        run = RunCliBounded(dir, "render " + input + " -o pipe.png");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("pipe.png: "), std::string::npos) << run.err;

        for (const char* name : {"out.gif", "out", ".png"}) {
            run = RunCliBounded(dir, "render " + input + " -o " + name);
            EXPECT_EQ(run.status, 2) << name << ": a usage error";
            EXPECT_NE(run.err.find("needs -o with a file ending in .png"), std::string::npos) << name << ": " << run.err;
            EXPECT_FALSE(fs::exists(dir / name)) << name;
        }
        run = RunCliBounded(dir, "render " + input + " -o OUT.PNG");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_regular_file(dir / "OUT.PNG"));
        fs::remove(dir / "OUT.PNG");
    }

    MakeFifo(dir / "page.txt");
    auto run = RunCliBounded(dir, "render page.txt -o page.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("page.txt: " + kFifoRefused), std::string::npos) << run.err;

    testing_support::PackageBuilder(dir / "adv").Dob("a.dob", 1, 1).Index("a.dob,3000\n\n");
    fs::create_symlink("victim", dir / "show.gif");
    for (const char* name : {"show.gif", "out.png"}) {
        run = RunCliBounded(dir, std::string("preview -o ") + name);
        EXPECT_EQ(run.status, 1) << name << ": " << run.err;
        EXPECT_NE(run.err.find("is a symbolic link"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(dir / "victim"), "keep");
    }
}

// render and preview write their output under a hidden name and rename it
// over the name given: a second hard link to the file there keeps its bytes,
// and an output that fails (a full disk) leaves the file there as it was,
// with nothing hidden left behind.
TEST(CliRenderOutputTest, ReplacesTheOutputOnlyWhenItIsWhole) {
    TempDir dir;
    WriteFile(dir / "in.dob", std::string("\x01\x01\x00", 3));
    testing_support::PackageBuilder(dir / "adv").Dob("a.dob", 1, 1).Index("a.dob,3000\n\n");
    WriteFile(dir / "victim", "keep");
    fs::create_hard_link(dir / "victim", dir / "out.png");
    auto run = RunCliBounded(dir, "render in.dob -o out.png");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "victim"), "keep");
    EXPECT_TRUE(ReadFile(dir / "out.png").starts_with("\x89PNG"));

    const fs::path disk = dir.Path() / "disk";
    testing_support::ScratchMount mount(disk, 4 * 4096);
    if (!mount.Mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
    WriteFile(disk / "out.png", "old picture");
    WriteFile(disk / "show.gif", "old show");
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 8 && filler.write(block.data(), block.size()); ++i) filler.flush();
    }
    for (const std::string args : {"render in.dob -o disk/out.png", "preview -o disk/show.gif"}) {
        run = RunCliBounded(dir, args);
        EXPECT_EQ(run.status, 1) << args << ": " << run.err;
        EXPECT_NE(run.err.find("cannot write the file whole"), std::string::npos) << args << ": " << run.err;
    }
    EXPECT_EQ(ReadFile(disk / "out.png"), "old picture");
    EXPECT_EQ(ReadFile(disk / "show.gif"), "old show");
    EXPECT_EQ(testing_support::FileNames(disk), (std::vector<std::string>{"filler", "out.png", "show.gif"}));
}

}  // namespace

// Whether this suite, and so the program it runs, is built with a sanitizer,
// whose allocator keeps its own limits and reserves more address space than
// any ulimit would leave.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Runs convert with args where no allocation of more than about 256 MB can
// be had: the sanitizers' allocator told so, an ordinary build under a limit
// of its address space.
testing_support::CommandResult ConvertWithLittleMemory(const TempDir& dir, const std::string& args) {
    const std::string cli = "'" PANELCAST_CLI "' convert " + args;
    if (kSanitized) {
        const std::string limits = "allocator_may_return_null=1:max_allocation_size_mb=256";
        return testing_support::RunIn(dir, "env", "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}" + limits +
                                                      "\" TSAN_OPTIONS=\"${TSAN_OPTIONS:+$TSAN_OPTIONS:}" +
                                                      limits + "\" " + cli);
    }
    return testing_support::RunIn(dir, "sh", "-c \"ulimit -v 262144 && exec " + cli + "\"");
}

// Files named on the command line are not read whole before their kind is
// known. A sparse text of 3 GB holding "hello" is read as far as its text
// goes; a picture whose bytes cannot be had fails alone and is never paged
// as the text "BM". Both sparse files cost the disk nothing.
TEST(CliInputMemoryTest, FileIsReadByItsKindAndAPictureWithoutMemoryFailsAlone) {
    TempDir dir;
    WriteFile(dir / "big", "hello");
    fs::resize_file(dir / "big", std::uintmax_t{3} << 30);
    WriteFile(dir / "wall.bmp", "BM");
    fs::resize_file(dir / "wall.bmp", std::uintmax_t{400} << 20);
    WriteFile(dir / "next.bmp", testing_support::GrayBmp(2, 2));

    const auto run = ConvertWithLittleMemory(dir, "big wall.bmp next.bmp");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("panelcast-cli: wall.bmp: not a picture that can be read: there is not enough memory "
                           "to read its 419430400 bytes\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "big-01.txt,6000\nnext.dob,3000\n\n");
    EXPECT_EQ(ReadFile(dir / "adv/big-01.txt"), "hello");
    EXPECT_FALSE(fs::exists(dir / "adv/wall-01.txt"));
}
