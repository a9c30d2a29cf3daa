/*
 * Checks the command line parser against a table of argument lists, and the whole number parser
 * against a few texts. Each row runs through one fixed set of options whose callbacks write down
 * what they were given, so a row pins which values were taken, in which order, and where parsing
 * stopped. The options differ in the forms they accept, which lets a row show a form accepted by
 * one and refused by another.
 */
#include "converter/cli/cli_args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using panelcast::CommandSyntax;
using panelcast::OptionSyntax;
using panelcast::ParseArgs;
using panelcast::ParsedArgs;

// One row: the arguments, then what the parser makes of them. "taken"
// lists each value an option took, "name=value", or "name" alone.
struct ArgsCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // row to row.
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> taken;
    // What was gathered before an error counts too: "a b c" leaves a and b here beside the error
    // about too many.
    std::vector<std::string> operands;
    bool help = false;
    std::string error;
};

class ParseArgsTest : public ::testing::TestWithParam<ArgsCase> {};

// All four results are compared in every row, so a row that expects an error also proves that
// nothing after the fault was taken.
TEST_P(ParseArgsTest, TakesOptionsAndOperandsInOrder) {
    const ArgsCase& c = GetParam();
    std::vector<std::string> taken;
    // Makes the callback for one option. The value "bad" stands for one the option refuses: it
    // returns an error and is not recorded, which is how BadValueStops ends with an empty list.
    const auto record = [&taken](const char* name) {
        return [&taken, name](const std::optional<std::string>& value) -> std::string {
            if (value && *value == "bad") return std::string(name) + " takes no bad";
            taken.push_back(value ? std::string(name) + "=" + *value : std::string(name));
            return {};
        };
    };
    CommandSyntax syntax;
    syntax.prefix = "cmd: ";
    syntax.maxOperands = 2;
    syntax.tooMany = "cmd takes two names at most";
    // --flag takes no value, -o takes the next argument, --fit takes one only after an equals
    // sign, and -j takes the next argument or the rest of its own. So "-j 4" and "-j5" both give a
    // value, while "--fitx" is unknown.
    syntax.options = {{"--flag", OptionSyntax::Alone, record("--flag")},
                      {"-o", OptionSyntax::Next, record("-o")},
                      {"--fit", OptionSyntax::Alone | OptionSyntax::Equals, record("--fit")},
                      {"-j", OptionSyntax::Next | OptionSyntax::Joined, record("-j")}};
    const ParsedArgs parsed = ParseArgs(syntax, c.args);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(parsed.operands, c.operands);
    EXPECT_EQ(parsed.help, c.help);
    EXPECT_EQ(parsed.error, c.error);
}

// In AfterDashDashAllAreNames the first "--" ends the options, so "--flag" and "-h" are names. The
// second "--" is then a third name, one over the limit of two, hence the error.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseArgsTest,
    ::testing::Values(
        ArgsCase{"Nothing", {}, {}, {}, false, ""},
        ArgsCase{"EveryForm",
                 {"a", "--flag", "-o", "out", "--fit", "--fit=2x3", "-j", "4", "-j5", "b"},
                 {"--flag", "-o=out", "--fit", "--fit=2x3", "-j=4", "-j=5"},
                 {"a", "b"},
                 false,
                 ""},
        ArgsCase{"NextAtTheEndHasNoValue", {"-o"}, {"-o"}, {}, false, ""},
        ArgsCase{"AValueIsTakenWhateverItLooksLike", {"-o", "--flag"}, {"-o=--flag"}, {}, false, ""},
        ArgsCase{"NoJoinedValueWithoutJoined", {"--fitx"}, {}, {}, false, "cmd: unknown option '--fitx'"},
        ArgsCase{"NoEqualsWithoutEquals", {"--flag=1"}, {}, {}, false, "cmd: unknown option '--flag=1'"},
        ArgsCase{"BadValueStops", {"-o", "bad", "--flag"}, {}, {}, false, "-o takes no bad"},
        ArgsCase{"AfterDashDashAllAreNames",
                 {"--", "--flag", "-h", "--"},
                 {},
                 {"--flag", "-h"},
                 false,
                 "cmd takes two names at most"},
        ArgsCase{"LoneDashIsAName", {"-"}, {}, {"-"}, false, ""},
        ArgsCase{"HelpStopsBeforeLaterErrors", {"a", "--help", "--bogus"}, {}, {"a"}, true, ""},
        ArgsCase{"ShortHelp", {"-h"}, {}, {}, true, ""},
        ArgsCase{"AnErrorBeforeHelpWins", {"--bogus", "-h"}, {}, {}, false, "cmd: unknown option '--bogus'"},
        ArgsCase{"OneOperandTooMany", {"a", "b", "c"}, {}, {"a", "b"}, false, "cmd takes two names at most"}),
    [](const ::testing::TestParamInfo<ArgsCase>& info) { return info.param.name; });

// With the range 1 to 32, the texts 0 and 33 lie just outside it, and the twenty nines are too
// large for a long long. A sign, a space, a fraction or a trailing letter is refused even where
// the digits alone would fit.
TEST(ParseWholeNumber, TakesOnlyAWholeNumberInItsRange) {
    long long value = 0;
    EXPECT_TRUE(panelcast::ParseWholeNumber("7", 1, 32, value));
    EXPECT_EQ(value, 7);
    for (const char* text : {"", "0", "33", "-1", "+3", "3x", " 3", "3.0", "99999999999999999999"})
        EXPECT_FALSE(panelcast::ParseWholeNumber(text, 1, 32, value)) << text;
}

}  // namespace
