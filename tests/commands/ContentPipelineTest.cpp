// The pipeline between the file pass and the work on each file's bytes: every file's bytes
// reach its work whole and in order across buffer boundaries, and outcomes come back in the
// order of the pass, driven here as the file pass drives it.
#include "commands/content/ContentPipeline.h"
#include "engine/ScanEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orbitest::test {
namespace {

// Keeps the bytes it is given and hands them back as its "digest"; throws on a byte 0xFF.
class CollectingTask final : public ContentTask {
public:
    void update(const char* data, std::size_t length) override
    {
        if (std::string_view(data, length).find('\xFF') != std::string_view::npos)
            throw std::runtime_error("work failed");
        m_bytes.append(data, length);
    }
    ContentResult finish(bool readPassed) override
    {
        return { readPassed ? ContentVerdict::Ok : ContentVerdict::Unreadable, m_bytes };
    }

private:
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
    std::unique_ptr<ContentTask> taskFor(const std::string& entry) override
    {
        if (entry.rfind("skip", 0) == 0)
            return nullptr;
        return std::make_unique<CollectingTask>();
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
void feed(ContentCheck& check, const std::vector<File>& files, bool settleBetween)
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
        if (settleBetween && i % 5 == 4)
            check.settle();
    }
    check.settle();
}

class ContentPipelineTest : public ::testing::TestWithParam<bool> { };

TEST_P(ContentPipelineTest, EveryFileWholeAndInPassOrder)
{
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

    RecordingVerdicts verdicts;
    {
        ContentPipeline pipeline(verdicts);
        feed(pipeline, files, GetParam());
        ASSERT_EQ(verdicts.sorted.size(), files.size());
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

INSTANTIATE_TEST_SUITE_P(Settling, ContentPipelineTest, ::testing::Values(false, true),
    [](const auto& item) { return item.param ? std::string("SettledEveryFifthFile") : std::string("SettledAtEnd"); });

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
