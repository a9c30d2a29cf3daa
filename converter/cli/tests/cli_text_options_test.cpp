// convert's text options, run as the user runs them: the pages' lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/cli_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FileNames;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteFile;

// Marks the texts as UTF-8, so that their accents do not depend on the code page in force. It is
// joined with + because in one literal the C of "Cafe" would be read as another hex digit of \xBF.
const std::string kBom = "\xEF\xBB\xBF";

TEST(CliTextOptions, WrapWordsKeepsWordsWholeAndTheDefaultStaysAsItWas) {
    TempDir dir;
    WriteFile(dir / "price.txt", kBom + "The best Price in town");
    // Combining acute accents, composed under the option.
    WriteFile(dir / "menu.txt", kBom + "Cafe\xCC\x81 and cre\xCC\x80me bru\xCC\x82le\xCC\x81" + "e");
    auto convert = [&](const std::string& options) {
        fs::remove_all(dir / "adv");
        const auto run = RunCli(dir, "convert -j 1 " + options + " price.txt menu.txt");
        EXPECT_EQ(run.status, 0) << options << ": " << run.err;
        EXPECT_EQ(run.err, "") << options;
        return std::pair{ReadFile(dir / "adv/price-01.txt"), ReadFile(dir / "adv/menu-01.txt")};
    };
    // Without the option (and with its default named) a line ends at its
    // 11th cell, inside "Price"; letters are composed with their marks all
    // the same.
    const auto plain = convert("");
    EXPECT_EQ(plain.first, "The best Price in town");
    EXPECT_EQ(plain.second,
              "Caf\xC3\xA9 and cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
              "e");
    EXPECT_EQ(convert("--wrap=cells"), plain);

    const auto [price, menu] = convert("--wrap=words");
    // Lines: "The best", "Price in", "town".
    EXPECT_EQ(price, "The best \nPrice in \ntown");
    // Lines: "Café and", "crème", "brûlée".
    EXPECT_EQ(menu,
              "Caf\xC3\xA9 and \ncr\xC3\xA8me \nbr\xC3\xBBl\xC3\xA9"
              "e");
    EXPECT_EQ(ReadFile(dir / "adv/advertising.index"), "price-01.txt,6000\nmenu-01.txt,6000\n");
}

// A fortune file with colour codes: its pages hold the text alone, and one
// warning for the file says what was left out, in either wrap mode.
TEST(CliTextOptions, ColourCodesAreLeftOutWithOneWarningPerFile) {
    TempDir dir;
    WriteFile(dir / "fortune.txt", "\x1B[32mKeep calm\x1B[0m\n%\n\x1B[1;31mand carry on\x1B[0m\x07\n");
    WriteFile(dir / "plain.txt", "no codes\there\r\n");
    for (const char* options : {"", "--wrap=words"}) {
        const auto run =
            RunCli(dir, std::string("convert --clear -j 2 ") + options + " fortune.txt plain.txt");
        EXPECT_EQ(run.status, 0) << options;
        EXPECT_EQ(run.err, "panelcast-cli: warning: fortune.txt: 5 control characters are left out\n")
            << options;
        if (*options) continue;
        EXPECT_EQ(ReadFile(dir / "adv/fortune-01.txt"), "Keep calm\n%\nand carry on\n");
        EXPECT_EQ(ReadFile(dir / "adv/plain-01.txt"), "no codes    here\n");
    }
}

TEST(CliTextOptions, WrapWithJobsGivesTheSerialPackage) {
    TempDir one, two;
    std::string text = kBom;
    // Words of 1 to 9 letters, none longer than a line, 1193 characters with their spaces: enough
    // for over a hundred lines in each file.
    for (int k = 0; k < 200; ++k) text += std::string(1 + k % 9, static_cast<char>('a' + k % 26)) + " ";
    for (const TempDir* dir : {&one, &two})
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(*dir / name, text);
    EXPECT_EQ(RunCli(one, "convert -j 1 --wrap=words a.txt b.txt c.txt").status, 0);
    EXPECT_EQ(RunCli(two, "convert -j 3 --wrap=words a.txt b.txt c.txt").status, 0);
    // ASSERT, because the loop below only makes sense when both runs wrote the same set of files.
    ASSERT_EQ(FileNames(one.Path() / "adv"), FileNames(two.Path() / "adv"));
    for (const std::string& name : FileNames(one.Path() / "adv"))
        EXPECT_EQ(ReadFile(two.Path() / "adv" / name), ReadFile(one.Path() / "adv" / name)) << name;
}

TEST(CliTextOptions, WrapValuesOutsideItsWordsAreUsageErrors) {
    TempDir dir;
    WriteFile(dir / "a.txt", "text");
    // The value is matched exactly: an empty one, another case and a list are all refused, and a
    // bare --wrap does not take a.txt as its value.
    for (const char* args : {"--wrap", "--wrap=", "--wrap=lines", "--wrap=Words", "--wrap=words,cells"}) {
        const auto run = RunCli(dir, std::string("convert ") + args + " a.txt");
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("--wrap takes words or cells"), std::string::npos) << args << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(dir / "adv"));
}

}  // namespace
