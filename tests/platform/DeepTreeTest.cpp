// A tree nested deeper than PATH_MAX: listing, directory checks and reads at every level, and
// the walks of the engine over all of it.
#include "support/DeepTree.h"
#include "TreeTest.h"

#include "engine/ScanEngine.h"
#include "platform/CaseFoldResolver.h"
#include "platform/DriveRoot.h"
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <climits>

namespace orbitest::test {
namespace {

// Builds a chain of nested directories whose full path is longer than PATH_MAX, then lists,
// checks, opens and reads along it, first with single calls and at the end with whole engine
// walks. SetUp stores the Windows path of each level in m_levels, indexed by level and ending with
// a separator, so a test appends a pattern or a file name to get its path. Tests that need special
// entries at the bottom reach it through openBottom, since a full native path would be refused by
// the system calls.
const DeepTreeShape Shape;
const int Levels = Shape.levels;

std::string levelName(int level)
{
    return deepLevelName(level, Shape);
}
std::string fileContent(int level)
{
    return deepFileContent(level);
}

// X:\level00_ddd...\level01_ddd...\ ... \level59_ddd...\, each level holding f.txt and the next.
class DeepTreeTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        m_levels = makeDeepTree(tree.path(), Shape);
        // The tests index m_levels by level up to Levels - 1 and take its last element, so a tree
        // built only in part has to stop them here.
        ASSERT_EQ(m_levels.size(), static_cast<std::size_t>(Levels));
        // The bottom levels lie well beyond what one path can name.
        ASSERT_GT(tree.path().size() + Levels * (Shape.nameLength + 1), std::size_t { PATH_MAX } + 1500);
    }

    // The Windows path of each level, ending with '\'.
    std::vector<std::string> m_levels;
};

std::string withoutSeparator(const std::string& directory)
{
    return directory.substr(0, directory.size() - 1);
}

std::string readAll(OpenFile& file)
{
    std::string content;
    char block[2048];
    for (;;) {
        const std::int64_t count = file.read(block, sizeof block);
        // Zero is the end of the file and a negative count is a read error. An error is recorded
        // as a test failure, and what was read so far is still returned. A file of 5000 bytes,
        // read in full blocks, would give 2048, 2048, 904 and then 0.
        if (count <= 0) {
            EXPECT_EQ(count, 0);
            return content;
        }
        content.append(block, static_cast<std::size_t>(count));
    }
}

TEST_F(DeepTreeTest, ListsEveryLevel)
{
    auto fs = fileSystem();
    for (int level = 0; level < Levels; ++level) {
        SCOPED_TRACE(level);
        const Listing listing = listAll(fs, m_levels[static_cast<std::size_t>(level)] + "*.*");
        EXPECT_EQ(listing.endCode, WinError::NoMoreFiles);
        // Already in byte order, as the sorted entries will be: "." before "..", then f.txt, then
        // the name starting with "level".
        std::vector<Listed> expected { { ".", FileAttr::Directory }, { "..", FileAttr::Directory },
            { "f.txt", FileAttr::Archive } };
        // The bottom level has no directory below it, so its listing ends with f.txt.
        if (level + 1 < Levels)
            expected.push_back({ levelName(level + 1), FileAttr::Directory });
        std::vector<Listed> entries = listing.entries;
        // A real directory delivers its entries in no fixed order.
        std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
        EXPECT_EQ(entries, expected);
    }
}

TEST_F(DeepTreeTest, EveryLevelIsADirectoryAlsoUnderItsUpperCasedName)
{
    auto fs = fileSystem();
    for (int level = 0; level < Levels; ++level) {
        SCOPED_TRACE(level);
        const std::string path = withoutSeparator(m_levels[static_cast<std::size_t>(level)]);
        EXPECT_TRUE(fs.isDirectory(path));
        EXPECT_TRUE(fs.isDirectory(asciiUpper(path)));
        EXPECT_TRUE(fs.isDirectory(m_levels[static_cast<std::size_t>(level)]));
        // F.TXT does match f.txt when case is ignored, but that is a file; MISSING matches
        // nothing. The two false answers come about in different ways.
        EXPECT_FALSE(fs.isDirectory(m_levels[static_cast<std::size_t>(level)] + "F.TXT"));
        EXPECT_FALSE(fs.isDirectory(m_levels[static_cast<std::size_t>(level)] + "MISSING"));
    }
    // A fresh resolver, with nothing remembered, folds its way down from the drive root.
    EXPECT_TRUE(fileSystem().isDirectory(asciiUpper(withoutSeparator(m_levels.back()))));
}

TEST_F(DeepTreeTest, OpensAndReadsFilesAtEveryLevel)
{
    auto fs = fileSystem();
    for (int level = 0; level < Levels; ++level) {
        SCOPED_TRACE(level);
        auto file = fs.openRead(m_levels[static_cast<std::size_t>(level)] + "f.txt");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->size(), static_cast<std::int64_t>(fileContent(level).size()));
        EXPECT_EQ(readAll(*file), fileContent(level));
        EXPECT_TRUE(file->close());
    }
}

TEST_F(DeepTreeTest, OpensTheBottomFileWhileItsDirectoryIsListed)
{
    auto fs = fileSystem();
    ListedEntry rec;
    // The listing stays open until listClose at the end, so both the successful and the failing
    // open happen while it is under way.
    ASSERT_EQ(fs.listFirst(m_levels.back() + "*.*", rec), 0);
    auto file = fs.openRead(m_levels.back() + "f.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(*file), fileContent(Levels - 1));
    EXPECT_EQ(fs.openRead(m_levels.back() + "missing"), nullptr);
    fs.listClose(rec);
}

// The bottom level's directory, opened descriptor by descriptor; -1 on failure.
int openBottom(const std::string& root)
{
    // O_PATH is enough here, because the descriptor serves only as the starting point for the next
    // openat and for creating entries.
    int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && level < Levels; ++level) {
        // Each call gets a single name relative to the level above, so the length of the whole
        // path never counts.
        const int next = ::openat(fd, levelName(level).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        // The parent is closed whether or not the step worked. After a failed step fd is -1, which
        // ends the loop and is returned with nothing left open.
        fd = next;
    }
    // The caller owns this descriptor and has to close it.
    return fd;
}

// Far below PATH_MAX the link rule holds as near the root: a link to the level above is read,
// one that climbs out of the drive is not followed, a FIFO is not opened.
TEST_F(DeepTreeTest, LinksAtTheBottomStayOnTheDrive)
{
    const int bottom = openBottom(tree.path());
    ASSERT_GE(bottom, 0);
    // Up past the drive root and the file system's own root, where ".." stays: /etc/passwd.
    std::string climbOut;
    // Levels steps lead from the bottom to the drive root, and 40 more cover the directories above
    // it. With 60 levels that is 100 times "../", about 300 characters, so the link's target
    // itself is far from too long.
    for (int level = 0; level < Levels + 40; ++level)
        climbOut += "../";
    climbOut += "etc/passwd";
    ASSERT_EQ(::symlinkat("../f.txt", bottom, "up"), 0);
    ASSERT_EQ(::symlinkat(climbOut.c_str(), bottom, "out"), 0);
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifoat(bottom, "fifo", 0644), 0);
    ::close(bottom);

    // The switch belongs to the class and not to one file system object, so its value is kept here
    // and put back at the end for the tests that follow.
    const bool kernel = DriveRoot::kernelResolution();
    for (const bool useKernel : { true, false }) {
        SCOPED_TRACE(useKernel ? "kernel" : "walk");
        DriveRoot::setKernelResolution(useKernel);
        // Made after the switch is set and anew for each setting, so nothing remembered under one
        // way of resolving helps the other.
        auto fs = fileSystem();
        // Opens each entry once from its path alone and once while its directory is being listed,
        // as the walks do; both must give the same answers.
        for (const bool listed : { false, true }) {
            SCOPED_TRACE(listed ? "listed" : "path alone");
            ListedEntry rec;
            if (listed) {
                ASSERT_EQ(fs.listFirst(m_levels.back() + "*.*", rec), 0);
            }
            auto up = fs.openRead(m_levels.back() + "up");
            ASSERT_NE(up, nullptr);
            EXPECT_EQ(up->openedAs(), OpenedAs::File);
            // The link sits in level Levels - 1 and points to ../f.txt, which is the file of level
            // Levels - 2.
            EXPECT_EQ(readAll(*up), fileContent(Levels - 2));
            auto out = fs.openRead(m_levels.back() + "out");
            // A link that is not followed still yields an object that says so. That differs from a
            // failed open, which yields null.
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->openedAs(), OpenedAs::LinkNotFollowed);
            auto fifo = fs.openRead(m_levels.back() + "fifo");
            ASSERT_NE(fifo, nullptr);
            EXPECT_EQ(fifo->openedAs(), OpenedAs::NotOpened);
            fs.listClose(rec);
        }
    }
    DriveRoot::setKernelResolution(kernel);
}

struct DeepFailureCase {
    const char* title;
    std::string name; // below the bottom level
    int listCode;
};

void PrintTo(const DeepFailureCase& failure, std::ostream* out)
{
    *out << failure.title;
}

class DeepTreeFailureTest : public DeepTreeTest, public ::testing::WithParamInterface<DeepFailureCase> { };

TEST_P(DeepTreeFailureTest, FailsAsItWouldNearTheRoot)
{
    auto fs = fileSystem();
    const std::string path = m_levels.back() + GetParam().name;
    ListedEntry rec;
    EXPECT_EQ(fs.listFirst(path + "\\*.*", rec), GetParam().listCode);
    // A listing that could not start must leave no handle behind, which is why no listClose
    // follows here.
    EXPECT_EQ(rec.handle, nullptr);
    EXPECT_FALSE(fs.isDirectory(path));
    EXPECT_FALSE(fs.isDirectory(asciiUpper(path)));
    EXPECT_EQ(fs.openRead(path), nullptr);
}

// The two long names differ in kind: one is a single character over what a directory entry may
// have, the other would not fit into one system call even on its own. Both must be reported as too
// long and not as missing.
INSTANTIATE_TEST_SUITE_P(Failures, DeepTreeFailureTest,
    ::testing::Values(DeepFailureCase { "missing", "missing", WinError::PathNotFound },
        DeepFailureCase { "belowAFile", "f.txt\\sub", WinError::PathNotFound },
        DeepFailureCase { "nameLongerThanNameMax", std::string(NAME_MAX + 1, 'n'), WinError::FilenameTooLong },
        DeepFailureCase { "nameLongerThanPathMax", std::string(PATH_MAX + 10, 'n'), WinError::FilenameTooLong }),
    [](const auto& item) { return std::string(item.param.title); });

TEST_F(DeepTreeTest, EngineWalksCheckEveryLevelAndEveryFile)
{
    auto fs = fileSystem();
    MonotonicClock clock;
    SilentMessageBoxes boxes;
    ScanState state;
    state.scanRoot = "X:\\";
    state.settings = { 3, 2, "X", false };
    ScanEngine engine(state, fs, clock, boxes);

    engine.scanDirectoryStructure();
    // Compared with its order, which is fixed because each level holds just one directory. The
    // drive root itself is not among the passed entries.
    EXPECT_EQ(state.passed.items(), m_levels);
    // The streamed part is evaluated only when the check fails, so failed[0] is read only if there
    // is an entry.
    EXPECT_TRUE(state.failed.empty()) << state.failed[0];

    // Continues on the state of the directory walk: the directories to read come from its work
    // list, and the passed files are added behind the directories already in the passed list.
    engine.scanFiles(true);
    std::vector<std::string> expected = m_levels;
    std::int64_t totalBytes = 0;
    for (int level = 0; level < Levels; ++level) {
        expected.push_back(m_levels[static_cast<std::size_t>(level)] + "f.txt");
        totalBytes += static_cast<std::int64_t>(fileContent(level).size());
    }
    EXPECT_EQ(state.passed.items(), expected);
    EXPECT_TRUE(state.failed.empty()) << state.failed[0];
    EXPECT_EQ(state.totalBytes, totalBytes);
}

} // namespace
} // namespace orbitest::test
