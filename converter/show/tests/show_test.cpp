/*
 * Checks how a package's index is read into a show and how display times in milliseconds become
 * GIF delays in hundredths of a second. The delay tests pair a table of worked cases with a long
 * pseudo-random run that bounds the accumulated error. The ReadShow tests build a small package in
 * a temporary directory, read it, and compare the entries, the starts of items and the errors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "converter/show/show.h"
#include "tests/support/package_builder.h"
#include "tests/support/test_support.h"

namespace {

using panelcast::GifDelays;
using panelcast::ReadShow;
using panelcast::Show;
using testing_support::PackageBuilder;
using testing_support::TempDir;

// One row of the table: hundredths[i] is the delay expected for milliseconds[i]. The name also
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct DelayCase {
    const char* name;
    std::vector<std::uint32_t> milliseconds;
    std::vector<std::uint32_t> hundredths;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class GifDelayTest : public testing::TestWithParam<DelayCase> {};

TEST_P(GifDelayTest, RoundsAndCarriesTheRest) {
    EXPECT_EQ(GifDelays(GetParam().milliseconds), GetParam().hundredths);
}

// The running total is what gets rounded, and each delay is the difference from the previous
// total. Five times 4 ms gives totals of 4, 8, 12, 16 and 20 ms, rounded to 0, 1, 1, 2 and 2,
// hence delays 0, 1, 0, 1, 0.
INSTANTIATE_TEST_SUITE_P(
    Rounding, GifDelayTest,
    testing::Values(DelayCase{"WholeHundredths", {3000, 500, 1500, 6000}, {300, 50, 150, 600}},
                    // 333 ms three times is one second: 33 + 34 + 33 hundredths.
                    DelayCase{"ThirdsAddUpToTheSecond", {333, 333, 334}, {33, 34, 33}},
                    DelayCase{"ShortFramesAreCarriedNotLost", {4, 4, 4, 4, 4}, {0, 1, 0, 1, 0}},
                    DelayCase{"Zero", {0}, {0}}),
    [](const testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

// Rounding a total to the nearest hundredth is off by at most 5 ms, and the bound must not grow
// with the number of entries. The fixed seed makes each run use the same times.
TEST(GifDelayTest, EveryPrefixOfTheShowStaysWithinFiveMilliseconds) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> ms(2000);
    for (auto& m : ms) m = random() % 7000;
    const auto delays = GifDelays(ms);
    ASSERT_EQ(delays.size(), ms.size());
    std::int64_t real = 0, shown = 0;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        real += ms[i];
        shown += 10 * static_cast<std::int64_t>(delays[i]);
        ASSERT_LE(std::llabs(real - shown), 5) << "after entry " << i;
    }
}

// Empty lines separate the first items, but the last group has none: there menu-01 after notes-02,
// and logo.dob after that, must start items by their names alone.
TEST(ReadShowTest, TellsTheItemsOfTheShowApart) {
    TempDir dir;
    const std::string adv = dir / "adv";
    PackageBuilder package(adv);
    for (const char* name : {"photo.dob", "anim-01.dob", "anim-02.dob", "anim-03.dob", "logo.dob"})
        package.Dob(name, 4, 3);
    for (const char* name : {"notes-01.txt", "notes-02.txt", "menu-01.txt"}) package.File(name, "text");
    package.Index(
        "photo.dob,3000\n\nanim-01.dob,500\nanim-02.dob,500\nanim-03.dob,1500\n\n"
        "notes-01.txt,6000\nnotes-02.txt,6000\nmenu-01.txt,6000\nlogo.dob,3000\n\n");
    Show show;
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadShow(adv, show, &errors));
    EXPECT_TRUE(errors.empty());
    std::vector<std::string> names;
    std::vector<bool> starts;
    for (const auto& entry : show.entries) {
        names.push_back(entry.name);
        starts.push_back(entry.startsItem);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"photo.dob", "anim-01.dob", "anim-02.dob", "anim-03.dob",
                                               "notes-01.txt", "notes-02.txt", "menu-01.txt", "logo.dob"}));
    EXPECT_EQ(starts, (std::vector<bool>{true, true, false, false, true, false, true, true}));
    EXPECT_EQ(show.entries[1].milliseconds, 500u);
    EXPECT_EQ(show.entries[4].milliseconds, 6000u);
}

TEST(ReadShowTest, RefusesAPackageWithErrorsListingThem) {
    TempDir dir;
    const std::string adv = dir / "adv";
    PackageBuilder(adv).Dob("photo.dob", 4, 3).Index("photo.dob,3000\n\ngone.dob,3000\n\n");
    Show show;
    std::vector<std::string> errors;
    EXPECT_FALSE(ReadShow(adv, show, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("advertising.index:3: error: gone.dob"), std::string::npos) << errors[0];
    EXPECT_TRUE(show.entries.empty());
}

// "2500ms" counts as 2500, and "soon", with no leading digit, as 0. The text itself is kept in
// time.
TEST(ReadShowTest, ADisplayTimeThatIsNoNumberCountsItsLeadingDigits) {
    TempDir dir;
    const std::string adv = dir / "adv";
    PackageBuilder(adv).Dob("a.dob", 1, 1).Dob("b.dob", 1, 1).Index("a.dob,2500ms\n\nb.dob,soon\n\n");
    Show show;
    ASSERT_TRUE(ReadShow(adv, show, nullptr));
    ASSERT_EQ(show.entries.size(), 2u);
    EXPECT_EQ(show.entries[0].milliseconds, 2500u);
    EXPECT_EQ(show.entries[1].milliseconds, 0u);
    EXPECT_EQ(show.entries[1].time, "soon");
}

}  // namespace
