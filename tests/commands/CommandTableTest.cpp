// The command table: every command has one row, found by its enum value and by its name; the
// menu's places are a sequence; the one rule for "something failed" over the lists.
#include "commands/CommandTable.h"
#include "commands/CommandTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orbitest {
namespace {

// Rows are checked by address: the table is walked once and each row is looked up again by command
// and by name, so a lookup that returned an equal copy would fail. The name sentence and the
// verdict over a failure list are then tested with small filters and hand-built lists, without
// running a command. The tests share no state.
TEST(CommandTable, EveryCommandHasOneRowFoundByItsName)
{
    std::set<std::string> names;
    std::set<int> places;
    int index = 0;
    for (const CommandRow& row : commandTable()) {
        // Position and enum value must agree, so two swapped rows fail at both of their places.
        EXPECT_EQ(static_cast<int>(row.command), index++) << row.name << ": rows stand in the order of Command";
        EXPECT_EQ(&commandRow(row.command), &row) << row.name;
        EXPECT_EQ(commandNamed(row.name), &row) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
        EXPECT_TRUE(places.insert(row.menuPlace).second) << row.name << ": menu place taken twice";
        EXPECT_NE(row.canStart, nullptr) << row.name;
        EXPECT_NE(row.run, nullptr) << row.name;
    }
    EXPECT_EQ(*places.begin(), 0);
    // Distinct places from 0 to size - 1 leave no hole: 0, 1, 3 would end at 3 where 2 is
    // expected.
    EXPECT_EQ(*places.rbegin(), static_cast<int>(places.size()) - 1) << "menu places leave a gap";
    EXPECT_EQ(commandNamed("Full"), nullptr) << "names match exactly";
    EXPECT_EQ(commandNamed(""), nullptr);
}

TEST(CommandTable, NamesAreListedAsASentence)
{
    const auto named = [](const std::vector<std::string>& wanted) {
        // The filter keeps its own copy of the wanted names, so it stays usable after the call
        // that built it.
        return [wanted](const CommandRow& row) {
            for (const std::string& name : wanted)
                if (name == row.name)
                    return true;
            return false;
        };
    };
    EXPECT_EQ(commandNames(named({ "hash" })), "hash");
    // The filter is given full before dirs, yet dirs comes first: it just accepts or refuses one
    // row at a time, so the order of its own list has no effect.
    EXPECT_EQ(commandNames(named({ "full", "dirs" })), "dirs and full");
    EXPECT_EQ(commandNames(named({ "compare", "compare-size", "compare-content" })),
        "compare, compare-size and compare-content");
    // The second argument replaces the word before the last name; the commas stay.
    EXPECT_EQ(commandNames(named({ "dirs", "size", "full" }), " or "), "dirs, size or full");
    EXPECT_EQ(commandNames(named({})), "");
}

struct FailedCase {
    std::string name;
    std::vector<std::string> failed;
    bool completed;
    bool somethingFailed;
    friend void PrintTo(const FailedCase& c, std::ostream* out) { *out << c.name; }
};

class SomethingFailed : public ::testing::TestWithParam<FailedCase> { };

TEST_P(SomethingFailed, IsAnEntryOtherThanTheMarkerOrWhatWasNotLookedAt)
{
    const FailedCase& c = GetParam();
    StringList failed;
    for (const std::string& entry : c.failed)
        failed.append(entry);
    // Only Failed is told apart here, so a false case does not say which other status was
    // returned. An empty list still fails when completed is false.
    EXPECT_EQ(listVerdict(failed, c.completed) == ExitStatus::Failed, c.somethingFailed);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SomethingFailed,
    ::testing::Values(FailedCase { "NothingFailed", {}, true, false },
        FailedCase { "OnlyTheMarker", { CompareMarker }, true, false },
        FailedCase { "AnUnmatchedEntry", { CompareMarker, "C:\\x" }, true, true },
        FailedCase { "AFailureAboveTheMarker", { "E:\\a", CompareMarker }, true, true },
        FailedCase { "ADamagedFile", { "E:\\a" }, true, true }, FailedCase { "NotCompleted", {}, false, true },
        FailedCase { "OnlyTheMarkerNotCompleted", { CompareMarker }, false, true }),
    [](const auto& item) { return item.param.name; });

} // namespace
} // namespace orbitest
