// convert's picture options, run as the user runs them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_run.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::TempDir;

// The single quotes keep each path one argument in the command string. spinner.gif is named on its
// own because a folder argument takes only *.bmp and *.txt entries unless --all is given.
const std::string kSamples = "'" PANELCAST_SAMPLES "' '" PANELCAST_SAMPLES "/spinner.gif'";

// Converts the samples with options in dir; the package's folder.
fs::path ConvertSamples(const TempDir& dir, const std::string& options, const std::string& jobs = "-j 1") {
    // The job count defaults to one, so a caller that says nothing about jobs gets the serial
    // package to compare against.
    const auto run = RunCli(dir, "convert " + jobs + " " + options + " " + kSamples);
    // This is EXPECT and not ASSERT because gtest's ASSERT macros need a function returning void.
    // After a failed run the caller still gets a path, and its own comparisons fail in turn.
    EXPECT_EQ(run.status, 0) << options << ": " << run.err;
    return dir.Path() / "adv";
}

TEST(CliPictureOptions, WithoutOptionsThePackageStaysAsItWas) {
    TempDir one, two, three;
    const fs::path plain = ConvertSamples(one, "");
    // The samples fit the panel, so fitting and the default tone settings
    // go the converting way and must still give the plain bytes.
    const fs::path defaults = ConvertSamples(two, "--fit --gray=mean --dither=none");
    const fs::path inverted = ConvertSamples(three, "--invert");
    // Both name lists must match before the loop, which takes its names from the plain package and
    // reads the same ones from the other two.
    ASSERT_EQ(FileNames(plain), FileNames(defaults));
    ASSERT_EQ(FileNames(plain), FileNames(inverted));
    int images = 0;
    for (const std::string& name : FileNames(plain)) {
        const std::string bytes = ReadFile(plain / name);
        EXPECT_EQ(ReadFile(defaults / name), bytes) << name;
        // The index and the text pages hold no gray levels, so inverting must leave them byte for
        // byte the same.
        if (!name.ends_with(".dob")) {
            EXPECT_EQ(ReadFile(inverted / name), bytes) << name;
            continue;
        }
        ++images;
        // Inverted: every level turned round, the header and the padding
        // nibble of an odd pixel count left as they are.
        std::string turned = bytes;
        // The first two bytes are width and height. They go through uint8_t because char may be
        // signed: a width of 200 would otherwise turn negative and then into a huge size_t.
        const std::size_t pixels = std::size_t(std::uint8_t(bytes[0])) * std::uint8_t(bytes[1]);
        // Pixel k lies in byte 2 + k / 2, an even k in the low nibble and an odd one in the high.
        // XOR with 0xF turns level L into 15 - L, so 10 becomes 5. With three pixels, byte 2 is
        // flipped whole and byte 3 only in its low nibble.
        for (std::size_t k = 0; k < pixels; ++k)
            turned[2 + k / 2] ^= static_cast<char>((k & 1) ? 0xF0 : 0x0F);
        EXPECT_EQ(ReadFile(inverted / name), turned) << name;
    }
    // Without this count the test would also pass if the samples gave no images and the inverted
    // branch never ran.
    EXPECT_GE(images, 2);
}

TEST(CliPictureOptions, AllOptionsTogetherWithJobsGiveTheSerialPackage) {
    TempDir one, two;
    const std::string options = "--fit=100x40 --gray=luma --dither=diffusion --invert";
    const fs::path serial = ConvertSamples(one, options);
    // Only the job count differs between the two runs, so any difference in names or bytes comes
    // from converting in parallel.
    const fs::path parallel = ConvertSamples(two, options, "-j 4");
    ASSERT_EQ(FileNames(parallel), FileNames(serial));
    for (const std::string& name : FileNames(serial))
        EXPECT_EQ(ReadFile(parallel / name), ReadFile(serial / name)) << name;
    // sunrise.bmp is 64 x 32: fitted into 100 x 40 it stays; the header says so.
    const std::string sunrise = ReadFile(serial / "sunrise.dob");
    EXPECT_EQ(std::uint8_t(sunrise[0]), 64);
    EXPECT_EQ(std::uint8_t(sunrise[1]), 32);
}

TEST(CliPictureOptions, ValuesOutsideTheirWordsAreUsageErrors) {
    TempDir dir;
    testing_support::WriteFile(dir / "a.txt", "text");
    // The list covers sides of 0 and 256, missing or surplus parts of a size, unknown words,
    // missing values, values given to plain switches, and a frame step below 500 or with a unit.
    // Each one runs alone, so one refused option cannot hide another that is accepted.
    for (const char* args :
         {"--fit=0x10", "--fit=256x10", "--fit=10", "--fit=10x", "--fit=x10", "--fit=10x10x",
          "--fit=", "--gray", "--gray=", "--gray=lightness", "--dither=floyd", "--dither", "--invert=yes",
          "--photo=yes", "--frame-times", "--frame-times=", "--frame-times=first", "--frame-step=499",
          "--frame-step", "--frame-step=1s"}) {
        const auto run = RunCli(dir, std::string("convert ") + args + " a.txt");
        EXPECT_EQ(run.status, 2) << args;
        // Five characters are enough to see which option is meant, such as "--fit" or "--gra",
        // without tying the test to the wording. The frame options share "--fra", so this does not
        // tell those two apart.
        EXPECT_NE(run.err.find(std::string(args).substr(0, 5)), std::string::npos) << args << ": " << run.err;
    }
    // One folder serves all the cases, so a single look after the loop shows that none of them
    // started a package, although a.txt could have been converted.
    EXPECT_FALSE(fs::exists(dir / "adv"));
    const auto help = RunCli(dir, "--help");
    for (const char* option : {"--fit[=WxH]", "--gray=mean|luma", "--dither=none|ordered|diffusion",
                               "--invert", "--frame-times=last|own", "--frame-step=MS"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// A photo larger than the panel, colours changing everywhere.
void WritePhoto(const fs::path& path) {
    // Red runs from 0 to 255 across, green from 0 to 255 downwards, and blue along the diagonal,
    // wrapping after 255. The top byte makes each pixel opaque.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            pixels.push_back(0xFF000000u | std::uint32_t(x * 255 / 299) << 16 |
                             std::uint32_t(y * 255 / 199) << 8 | std::uint32_t((x + y) % 256));
    testing_support::WriteFile(path.string(), testing_support::BuildPng(300, 200, pixels));
}

TEST(CliPictureOptions, PhotoIsFitLumaAndDiffusionInOne) {
    TempDir photo, three, plain;
    for (const TempDir* dir : {&photo, &three, &plain}) WritePhoto(*dir / "photo.png");
    // The photo goes in front of the samples, so one run covers a picture that must be scaled and
    // others that already fit.
    const auto convert = [](const TempDir& dir, const std::string& options) {
        const auto run = RunCli(dir, "convert -j 1 " + options + " photo.png " + kSamples);
        EXPECT_EQ(run.status, 0) << options << ": " << run.err;
        return dir.Path() / "adv";
    };
    const fs::path one = convert(photo, "--photo");
    const fs::path separate = convert(three, "--fit --gray=luma --dither=diffusion");
    ASSERT_EQ(FileNames(one), FileNames(separate));
    for (const std::string& name : FileNames(one))
        EXPECT_EQ(ReadFile(one / name), ReadFile(separate / name)) << name;
    // Fitted: 300 x 200 gives 255 x 170, where the plain conversion refuses it.
    const std::string dob = ReadFile(one / "photo.dob");
    // The two header bytes are read next, and a missing or empty file must end the test here
    // instead of being indexed.
    ASSERT_GE(dob.size(), 2u);
    EXPECT_EQ(std::uint8_t(dob[0]), 255);
    EXPECT_EQ(std::uint8_t(dob[1]), 170);
    // This shows that the equality above means something: on sunrise.bmp, luma and diffusion
    // together do change the bytes, so --photo cannot pass by only fitting.
    EXPECT_NE(ReadFile(one / "sunrise.dob"), ReadFile(convert(plain, "--fit") / "sunrise.dob"));
    // A later option still counts: the photo dithered in the ordered way.
    TempDir ordered, spelled;
    WritePhoto(ordered / "photo.png");
    WritePhoto(spelled / "photo.png");
    // The ordered dither must replace the diffusion that --photo brings while its fitting and luma
    // stay, which is why the other side spells those two out.
    EXPECT_EQ(ReadFile(convert(ordered, "--photo --dither=ordered") / "photo.dob"),
              ReadFile(convert(spelled, "--fit --gray=luma --dither=ordered") / "photo.dob"));
}

// Red over blue is one plain gray; red over white is not.
void WriteColourPictures(const TempDir& dir) {
    // Each picture is 20 x 10, so the first 100 pixels are the upper five rows. Pure red and pure
    // blue have the same channel mean, 255 / 3 = 85, while white has 255.
    std::vector<std::uint32_t> redBlue, redWhite;
    for (int k = 0; k < 200; ++k) {
        redBlue.push_back(k < 100 ? 0xFFFF0000u : 0xFF0000FFu);
        redWhite.push_back(k < 100 ? 0xFFFF0000u : 0xFFFFFFFFu);
    }
    testing_support::WriteFile(dir / "rb.png", testing_support::BuildPng(20, 10, redBlue));
    testing_support::WriteFile(dir / "rw.png", testing_support::BuildPng(20, 10, redWhite));
}

TEST(CliPictureOptions, ColoursThatBecomeOneGrayAreNamedUntilGrayIsChosen) {
    const std::string hint =
        "panelcast-cli: warning: rb.png: red and blue areas became the same gray; --gray=luma keeps them "
        "apart\n";
    // Naming a gray method silences the hint even when it is mean, the one that merges the
    // colours. --photo silences it too, as it brings luma along.
    const struct {
        const char* options;
        bool warned;
    } cases[] = {{"", true},
                 {"-j 2", true},
                 {"--dither=ordered --invert", true},
                 {"--gray=mean", false},
                 {"--gray=luma", false},
                 {"--photo", false}};
    for (const auto& c : cases) {
        TempDir dir;
        WriteColourPictures(dir);
        const auto run = RunCli(dir, std::string("convert ") + c.options + " rb.png rw.png");
        EXPECT_EQ(run.status, 0) << c.options;
        // The whole error output is compared, so the hint must appear exactly once, also with two
        // jobs, and rw.png must not be named.
        EXPECT_EQ(run.err, c.warned ? hint : "") << c.options;
    }
    // The package is the one written without the hint.
    TempDir hinted, quiet;
    WriteColourPictures(hinted);
    WriteColourPictures(quiet);
    EXPECT_EQ(RunCli(hinted, "convert -j 1 rb.png rw.png").err, hint);
    // Mean is the default gray, so spelling it out changes only the error output and the two
    // packages can be compared byte for byte.
    EXPECT_EQ(RunCli(quiet, "convert -j 1 --gray=mean rb.png rw.png").err, "");
    ASSERT_EQ(FileNames(hinted / "adv"), FileNames(quiet / "adv"));
    for (const std::string& name : FileNames(hinted / "adv"))
        EXPECT_EQ(ReadFile(hinted.Path() / "adv" / name), ReadFile(quiet.Path() / "adv" / name)) << name;
}

}  // namespace
