// Opening, measuring and reading files on real temporary trees.
#include "TreeTest.h"
#include "support/AsNobody.h"

#include <sys/stat.h>

namespace orbitest::test {
namespace {

using OpenReadTest = TreeTest;

// Keeps the result of each read, including the final 0 or negative one, so tests can check how
// reading ends. The limit stops after 101 reads if a file never reports its end.
std::vector<std::int64_t> blockCounts(OpenFile& file)
{
    std::vector<std::int64_t> counts;
    char buffer[2048];
    for (;;) {
        const std::int64_t count = file.read(buffer, sizeof buffer);
        counts.push_back(count);
        if (count <= 0 || counts.size() > 100)
            return counts;
    }
}

TEST_F(OpenReadTest, ReadsInBlocksOfAtMostTheRequestedLength)
{
    tree.file("f5000", std::string(5000, 'x'));
    auto fs = fileSystem();

    auto file = fs.openRead("X:\\f5000");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), 5000);
    // 5000 is 2048 + 2048 + 904; the 0 after that marks the end.
    EXPECT_EQ(blockCounts(*file), (std::vector<std::int64_t> { 2048, 2048, 904, 0 }));
    EXPECT_TRUE(file->close());
}

// A watcher of the calls (the session's) hands the real files out unwrapped: each file counts
// its own calls, one step into a call and one out, and a file dropped while open counts its close.
TEST_F(OpenReadTest, FilesCountTheirOwnCallsWhereTheyAreAskedTo)
{
    tree.file("f", std::string(3000, 'x'));
    auto fs = fileSystem();
    CallCounter calls;
    ASSERT_TRUE(fs.countFileCallsIn(calls));
    auto file = fs.openRead("X:\\f");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(calls.serial(), 0U) << "the open is the file system's own call";
    EXPECT_EQ(file->size(), 3000);
    EXPECT_EQ(calls.serial(), 2U);
    char buffer[2048];
    EXPECT_EQ(file->read(buffer, sizeof buffer), 2048);
    EXPECT_EQ(file->read(buffer, sizeof buffer), 952);
    EXPECT_EQ(calls.serial(), 6U);
    EXPECT_TRUE(file->close());
    EXPECT_EQ(calls.serial(), 8U);

    auto dropped = fs.openRead("X:\\f");
    ASSERT_NE(dropped, nullptr);
    dropped.reset();
    EXPECT_EQ(calls.serial(), 10U);
}

TEST_F(OpenReadTest, CloseTwiceAndReadAfterCloseFail)
{
    tree.file("f", "abc");
    auto fs = fileSystem();
    auto file = fs.openRead("X:\\f");
    ASSERT_NE(file, nullptr);

    EXPECT_TRUE(file->close());
    // Only the first close succeeds. After it read gives -1, which cannot be mistaken for the 0 at
    // the end of a file, and size gives nullopt, not 0.
    EXPECT_FALSE(file->close());
    char buffer[16];
    EXPECT_EQ(file->read(buffer, sizeof buffer), -1);
    EXPECT_EQ(file->size(), std::nullopt);
}

TEST_F(OpenReadTest, SparseFileOfThreeGibibytesMeasuresItsFullSize)
{
    tree.file("big");
    // 3 * 1024^3 bytes lie above 2147483647, the largest signed 32-bit value, so a size narrowed
    // on the way would come out wrong. Extending by truncate writes no data, so the test stays
    // quick.
    ASSERT_EQ(::truncate(tree.path("big").c_str(), 3221225472LL), 0);
    auto fs = fileSystem();

    auto file = fs.openRead("X:\\big");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), std::int64_t { 3221225472 });
}

struct OpenFailureCase {
    const char* title;
    const char* path;
    friend void PrintTo(const OpenFailureCase& c, std::ostream* out) { *out << c.title; }
};

class OpenFailureTest : public TreeTest, public ::testing::WithParamInterface<OpenFailureCase> { };

TEST_P(OpenFailureTest, OpenFailsWithNullptr)
{
    tree.file("file", "x");
    tree.link("dangling", "nowhere");
    DriveSources sources;
    sources.codeMappings.push_back({ 'X', tree.path("") });
    // An optical device without a mounted disc gets a letter but no root, which the D: case needs.
    sources.opticalDevices.push_back({ "sr0", "11:0" });
    LinuxFileSystem fs(DriveTable::build(std::move(sources)));

    EXPECT_EQ(fs.openRead(GetParam().path), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Failures, OpenFailureTest,
    ::testing::Values(OpenFailureCase { "danglingLink", "X:\\dangling" }, OpenFailureCase { "missing", "X:\\missing" },
        OpenFailureCase { "belowAFile", "X:\\file\\x" }, OpenFailureCase { "unknownDrive", "Q:\\file" },
        OpenFailureCase { "opticalWithoutDisc", "D:\\file" }, OpenFailureCase { "notWindowsForm", "X:file" }),
    [](const auto& item) { return std::string(item.param.title); });

TEST_F(OpenReadTest, UnreadableFileFailsToOpen)
{
    tree.file("secret", "x");
    ASSERT_EQ(::chmod(tree.path("secret").c_str(), 0), 0);
    // Root opens every file: the open is nobody's.
    const NobodyRun run = runAsNobody([this] {
        auto fs = fileSystem();
        // The comparison becomes 1 if the file opened and 0 if not, since the results are longs.
        return std::vector<long> { fs.openRead("X:\\secret") != nullptr };
    });
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_FALSE(run.results[0]) << "X:\\secret opened";
}

} // namespace
} // namespace orbitest::test
