// The session wires state, file system, clock, engine and commands once; the front ends only
// hand over their file system, clock and message boxes.
#include "session/ScanSession.h"
#include "checksums/openssl/OpenSslDigest.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orbitest::test {
namespace {

// Builds a fresh disc on each call, because a session takes ownership of the one it is given. Its
// single file of 10 bytes is what the totals and counters below are measured against.
std::unique_ptr<MemoryFileSystem> smallDisc()
{
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->addRoot("E:\\");
    fs->addDir("E:\\A\\");
    fs->addFile("E:\\A\\f.txt", 10);
    return fs;
}

TEST(ScanSession, RunsACommandOverTheFileSystemItWasGiven)
{
    RecordingBoxes boxes;
    ScanSession session(smallDisc(), std::make_unique<FakeClock>(), boxes);
    session.state().settings = { 3, 2, "E", false };
    session.state().scanRoot = "E:\\";
    ASSERT_FALSE(session.run(CommandRequest(Command::SizeScan)).summary.empty());
    EXPECT_EQ(session.state().passed.items(), (std::vector<std::string> { "E:\\A\\", "E:\\A\\f.txt" }));
    EXPECT_EQ(session.state().totalBytes, 10);
    EXPECT_EQ(boxes.informations.size(), 1u);
}

// The record of a run is made when it ends: the drive and scan root it started with, the texts of
// its plain boxes and error reports (not its summary), its date and its outcome; one that ends with
// an exception has the exception's text as its error, and no record of the run before stands
// for it.
TEST(ScanSession, KeepsTheRecordOfTheLastRun)
{
    RecordingBoxes boxes;
    auto fs = smallDisc();
    fs->addFile("E:\\A\\bad.bin", 5000).faults.readErrorAt = 2048;
    ScanSession session(std::move(fs), std::make_unique<FakeClock>(), boxes);
    session.state().settings = { 3, 2, "E", false };
    session.state().scanRoot = "E:\\A\\";
    EXPECT_EQ(session.lastRun(), nullptr);
    session.run(CommandRequest(Command::FullScan));

    const RunRecord* run = session.lastRun();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->command, Command::FullScan);
    EXPECT_EQ(run->drive, "E");
    EXPECT_EQ(run->scanRoot, "E:\\A\\");
    ASSERT_FALSE(boxes.plains.empty());
    EXPECT_EQ(run->messages, boxes.plains);
    EXPECT_FALSE(run->stopped);
    EXPECT_TRUE(run->error.empty());
    EXPECT_EQ(run->date.size(), std::string("2024-05-01T14:03:22").size() + (run->date.back() == 'Z' ? 1 : 6));
    EXPECT_EQ(run->outcome.verdict, ExitStatus::Failed);
    EXPECT_EQ(&session.lastOutcome(), &run->outcome);

    struct Throwing final : ChecksumListWriter {
        std::string write(const std::string&) override { throw std::runtime_error("out of memory"); }
    } writer;
    session.setUpContent(smallDisc(), std::make_unique<OpenSslDigestFactory>());
    session.state().scanRoot = "E:\\";
    CommandRequest hash(Command::Hash);
    hash.hash.writer = &writer;
    EXPECT_THROW(session.run(hash), std::runtime_error);
    ASSERT_NE(session.lastRun(), nullptr);
    EXPECT_EQ(session.lastRun()->command, Command::Hash);
    EXPECT_EQ(session.lastRun()->error, "out of memory");
    EXPECT_TRUE(session.lastRun()->messages.empty());
}

TEST(ScanSession, SendsTheBoxesOfCommandsAndWalksWhereItIsTold)
{
    RecordingBoxes first;
    RecordingBoxes second;
    ScanSession session(smallDisc(), std::make_unique<FakeClock>(), first);
    session.state().settings = { 3, 2, "E", false };
    session.state().scanRoot = "E:\\";
    session.setMessageBoxes(second);
    EXPECT_EQ(&session.messageBoxes(), &second);
    ASSERT_FALSE(session.run(CommandRequest(Command::DirectoryStructure)).summary.empty());
    EXPECT_TRUE(first.informations.empty());
    EXPECT_EQ(second.informations, (std::vector<std::string> { "Drive E: has no errors on directory structure." }));
}

TEST(ScanSession, RunsTheContentCommandsOnceSetUp)
{
    RecordingBoxes boxes;
    ScanSession session(smallDisc(), std::make_unique<FakeClock>(), boxes);
    session.state().settings = { 3, 2, "E", false };
    session.state().scanRoot = "E:\\";
    EXPECT_EQ(session.content(), nullptr);
    // This second disc is a separate object with the same contents, since the session already owns
    // the first.
    session.setUpContent(smallDisc(), std::make_unique<OpenSslDigestFactory>());
    ASSERT_NE(session.content(), nullptr);
    struct Kept final : ChecksumListWriter {
        std::string write(const std::string& text) override
        {
            list = text;
            return {};
        }
        std::string list;
    } writer;
    ASSERT_TRUE(session.content()->hash({ .algorithm = HashAlgorithm::Sha256, .writer = &writer, .listEntry = {} }));
    // A SHA-256 digest is 64 hex digits, so the cut leaves two spaces and the path, which is
    // relative to the scan root and uses forward slashes: E:\A\f.txt becomes A/f.txt.
    EXPECT_EQ(writer.list.substr(64), "  A/f.txt\n");
    EXPECT_EQ(session.commands().counters().passedFiles, "Files: 1/1");
}

} // namespace
} // namespace orbitest::test
