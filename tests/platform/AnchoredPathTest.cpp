// AnchoredPath cuts a long path into chunks shorter than PATH_MAX at its slashes. Shifting the
// whole path by one more slash at a time moves every cut across a full name and its separator,
// so each way a cut can fall (inside a name, on a run of slashes, on the final slash) is met.
#include "TreeTest.h"
#include "support/DeepTree.h"

#include "platform/AnchoredPath.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace orbitest::test {
namespace {

// The errno of a failed open or stat; 0 when it succeeded.
int openError(const std::string& path)
{
    const int fd = AnchoredPath::open(path, O_RDONLY);
    const int error = errno;
    if (fd < 0)
        return error;
    ::close(fd);
    return 0;
}

int statError(const std::string& path)
{
    struct stat st { };
    return AnchoredPath::stat(path, st) ? 0 : errno;
}

class AnchoredPathTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        ASSERT_EQ(makeDeepTree(tree.path(), m_shape).size(), static_cast<std::size_t>(m_shape.levels));
        for (int level = 0; level < m_shape.levels; ++level) {
            m_bottom += '/';
            m_bottom += deepLevelName(level, m_shape);
        }
    }

    // The bottom directory's native path with extra slashes after the root.
    std::string bottom(std::size_t extraSlashes) const
    {
        return tree.path() + std::string(extraSlashes, '/') + m_bottom;
    }

    DeepTreeShape m_shape { 50, 100 };
    std::string m_bottom; // below the tree's root, starting with '/'
};

TEST_F(AnchoredPathTest, EveryAlignmentOfTheCutsReachesTheBottom)
{
    const std::string content = deepFileContent(m_shape.levels - 1);
    for (std::size_t extra = 0; extra <= m_shape.nameLength + 2; ++extra) {
        SCOPED_TRACE(extra);
        const std::string directory = bottom(extra);
        ASSERT_GT(directory.size(), std::size_t { PATH_MAX });
        struct stat st { };
        ASSERT_TRUE(AnchoredPath::stat(directory, st)) << std::strerror(errno);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        ASSERT_TRUE(AnchoredPath::stat(directory + "/", st)) << std::strerror(errno);

        const int listed = AnchoredPath::open(directory + "/", O_RDONLY | O_DIRECTORY);
        EXPECT_GE(listed, 0) << std::strerror(errno);
        ::close(listed);

        const int file = AnchoredPath::open(directory + "/f.txt", O_RDONLY);
        ASSERT_GE(file, 0) << std::strerror(errno);
        ASSERT_EQ(::fstat(file, &st), 0);
        EXPECT_EQ(st.st_size, static_cast<off_t>(content.size()));
        ::close(file);

        EXPECT_EQ(openError(directory + "/f.txt/"), ENOTDIR);
        EXPECT_EQ(statError(directory + "/missing"), ENOENT);
    }
}

TEST_F(AnchoredPathTest, AShortPathIsTakenWhole)
{
    const std::string path = tree.path() + "/" + deepLevelName(0, m_shape);
    const AnchoredPath anchored(path);
    EXPECT_EQ(anchored.error(), 0);
    EXPECT_EQ(anchored.directory(), AT_FDCWD);
    EXPECT_EQ(anchored.rest(), path.c_str());
}

TEST_F(AnchoredPathTest, EveryChunkIsShorterThanPathMax)
{
    const std::string path = bottom(0) + "/f.txt";
    const AnchoredPath anchored(path);
    ASSERT_EQ(anchored.error(), 0);
    EXPECT_NE(anchored.directory(), AT_FDCWD);
    EXPECT_LT(std::strlen(anchored.rest()), std::size_t { PATH_MAX });
    EXPECT_EQ(std::string(path).substr(path.size() - std::strlen(anchored.rest())), anchored.rest());
}

struct TooLongCase {
    const char* title;
    std::size_t nameLength;
};

void PrintTo(const TooLongCase& tooLong, std::ostream* out)
{
    *out << tooLong.title;
}

class AnchoredPathTooLongTest : public AnchoredPathTest, public ::testing::WithParamInterface<TooLongCase> { };

TEST_P(AnchoredPathTooLongTest, ANameThatNoCutCanShortenFails)
{
    const std::string path = bottom(0) + "/" + std::string(GetParam().nameLength, 'n');
    EXPECT_EQ(statError(path), ENAMETOOLONG);
    EXPECT_EQ(openError(path), ENAMETOOLONG);
}

INSTANTIATE_TEST_SUITE_P(Names, AnchoredPathTooLongTest,
    ::testing::Values(TooLongCase { "longerThanNameMax", NAME_MAX + 1 },
        TooLongCase { "aWholeChunkLong", PATH_MAX - 1 }, TooLongCase { "longerThanPathMax", PATH_MAX + 1 }),
    [](const auto& item) { return std::string(item.param.title); });

} // namespace
} // namespace orbitest::test
