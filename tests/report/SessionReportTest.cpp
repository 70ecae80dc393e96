// The report of a session's last command, taken with its pass list moved out of the state, is
// the report made by copying: the same JSON and text, byte for byte. A command that could not run
// leaves the report of its error, never the lists of the command before it; the saved text says
// what is lost once, after the summary.
#include "report/SessionReport.h"
#include "checksums/Digest.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    ASSERT_FALSE(session.run(CommandRequest(Command::FullScan)).summary.empty());
    ASSERT_FALSE(session.state().passed.empty());
    ASSERT_FALSE(session.state().failed.empty());

    const Report copied = reportOf(session);
    const Report taken = takeReportOf(session);
    EXPECT_EQ(jsonOf(taken), jsonOf(copied));
    EXPECT_EQ(textOf(taken), textOf(copied));
    EXPECT_TRUE(session.state().passed.empty());
    EXPECT_EQ(session.state().failed.texts(), copied.failed);
}

// Digests are never made: verify stops before it reads a file.
struct NoDigests final : DigestFactory {
    std::unique_ptr<Digest> create(HashAlgorithm) override { return nullptr; }
};

TEST(SessionReport, ACommandThatCouldNotRunLeavesTheReportOfItsError)
{
    RecordingBoxes boxes;
    ScanSession session(discWithAFault(), std::make_unique<FakeClock>(), boxes);
    session.state().settings = { 3, 2, "E", false };
    session.state().scanRoot = "E:\\";
    session.setUpContent(discWithAFault(), std::make_unique<NoDigests>());
    ASSERT_FALSE(session.run(CommandRequest(Command::FullScan)).summary.empty());
    ASSERT_FALSE(session.state().passed.empty());
    // The disc holds no checksum list.
    session.run(CommandRequest(Command::Verify));
    ASSERT_FALSE(session.lastOutcome().error.empty());

    const Report report = reportOf(session);
    EXPECT_EQ(report.command, "verify");
    EXPECT_EQ(report.drive, "E");
    EXPECT_EQ(report.scanRoot, "E:\\");
    EXPECT_EQ(report.error, session.lastOutcome().error);
    EXPECT_TRUE(report.passed.empty());
    EXPECT_EQ(textOf(report), "ERROR " + report.error + "\n");
    EXPECT_EQ(jsonOf(takeReportOf(session)), jsonOf(report));
    EXPECT_EQ(jsonOf(report).find("\"passed\""), std::string::npos);
}

TEST(SessionReport, TheSavedTextSaysWhatIsLostOnceAfterTheSummary)
{
    RecordingBoxes boxes;
    ScanSession session(discWithAFault(), std::make_unique<FakeClock>(), boxes);
    session.state().settings = { 3, 2, "E", false };
    session.state().scanRoot = "E:\\";
    ASSERT_FALSE(session.run(CommandRequest(Command::FullScan)).summary.empty());
    Report report = reportOf(session);
    EXPECT_EQ(report.messages, boxes.plains) << "the run's record keeps the texts of the boxes it showed";
    report.messages.insert(report.messages.begin(), "a box");
    ASSERT_FALSE(report.loss.empty());
    ASSERT_NE(std::find(report.messages.begin(), report.messages.end(), report.loss), report.messages.end());

    std::ostringstream out;
    writeSavedText(out, report);
    const std::string saved = out.str();
    const std::string heading = saved.substr(0, saved.find("\n\n") + 1);
    EXPECT_NE(heading.find("Message: a box\n"), std::string::npos) << saved;
    EXPECT_EQ(heading.find("What is lost:"), std::string::npos) << saved;
    EXPECT_EQ(saved.substr(heading.size() + 1), textOf(report));
    EXPECT_NE(textOf(report).find("What is lost:"), std::string::npos);
}

} // namespace
} // namespace orbitest::test
