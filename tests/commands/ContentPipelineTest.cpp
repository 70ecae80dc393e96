// The pipeline between the file pass and the work on each file's bytes: every file's bytes
// reach its work whole and in order across buffer boundaries, and outcomes come back in the
// order of the pass, driven here as the file pass drives it.
#include "commands/content/ContentPipeline.h"
#include "engine/ScanEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orbitest::test {
namespace {

// Keeps the bytes it is given and hands them back as its "digest"; throws on a byte 0xFF. Slow
// work takes a while over each piece, so that reads from memory outrun it.
class CollectingTask final : public ContentTask {
public:
    explicit CollectingTask(bool slow)
        : m_slow(slow)
    {
    }
    void update(const char* data, std::size_t length) override
    {
        // Far slower than filling a buffer, also where every access of the feed is instrumented
        // (the thread sanitizer) on a loaded machine: the reads then outrun one thread for sure.
        if (m_slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        if (std::string_view(data, length).find('\xFF') != std::string_view::npos)
            throw std::runtime_error("work failed");
        m_bytes.append(data, length);
    }
    ContentResult finish(bool readPassed) override
    {
        return { readPassed ? ContentVerdict::Ok : ContentVerdict::Unreadable, m_bytes };
    }

private:
    bool m_slow;
    std::string m_bytes;
};

struct Sorted {
    std::string entry;
    bool readPassed;
    ContentVerdict verdict;
    OpenedAs unread = OpenedAs::File;
    std::string bytes;
};

// Files named "skip..." need no work.
class RecordingVerdicts final : public ContentVerdicts {
public:
    explicit RecordingVerdicts(bool slowWork = false)
        : m_slowWork(slowWork)
    {
    }
    std::unique_ptr<ContentTask> taskFor(const std::string& entry, std::int64_t) override
    {
        if (entry.rfind("skip", 0) == 0)
            return nullptr;
        // Only the large files are slow: a buffer each, far slower than the pass fills one.
        return std::make_unique<CollectingTask>(m_slowWork && entry.rfind("large", 0) == 0);
    }
    void sort(const std::string& entry, bool readPassed, const Failure&, const ContentResult& result) override
    {
        sorted.push_back({ entry, readPassed, result.verdict, OpenedAs::File, result.digest });
    }
    void sortUnread(const std::string& entry, OpenedAs kind) override
    {
        sorted.push_back({ entry, true, ContentVerdict::NotCovered, kind, {} });
    }
    std::vector<Sorted> sorted;

private:
    bool m_slowWork;
};

struct File {
    std::string entry;
    std::size_t size;
    bool readPassed = true;
    char poison = 0; // a byte the work fails on, at the file's middle
    OpenedAs unread = OpenedAs::File; // anything else: passed by the pass without being read
};

// The bytes of file number i: a pattern that differs from file to file and block to block.
std::string bytesOf(std::size_t i, const File& file)
{
    std::string bytes(file.size, '\0');
    for (std::size_t k = 0; k < file.size; ++k)
        bytes[k] = static_cast<char>('a' + (i * 7 + k / 2048 + k) % 26);
    if (file.poison && file.size > 0)
        bytes[file.size / 2] = file.poison;
    return bytes;
}

// Feeds the files as the file pass would: a file of size 0 or one failing before its read gets
// sortFile alone; a read file its blocks of at most 2048 bytes; an entry not read sortUnread.
// settleEvery: settle after every so many files (a slow disc's pace), 0 only at the end.
void feed(ContentCheck& check, const std::vector<File>& files, std::size_t settleEvery)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        const File& file = files[i];
        const std::string bytes = bytesOf(i, file);
        if (file.unread != OpenedAs::File) {
            check.sortUnread(file.entry, file.unread);
            continue;
        }
        if (file.size > 0) {
            check.readStarted(file.entry, static_cast<std::int64_t>(file.size));
            for (std::size_t at = 0; at < bytes.size(); at += ScanEngine::BlockSize) {
                const std::size_t count = std::min(ScanEngine::BlockSize, bytes.size() - at);
                char* buffer = check.blockBuffer().bytes;
                std::copy_n(bytes.data() + at, count, buffer);
                check.blockRead(count);
            }
            (void)check.blockBuffer(); // the read of 0 bytes at the end gets a buffer too
        }
        check.sortFile(file.entry, file.readPassed, {});
        if (settleEvery > 0 && i % settleEvery == settleEvery - 1)
            check.settle();
    }
    check.settle();
}

// How the pass feeds the pipeline and how many threads its work may take.
struct PipelineCase {
    std::string name;
    std::size_t settleEvery; // 0: at the end only
    std::size_t maxWorkers;
    bool slowWork; // the reads outrun the work, which grows to maxWorkers threads
};

class ContentPipelineTest : public ::testing::TestWithParam<PipelineCase> { };

// Several threads work on files at once, and a file spanning buffers goes from thread to thread:
// every file still gets its bytes whole and in order, and its outcome in the order of the pass.
TEST_P(ContentPipelineTest, EveryFileWholeAndInPassOrder)
{
    const PipelineCase& c = GetParam();
    const std::size_t mb = ContentPipeline::BufferSize;
    std::vector<File> files {
        { "empty", 0 },
        { "one", 1 },
        { "block", 2048 },
        { "blockAndOne", 2049 },
        { "skipUnchecked", 5000 },
        { "fillsABuffer", mb - 1000 },
        { "crossesABuffer", 3000 },
        { "failedRead", 4096, false },
        { "spansBuffers", 3 * mb + 17 },
        { "workThrows", 10000, true, '\xFF' },
        { "afterTheThrow", 700 },
        { "skipEmpty", 0 },
        // Entries not read, each right after a file whose work may still be running.
        { "linkOffTheDrive", 0, true, 0, OpenedAs::LinkNotFollowed },
        { "afterTheLink", 3 * mb },
        { "fifo", 0, true, 0, OpenedAs::NotOpened },
        { "linkToADirectory", 0, true, 0, OpenedAs::LinkToDirectory },
    };
    for (int i = 0; i < 300; ++i) // many small files: more outcomes pending than buffers
        files.push_back({ "small" + std::to_string(i), static_cast<std::size_t>(i * 37 % 3000) });

    if (c.slowWork) // more buffers than the ring holds, each a while in the work
        for (std::size_t i = 0; i < 10; ++i)
            files.push_back({ "large" + std::to_string(i), 2 * mb + i * 999 });

    RecordingVerdicts verdicts(c.slowWork);
    {
        ContentPipeline pipeline(verdicts, c.maxWorkers);
        feed(pipeline, files, c.settleEvery);
        ASSERT_EQ(verdicts.sorted.size(), files.size());
        EXPECT_LE(pipeline.workers(), c.maxWorkers);
        if (c.slowWork && c.settleEvery == 0) {
            EXPECT_GT(pipeline.workers(), 1U) << "the reads outran one thread";
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const File& file = files[i];
        const Sorted& got = verdicts.sorted[i];
        SCOPED_TRACE(file.entry);
        EXPECT_EQ(got.entry, file.entry);
        EXPECT_EQ(got.readPassed, file.readPassed);
        EXPECT_EQ(got.unread, file.unread);
        if (file.unread != OpenedAs::File) {
            EXPECT_EQ(got.verdict, ContentVerdict::NotCovered);
        } else if (file.entry.rfind("skip", 0) == 0) {
            EXPECT_EQ(got.verdict, ContentVerdict::NotCovered);
        } else if (!file.readPassed || file.poison) {
            EXPECT_EQ(got.verdict, ContentVerdict::Unreadable);
        } else {
            EXPECT_EQ(got.verdict, ContentVerdict::Ok);
            EXPECT_EQ(got.bytes, bytesOf(i, file));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Feeds, ContentPipelineTest,
    ::testing::Values(PipelineCase { "SettledAtEnd", 0, 1, false },
        PipelineCase { "SettledEveryFifthFile", 5, 1, false }, PipelineCase { "FourThreadsSettledAtEnd", 0, 4, false },
        PipelineCase { "FourThreadsOutrun", 0, 4, true },
        PipelineCase { "EightThreadsOutrunSettledEveryFifthFile", 5, 8, true }),
    [](const auto& item) { return item.param.name; });

// A disc read slower than the work (the pass waits for each outcome) never needs a second
// thread.
TEST(ContentPipelinePoolTest, OneThreadWhereOneKeepsUp)
{
    std::vector<File> files;
    for (int i = 0; i < 40; ++i)
        files.push_back({ "file" + std::to_string(i), ContentPipeline::BufferSize / 3 });
    RecordingVerdicts verdicts;
    ContentPipeline pipeline(verdicts, 8);
    feed(pipeline, files, 1);
    EXPECT_EQ(verdicts.sorted.size(), files.size());
    EXPECT_EQ(pipeline.workers(), 1U);
}

TEST(ContentPipelineDropTest, OutcomesNotSettledAreDroppedWithThePipeline)
{
    RecordingVerdicts verdicts;
    {
        ContentPipeline pipeline(verdicts);
        pipeline.readStarted("big", 3 * ContentPipeline::BufferSize);
        for (std::size_t at = 0; at < 3 * ContentPipeline::BufferSize; at += ScanEngine::BlockSize) {
            (void)pipeline.blockBuffer();
            pipeline.blockRead(ScanEngine::BlockSize);
        }
        pipeline.sortFile("big", true, {});
    } // an exception leaving the pass ends here: the worker stops, nothing is sorted any more
    EXPECT_LE(verdicts.sorted.size(), 1u);
}

} // namespace
} // namespace orbitest::test
