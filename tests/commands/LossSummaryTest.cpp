// What is lost, in words: each part of the summary and the numbers grouped by commas.
#include "commands/LossSummary.h"
#include "commands/Words.h"

#include <gtest/gtest.h>

namespace orbitest::test {
namespace {

// A loss and its exact wording; an empty text means that there is nothing to report.
struct LossCase {
    std::string name;
    Loss loss;
    std::string text;
};

// Must stay in the namespace of LossCase, or GoogleTest's lookup by argument type would miss it.
void PrintTo(const LossCase& c, std::ostream* out)
{
    *out << c.name;
}

class LossText : public ::testing::TestWithParam<LossCase> { };

TEST_P(LossText, SaysWhatIsLost)
{
    EXPECT_EQ(lossSummary(GetParam().loss), GetParam().text);
}

// The unknown sizes choose the wording. With 2 of 2 files unknown no byte count appears; with 1 of
// 3 unknown the count is given and the remaining file is mentioned after it. Zero in both fields
// leaves only the number of damaged files. Directories get a sentence of their own, and the
// heading appears once even when both parts are present.
INSTANTIATE_TEST_SUITE_P(Losses, LossText,
    ::testing::Values(LossCase { "NothingLost", {}, "" },
        LossCase { "BytesOfOneFile", { .damagedFiles = 1, .unreadableBytes = 951424 },
            "What is lost:\r\n1 file is damaged; 951,424 bytes could not be read." },
        LossCase { "ContentOnly", { .damagedFiles = 2 }, "What is lost:\r\n2 files are damaged." },
        LossCase { "NoneMeasured", { .damagedFiles = 2, .filesOfUnknownSize = 2 },
            "What is lost:\r\n2 files are damaged; their sizes are not known." },
        LossCase { "SomeMeasured", { .damagedFiles = 3, .unreadableBytes = 1, .filesOfUnknownSize = 1 },
            "What is lost:\r\n3 files are damaged; 1 byte could not be read, and the size of 1 of them is not "
            "known." },
        LossCase { "DirectoriesAlone", { .uncheckedDirectories = 2 },
            "What is lost:\r\nThe contents of 2 directories were not checked (not every entry in them could be "
            "listed)." },
        LossCase { "Both", { .damagedFiles = 1, .unreadableBytes = 2048, .uncheckedDirectories = 1 },
            "What is lost:\r\n1 file is damaged; 2,048 bytes could not be read.\r\nThe contents of 1 directory were "
            "not checked (not every entry in them could be listed)." }),
    [](const ::testing::TestParamInfo<LossCase>& item) { return item.param.name; });

// 999 and 1000 sit on either side of the first comma, and a minus sign must not count as a digit
// of a group. INT64_MIN has no positive counterpart in 64 bits, so simply negating the value
// before grouping would overflow.
TEST(GroupedNumber, PutsACommaBetweenGroupsOfThree)
{
    EXPECT_EQ(groupedNumber(0), "0");
    EXPECT_EQ(groupedNumber(999), "999");
    EXPECT_EQ(groupedNumber(1000), "1,000");
    EXPECT_EQ(groupedNumber(1048576), "1,048,576");
    EXPECT_EQ(groupedNumber(-1234567), "-1,234,567");
    EXPECT_EQ(groupedNumber(INT64_MIN), "-9,223,372,036,854,775,808");
}

// Of these counts only 1 takes the singular; 0 takes the plural. The last check keeps
// summaryNumber apart from this grouping: its 8763392 stays without commas.
TEST(Counted, GroupsTheNumberAndTakesTheNounOfItsCount)
{
    EXPECT_EQ(counted(1, "byte", "bytes"), "1 byte");
    EXPECT_EQ(counted(0, "byte", "bytes"), "0 bytes");
    EXPECT_EQ(counted(2048, "byte", "bytes"), "2,048 bytes");
    EXPECT_EQ(summaryNumber(8763392), "8763392") << "the summaries keep the described plain digits";
}

} // namespace
} // namespace orbitest::test
