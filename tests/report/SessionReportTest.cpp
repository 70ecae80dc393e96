// The report of a session's last command, taken with its pass list moved out of the state, is
// the report made by copying: the same JSON and text, byte for byte.
#include "report/SessionReport.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orbitest::test {
namespace {

std::unique_ptr<MemoryFileSystem> discWithAFault()
{
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->addRoot("E:\\");
    fs->addDir("E:\\A\\");
    fs->addFile("E:\\A\\f.txt", 10);
    fs->addFile("E:\\A\\g.txt", 5000).faults.readErrorAt = 2048;
    fs->addFile("E:\\h.txt", 0);
    return fs;
}

std::string jsonOf(const Report& report)
{
    std::ostringstream out;
    writeJson(out, report);
    return out.str();
}

std::string textOf(const Report& report)
{
    std::ostringstream out;
    writeText(out, report);
    return out.str();
}

TEST(SessionReport, TakenReportIsTheCopiedOneAndLeavesThePassListEmpty)
{
    RecordingBoxes boxes;
    ScanSession session(discWithAFault(), std::make_unique<FakeClock>(), boxes);
    session.state().settings = { 3, 2, "E", false };
    session.state().scanRoot = "E:\\";
    ASSERT_TRUE(session.run(CommandRequest(Command::FullScan)).ran);
    ASSERT_FALSE(session.state().passed.empty());
    ASSERT_FALSE(session.state().failed.empty());

    const Report copied = reportOf(session, { "a box" });
    const Report taken = takeReportOf(session, { "a box" });
    EXPECT_EQ(jsonOf(taken), jsonOf(copied));
    EXPECT_EQ(textOf(taken), textOf(copied));
    EXPECT_TRUE(session.state().passed.empty());
    EXPECT_EQ(session.state().failed.texts(), copied.failed);
}

} // namespace
} // namespace orbitest::test
