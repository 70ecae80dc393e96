#include "cli/CliOptions.h"

#include <gtest/gtest.h>

namespace orbitest::cli {
namespace {

using Args = std::vector<std::string>;

TEST(CliOptions, ReadsEveryOptionInBothForms)
{
    const auto parsed = parseArguments({ "--drive", "e", "--map=X=/tmp/a", "--map", "y=/b", "--reference", "C:\\Data",
        "--turns=5", "--wait", "9", "--mark-zero", "--json", "compare-size" });
    ASSERT_EQ(parsed.error, "");
    const CliOptions& o = parsed.options;
    EXPECT_EQ(o.action, CliAction::Scan);
    EXPECT_EQ(o.command, ScanCommand::SizeCompare);
    EXPECT_EQ(o.commandName, "compare-size");
    EXPECT_EQ(o.drive, 'E');
    EXPECT_EQ(o.maps, (std::vector<std::pair<char, std::string>> { { 'X', "/tmp/a" }, { 'Y', "/b" } }));
    EXPECT_EQ(o.reference, "C:\\Data");
    EXPECT_EQ(o.turns, 5);
    EXPECT_EQ(o.wait, 9);
    EXPECT_EQ(o.markZero, true);
    EXPECT_TRUE(o.json);
}

TEST(CliOptions, TheLastMarkOptionWinsAndDrivesNeedsNoCommand)
{
    EXPECT_EQ(parseArguments({ "--mark-zero", "--no-mark-zero", "dirs" }).options.markZero, false);
    const auto drives = parseArguments({ "--drives" });
    EXPECT_EQ(drives.error, "");
    EXPECT_EQ(drives.options.action, CliAction::Drives);
    EXPECT_EQ(parseArguments({ "--bogus", "--help" }).options.action, CliAction::Help);
}

struct BadCase {
    std::string name;
    Args args;
    std::string errorPart;
};

class BadArguments : public ::testing::TestWithParam<BadCase> { };

TEST_P(BadArguments, AreRefusedWithAClearMessage)
{
    const auto parsed = parseArguments(GetParam().args);
    EXPECT_NE(parsed.error.find(GetParam().errorPart), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArguments,
    ::testing::Values(BadCase { "NoCommand", {}, "no command" },
        BadCase { "UnknownCommand", { "scan" }, "unknown command 'scan'" },
        BadCase { "TwoCommands", { "dirs", "full" }, "more than one command" },
        BadCase { "UnknownOption", { "--fast", "dirs" }, "unknown option '--fast'" },
        BadCase { "UnknownShortOption", { "-x", "dirs" }, "unknown option '-x'" },
        BadCase { "MissingValue", { "dirs", "--drive" }, "--drive needs a value" },
        BadCase { "TwoLetterDrive", { "--drive", "EF", "dirs" }, "one drive letter" },
        BadCase { "DigitDrive", { "--drive", "1", "dirs" }, "one drive letter" },
        BadCase { "MapWithoutEquals", { "--map", "X", "dirs" }, "L=DIR" },
        BadCase { "MapWithoutDirectory", { "--map", "X=", "dirs" }, "L=DIR" },
        BadCase { "MapBadLetter", { "--map", "XY=/tmp", "dirs" }, "L=DIR" },
        BadCase { "TurnsZero", { "--turns", "0", "dirs" }, "from 1 to 9" },
        BadCase { "TurnsTen", { "--turns", "10", "dirs" }, "from 1 to 9" },
        BadCase { "WaitNotANumber", { "--wait", "2s", "dirs" }, "from 1 to 9" },
        BadCase { "WaitNegative", { "--wait=-1", "dirs" }, "from 1 to 9" },
        BadCase { "FlagWithValue", { "--json=yes", "dirs" }, "takes no value" },
        BadCase { "EmptyReference", { "--reference=", "compare" }, "needs a directory" }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace orbitest::cli
