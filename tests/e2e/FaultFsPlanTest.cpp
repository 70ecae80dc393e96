// faultfs refuses a bad plan or a bad command line before it mounts anything: exit 2 and a
// message that names the plan's line and what is wrong with it. No FUSE is needed for this.
#include "FaultFsMount.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orbitest::test {
namespace {

// Runs the faultfs program as a child process on deliberately wrong input and checks its exit code
// and standard error. The fixture gives each test its own source directory, mount directory and
// plan path; one parameterised suite varies the plan's text under a correct command line, the
// other varies the command line over a plan that holds just a comment. Both look for a piece of
// the error output, so faultfs may print more around it.
class FaultfsInput : public ::testing::Test {
protected:
    FaultfsInput()
    {
        // Plan paths start at the source directory, so "/file" and "/dir" in the cases below mean
        // these two entries. The mount directory lies beside the source, not in it.
        m_tree.file("source/file", "data").dir("source/dir").dir("mnt");
        m_plan = m_tree.path("plan.txt");
    }

    ProcessResult runWithPlan(const std::string& planText)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before faultfs is started to read it.
        std::ofstream(m_plan, std::ios::binary) << planText;
        return runProcess(
            { FAULTFS_EXECUTABLE, "-f", "--source", m_tree.path("source"), "--plan", m_plan, m_tree.path("mnt") },
            std::chrono::seconds(20));
    }

    TempTree m_tree;
    std::string m_plan;
};

struct BadPlan {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, and must be unique within the suite.
    const char* label;
    const char* text;
    int line;
    // Text that must follow the line number directly; the start of the message is enough, as with
    // "errno=EFOO is not one of".
    const char* reason;
};
void PrintTo(const BadPlan& c, std::ostream* os)
{
    *os << c.label;
}

// The fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadPlans : public FaultfsInput, public ::testing::WithParamInterface<BadPlan> { };

TEST_P(BadPlans, ExitTwoNamingTheLine)
{
    const BadPlan& c = GetParam();
    const ProcessResult result = runWithPlan(c.text);
    EXPECT_EQ(result.exitCode, 2) << result.describe() << "\n" << result.err;
    // For the case NoPath this builds the plan's path followed by ":3: ", and the search then
    // wants "vanish needs a path" right behind it.
    const std::string where = m_plan + ":" + std::to_string(c.line) + ": ";
    EXPECT_NE(result.err.find(where + c.reason), std::string::npos) << "expected \"" << where << c.reason << "\" in:\n"
                                                                    << result.err;
    EXPECT_FALSE(FaultFsMount::isMounted(m_tree.path("mnt")));
}

INSTANTIATE_TEST_SUITE_P(Faultfs, BadPlans,
    ::testing::Values(BadPlan { "UnknownKind", "lst-fail /dir\n", 1, "unknown rule \"lst-fail\"" },
        BadPlan { "NoPath", "# comment\n\nvanish\n", 3, "vanish needs a path" },
        BadPlan { "RelativePath", "delay file ms=1\n", 1, "path \"file\" must begin with \"/\"" },
        BadPlan { "DotDotInPath", "delay /dir/../file ms=1\n", 1,
            "path \"/dir/../file\" holds an empty, \".\" or \"..\" part" },
        BadPlan { "TrailingSlash", "list-fail /dir/\n", 1, "path \"/dir/\" must not end with \"/\"" },
        BadPlan { "UnclosedQuote", "delay \"/file ms=1\n", 1, "a quoted path is not closed" },
        BadPlan { "MissingValue", "read-fail /file\n", 1, "read-fail needs offset=N" },
        BadPlan { "NegativeNumber", "read-fail /file offset=-1\n", 1, "offset=-1 is not a decimal number" },
        BadPlan { "NumberWithJunk", "size /file reported=12k\n", 1, "reported=12k is not a decimal number" },
        BadPlan { "UnknownKey", "open-fail /file errno=EIO after=1\n", 1, "open-fail takes errno, not \"after\"" },
        BadPlan { "KeyTwice", "delay /file ms=1 ms=2\n", 1, "ms is given twice" },
        BadPlan { "NotKeyValue", "delay /file 300\n", 1, "\"300\" is not KEY=VALUE" },
        BadPlan { "UnknownErrno", "open-fail /file errno=EFOO\n", 1, "errno=EFOO is not one of" },
        BadPlan { "DelayOverAnHour", "delay /file ms=3600001\n", 1, "ms=3600001 is more than an hour" },
        BadPlan { "VanishTakesNoOptions", "vanish /dir after=1\n", 1, "vanish takes no options" },
        BadPlan { "MissingPath", "size /nothing reported=1\n", 1, "/nothing does not exist in the source" },
        BadPlan { "ListFailOnAFile", "list-fail /file\n", 1, "list-fail needs a directory" },
        BadPlan { "ReadFailOnADirectory", "read-fail /dir offset=0\n", 1, "read-fail needs a regular file" },
        BadPlan { "VanishUnderAMissingParent", "vanish /nothing/x\n", 1, "the parent of /nothing/x" },
        BadPlan { "VanishingRoot", "vanish /\n", 1, "the root cannot vanish" },
        BadPlan { "RuleGivenTwice", "delay /file ms=1\n# again\ndelay /file ms=2\n", 3,
            "delay /file is given twice (first on line 1)" },
        BadPlan { "EmptyRange", "read-fail /file offset=0 length=0\n", 1, "length=0 is no range" },
        BadPlan { "SlowRangeWithoutOffset", "delay /file ms=1 length=10\n", 1, "delay with length=N needs offset=N" },
        BadPlan { "RangeGivenTwice", "read-fail /file offset=0 length=5\nread-fail /file offset=0 length=5\n", 2,
            "read-fail /file offset=0 length=5 is given twice (first on line 1)" },
        BadPlan { "VanishWithAnotherRule", "vanish /dir\nlist-fail /dir\n", 2,
            "/dir vanishes, so it can take no other rule" },
        BadPlan { "UntypedOnAFile", "untyped /file\n", 1, "untyped needs a directory" },
        BadPlan { "LookupFailOfTheRoot", "lookup-fail /\n", 1, "the root cannot fail its lookup" },
        BadPlan { "LookupFailOfNothing", "lookup-fail /nothing\n", 1, "/nothing does not exist in the source" },
        BadPlan { "LookupFailWithAnotherRule", "lookup-fail /file\ndelay /file ms=1\n", 2,
            "/file fails its lookup, so it can take no other rule" }),
    [](const auto& item) { return std::string(item.param.label); });

struct BadCommandLine {
    const char* label;
    std::vector<std::string> arguments; // "SRC", "PLAN", "MNT" within one stand for the fixture's paths
    const char* message;
};
void PrintTo(const BadCommandLine& c, std::ostream* os)
{
    *os << c.label;
}

class BadCommandLines : public FaultfsInput, public ::testing::WithParamInterface<BadCommandLine> { };

TEST_P(BadCommandLines, ExitTwoWithAMessage)
{
    std::ofstream(m_plan) << "# empty plan\n";
    std::vector<std::string> argv = { FAULTFS_EXECUTABLE, "-f" };
    // Copied, because the tokens are replaced in place and the parameter is const.
    for (std::string argument : GetParam().arguments) {
        // Replaces the first occurrence of each token, in this order. The search is
        // case-sensitive, so "plan=PLAN" keeps its key and becomes "plan=" followed by the plan's
        // path.
        for (const auto& [token, value] : { std::pair<std::string, std::string> { "SRC", m_tree.path("source") },
                 { "PLAN", m_plan }, { "MNT", m_tree.path("mnt") } }) {
            if (const auto at = argument.find(token); at != std::string::npos)
                argument.replace(at, token.size(), value);
        }
        argv.push_back(argument);
    }
    const ProcessResult result = runProcess(argv, std::chrono::seconds(20));
    EXPECT_EQ(result.exitCode, 2) << result.describe() << "\n" << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// SourceNotADirectory passes the plan file as the source, a path that exists but is a regular
// file, so the system's own text for ENOTDIR is expected.
INSTANTIATE_TEST_SUITE_P(Faultfs, BadCommandLines,
    ::testing::Values(BadCommandLine { "NoSource", { "--plan", "PLAN", "MNT" }, "no source directory given" },
        BadCommandLine { "NoPlan", { "--source", "SRC", "MNT" }, "no plan given" },
        BadCommandLine { "NoMountPoint", { "--source", "SRC", "--plan", "PLAN" }, "no mount point given" },
        BadCommandLine { "SourceNotADirectory", { "--source", "PLAN", "--plan", "PLAN", "MNT" }, "Not a directory" },
        BadCommandLine { "PlanMissing", { "--source", "SRC", "--plan", "/nonexistent/plan", "MNT" },
            "cannot read the plan /nonexistent/plan" },
        BadCommandLine { "OptionsSpelledWithDashO", { "-o", "plan=PLAN", "MNT" }, "no source directory given" }),
    [](const auto& item) { return std::string(item.param.label); });

} // namespace
} // namespace orbitest::test
