#include "lengthtool/long_body.h"

#include <gtest/gtest.h>

#include <string>

namespace tallybox {
namespace {

std::wstring Repeat(wchar_t c, std::size_t count) { return std::wstring(count, c); }

// `count` lines of `width` characters, each ended by `lineBreak`.
std::wstring Lines(std::size_t count, std::size_t width, const std::wstring& lineBreak)
{
    std::wstring text;
    for (std::size_t i = 0; i < count; ++i)
        text += Repeat(L'x', width) + lineBreak;
    return text;
}

struct FitCase {
    const char* name;
    std::wstring body;
    bool fits;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitsTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitsTest, LongBodiesAndLongLinesDoNotFit)
{
    EXPECT_EQ(FitsTextBox(GetParam().body), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitsTest,
    testing::Values(
        FitCase{"Empty", L"", true},
        FitCase{"AllowedLength", Lines(kWholeBodyChars / 64, 63, L"\n"), true},
        FitCase{"OneCharTooMany", Lines(kWholeBodyChars / 64, 63, L"\n") + L"x", false},
        FitCase{"AllowedLine", Repeat(L'x', kWholeLineChars) + L"\nx", true},
        FitCase{"LineTooLong", L"x\n" + Repeat(L'x', kWholeLineChars + 1), false},
        // A carriage return alone ends a line as well.
        FitCase{"CrEndsALine", Repeat(L'x', kWholeLineChars) + L"\r" + Repeat(L'x', 10), true},
        FitCase{"CrLfEndsALine", Repeat(L'x', kWholeLineChars) + L"\r\n" + Repeat(L'x', 10), true}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

struct ShownCase {
    const char* name;
    std::wstring body;
    std::wstring shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShownPartTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownPartTest, ShowsTheStartWithMarksWhereTextIsLeftOut)
{
    EXPECT_EQ(ShownPart(GetParam().body), GetParam().shown);
}

const std::wstring kCut = L"\u2026";

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownPartTest,
    testing::Values(
        ShownCase{"ShortBodyWhole", L"<a>\r\n</a>\r<b/>\n", L"<a>\r\n</a>\r<b/>\n"},
        // Each line on its own is cut, and its line break kept as it was.
        ShownCase{"LongLinesCut",
                  Repeat(L'a', kShownLineChars + 1) + L"\r\nb\r" + Repeat(L'c', 5000),
                  Repeat(L'a', kShownLineChars) + kCut + L"\r\nb\r" +
                      Repeat(L'c', kShownLineChars) + kCut},
        // Whole lines up to the limit; the rest is one mark on a line of its own.
        ShownCase{"ManyLines", Lines(2 * kShownChars / 8, 7, L"\n"),
                  Lines(kShownChars / 8, 7, L"\n") + kCut},
        // One line of megabytes: its start, cut, and nothing more.
        ShownCase{"OneHugeLine", Repeat(L'x', 5 << 20), Repeat(L'x', kShownLineChars) + kCut},
        // The limit falls inside a line.
        ShownCase{"LimitInsideALine", Lines(kShownChars / 1000, 999, L"\n") + Repeat(L'y', 500),
                  Lines(kShownChars / 1000, 999, L"\n") +
                      Repeat(L'y', kShownChars - kShownChars / 1000 * 1000) + kCut}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallybox
