// The session wires state, file system, clock, engine and commands once; the front ends only
// hand over their file system, clock and message boxes.
#include "session/ScanSession.h"
#include "checksums/openssl/OpenSslDigest.h"
#include "support/MemoryFileSystem.h"
#include "support/ScriptedView.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(session.run(CommandRequest(Command::SizeScan)).ran);
    // The folder is listed ahead of its file, and the root gets no entry of its own.
    EXPECT_EQ(session.state().passed.items(), (std::vector<std::string> { "E:\\A\\", "E:\\A\\f.txt" }));
    EXPECT_EQ(session.state().totalBytes, 10);
    EXPECT_EQ(boxes.informations.size(), 1u);
}

TEST(ScanSession, SendsTheBoxesOfCommandsAndWalksWhereItIsTold)
{
    RecordingBoxes first;
    RecordingBoxes second;
    ScanSession session(smallDisc(), std::make_unique<FakeClock>(), first);
    session.state().settings = { 3, 2, "E", false };
    session.state().scanRoot = "E:\\";
    // The session was built with the first boxes, so the switch has to reach commands that are
    // already wired.
    session.setMessageBoxes(second);
    EXPECT_EQ(&session.messageBoxes(), &second);
    ASSERT_TRUE(session.run(CommandRequest(Command::DirectoryStructure)).ran);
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
