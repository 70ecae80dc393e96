/*
 * Calls parseArguments directly with lists of words, which hold no program name, and checks the
 * options, action, command and error that come back; usageText is checked for its wording.
 * Accepted input is recognised by an empty error and then compared field by field. Refused input
 * runs through one parameterised suite, where each BadCase carries its words and a fragment that
 * the error must contain.
 */
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

namespace orbitest::cli {
namespace {

using Args = std::vector<std::string>;

TEST(CliOptions, ReadsEveryOptionInBothForms)
{
    // Long options take their value after "=" or as the next word. In "--map=X=/tmp/a" the first
    // "=" ends the option's name and the second parts letter from directory, giving X and /tmp/a.
    // Lower-case letters go in here so that the checks below prove they come out as E and Y.
    const auto parsed = parseArguments({ "--drive", "e", "--map=X=/tmp/a", "--map", "y=/b", "--reference", "C:\\Data",
        "--turns=5", "--wait", "9", "--mark-zero", "--fail-on-slow", "--json", "compare-size" });
    ASSERT_EQ(parsed.error, "");
    const CliOptions& o = parsed.options;
    EXPECT_EQ(o.action, CliAction::Scan);
    EXPECT_EQ(o.command, Command::SizeCompare);
    EXPECT_EQ(o.commandName, "compare-size");
    EXPECT_EQ(o.drive, 'E');
    EXPECT_EQ(o.maps, (std::vector<std::pair<char, std::string>> { { 'X', "/tmp/a" }, { 'Y', "/b" } }));
    EXPECT_EQ(o.reference, "C:\\Data");
    EXPECT_EQ(o.turns, 5);
    EXPECT_EQ(o.wait, 9);
    EXPECT_EQ(o.markZero, true);
    EXPECT_TRUE(o.failOnSlow);
    EXPECT_TRUE(o.json);
    EXPECT_FALSE(parseArguments({ "full" }).options.failOnSlow);
}

TEST(CliOptions, TheLastMarkOptionWinsAndDrivesNeedsNoCommand)
{
    EXPECT_EQ(parseArguments({ "--mark-zero", "--no-mark-zero", "dirs" }).options.markZero, false);
    const auto drives = parseArguments({ "--drives" });
    EXPECT_EQ(drives.error, "");
    EXPECT_EQ(drives.options.action, CliAction::Drives);
    // Help is still chosen when an unknown option stands before it.
    EXPECT_EQ(parseArguments({ "--bogus", "--help" }).options.action, CliAction::Help);
}

TEST(CliOptions, VersionAndHelpWinAndTwoDashesEndTheOptions)
{
    // --drive needs a value, yet it must not swallow --version as one.
    EXPECT_EQ(parseArguments({ "--drive", "--version" }).options.action, CliAction::Version);
    EXPECT_EQ(parseArguments({ "--version", "--help" }).options.action, CliAction::Help);
    // After "--" the word --version is read as a command, so the action stays Scan and the error
    // names an unknown command.
    const auto ended = parseArguments({ "--", "--version" });
    EXPECT_EQ(ended.options.action, CliAction::Scan);
    EXPECT_NE(ended.error.find("unknown command '--version'"), std::string::npos) << ended.error;
    EXPECT_EQ(parseArguments({ "--json", "--", "full" }).options.command, Command::FullScan);
}

// What --help says of the settings holds: --turns counts as the walk does (the first failed
// existence check starts the count, N more are tolerated, the next fails a directory), and a
// setting left out comes from the stored settings before the built-in default.
TEST(CliOptions, HelpSaysHowTurnsCountAndWhereDefaultsComeFrom)
{
    const std::string help = usageText();
    EXPECT_NE(help.find("the first starts the count, N more are tolerated, the next"), std::string::npos) << help;
    EXPECT_EQ(help.find("tolerated before a directory fails"), std::string::npos);
    std::size_t stored = 0;
    // Each search starts one past the last match; starting at the match itself would find it again
    // for ever.
    for (std::size_t at = help.find("default: the stored setting"); at != std::string::npos;
         at = help.find("default: the stored setting", at + 1))
        ++stored;
    // The count is exact, so a further setting described with this phrase needs the number and the
    // names here updated.
    EXPECT_EQ(stored, 4u) << "--drive, --turns, --wait, --mark-zero";
    EXPECT_EQ(help.find("default 3)"), std::string::npos);
}

TEST(CliOptions, ValuesKeepBytesThatAreNotUtf8)
{
    // 0xE9 followed by a space is no valid UTF-8 sequence, and 0xFF and 0xFE never occur in UTF-8,
    // so a round trip through decoded text would change the path.
    const std::string directory = "/tmp/caf\xe9 \xff\xfe";
    const auto parsed = parseArguments({ "--map", "X=" + directory, "--reference=" + directory, "dirs" });
    ASSERT_EQ(parsed.error, "");
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(parsed.options.maps.size(), 1U);
    EXPECT_EQ(parsed.options.maps.front().second, directory);
    EXPECT_EQ(parsed.options.reference, directory);
}

// The name becomes the test's suffix, so it must be unique in the suite and made of letters,
// digits or underscores.
struct BadCase {
    std::string name;
    Args args;
    std::string errorPart;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of the
    // object's bytes.
    friend void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }
};

class BadArguments : public ::testing::TestWithParam<BadCase> { };

TEST_P(BadArguments, AreRefusedWithAClearMessage)
{
    const auto parsed = parseArguments(GetParam().args);
    // An empty errorPart would match at position 0 even without an error, so every case needs a
    // real fragment.
    EXPECT_NE(parsed.error.find(GetParam().errorPart), std::string::npos) << parsed.error;
}

// Apart from NoCommand and the command cases, the rows include a valid command word, so that the
// missing command is not what gets refused. SecondValueBad shows that a repeated option is checked
// again: 3 passes, then 0 is refused.
INSTANTIATE_TEST_SUITE_P(Cases, BadArguments,
    ::testing::Values(BadCase { "NoCommand", {}, "no command" },
        BadCase { "UnknownCommand", { "scan" }, "unknown command 'scan'" },
        BadCase { "TwoCommands", { "dirs", "full" }, "more than one command" },
        BadCase { "UnknownOption", { "--fast", "dirs" }, "unknown option '--fast'" },
        BadCase { "UnknownShortOption", { "-x", "dirs" }, "unknown option '-x'" },
        BadCase { "UnknownShortOptions", { "dirs", "-xyz" }, "unknown option '-xyz'" },
        BadCase { "UnknownOptionWithValue", { "--fast=1", "dirs" }, "unknown option '--fast'" },
        BadCase { "MissingValue", { "dirs", "--drive" }, "option --drive needs a value" },
        BadCase { "TwoLetterDrive", { "--drive", "EF", "dirs" }, "one drive letter" },
        BadCase { "DigitDrive", { "--drive", "1", "dirs" }, "one drive letter" },
        BadCase { "MapWithoutEquals", { "--map", "X", "dirs" }, "L=DIR" },
        BadCase { "MapWithoutDirectory", { "--map", "X=", "dirs" }, "L=DIR" },
        BadCase { "MapBadLetter", { "--map", "XY=/tmp", "dirs" }, "L=DIR" },
        BadCase { "TurnsZero", { "--turns", "0", "dirs" }, "from 1 to 9" },
        BadCase { "TurnsTen", { "--turns", "10", "dirs" }, "from 1 to 9" },
        BadCase { "WaitNotANumber", { "--wait", "2s", "dirs" }, "from 1 to 9" },
        BadCase { "WaitNegative", { "--wait=-1", "dirs" }, "from 1 to 9" },
        BadCase { "FlagWithValue", { "--json=yes", "dirs" }, "option --json takes no value" },
        BadCase { "SecondValueBad", { "--turns", "3", "--turns", "0", "dirs" }, "not '0'" },
        BadCase { "EmptyReference", { "--reference=", "compare" }, "needs a directory" }),
    [](const auto& item) { return item.param.name; });

} // namespace
} // namespace orbitest::cli
