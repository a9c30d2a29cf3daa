#include "converter/output/run_journal.h"

#include <gtest/gtest.h>

namespace panelcast {
namespace {

// What the reader makes of records the writer's tests never leave: the
// names a run of numbered names or kept copies covers, the records it
// cannot read, and which of two records of a name stands.
struct JournalCase {
    const char* name;
    const char* journal;
    std::set<std::string, std::less<>> present;
    std::map<std::string, std::string, std::less<>> unfinished;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> lastAppend;  // its start and end
};

class JournalReader : public ::testing::TestWithParam<JournalCase> {};

TEST_P(JournalReader, SaysWhatIsUnfinished) {
    const JournalState state = ReadJournal(GetParam().journal, GetParam().present);
    EXPECT_EQ(state.unfinished, GetParam().unfinished);
    ASSERT_EQ(state.lastAppend.has_value(), GetParam().lastAppend.has_value());
    if (state.lastAppend) {
        EXPECT_EQ(state.lastAppend->start, GetParam().lastAppend->first);
        EXPECT_EQ(state.lastAppend->end, GetParam().lastAppend->second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Journals, JournalReader,
    ::testing::Values(
        // Only the numbered names the folder has: the run ended before the rest.
        JournalCase{"RunOfNewNames", "R 5 x-02.txt\n", {"x-02.txt", "x-03.txt", "x-05.txt", "x-07.txt", "y-04.txt"},
                    {{"x-02.txt", ""}, {"x-03.txt", ""}, {"x-05.txt", ""}}, std::nullopt},
        // Only the copies that are there: a page never replaced has none.
        JournalCase{"RunOfKeptCopies", "P 3 7 a-01.dob\n", {".panelcast,old,7,1", ".panelcast,old,7,3", "a-02.dob"},
                    {{"a-01.dob", ".panelcast,old,7,1"}, {"a-03.dob", ".panelcast,old,7,3"}}, std::nullopt},
        // Longer runs than a record may give, and numbers that are none, say nothing.
        JournalCase{"RunsTooLongOrUnreadable", "R 257 x-01.txt\nR -1 x-01.txt\nP 2 7 plain.txt\nR 2\n",
                    {"x-01.txt", "x-02.txt", "plain.txt"}, {}, std::nullopt},
        // A copy must have a scratch name, a name must be one the index can carry.
        JournalCase{"NamesItCannotTake", "O elsewhere a.dob\nN a,b.dob\nN \nX a.dob\nN\n", {}, {}, std::nullopt},
        // A later record of a name stands in place of an earlier one.
        JournalCase{"LaterRecordStands", "O .panelcast,old,q a.dob\nN a.dob\nN b.dob\nO .panelcast,old,r b.dob\n", {},
                    {{"a.dob", ""}, {"b.dob", ".panelcast,old,r"}}, std::nullopt},
        // Settled names are done with; one the journal never named is nothing.
        JournalCase{"Settled", "N a.dob\nN b.dob\nS a.dob,c.dob\n", {}, {{"b.dob", ""}}, std::nullopt},
        // An append followed by one from its end on was whole; the last one is open.
        JournalCase{"AppendsInARow", "N a.dob\nC 0 10 a.dob\nN b.dob\nC 10 20 b.dob\n", {}, {},
                    std::pair<std::uint64_t, std::uint64_t>{10, 20}},
        // One followed by one from before its end was cut back: its names are unfinished again.
        JournalCase{"AppendCutBack", "N a.dob\nC 0 10 a.dob\nN b.dob\nC 0 10 b.dob\n", {}, {{"a.dob", ""}},
                    std::pair<std::uint64_t, std::uint64_t>{0, 10}},
        // A record without its line feed was never followed by what it says.
        JournalCase{"CutShort", "N a.dob\nN b.do", {}, {{"a.dob", ""}}, std::nullopt}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panelcast
