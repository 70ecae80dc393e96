// isDirectory: the path as given first, then component by component ignoring ASCII case.
#include "TreeTest.h"
#include "support/AsNobody.h"

#include "platform/CaseFoldResolver.h"

#include <sys/stat.h>

namespace orbitest::test {
namespace {

// Checks how Windows-style paths resolve to directories on a disc that tells upper from lower
// case, and that remembered listings do not make the answers stale. The table test asks about one
// fixed tree through the file system object. The freshness tests change the tree between questions
// to the same object, so its memory is in play, and one of them runs its lookups without root's
// rights. The capacity test talks to CaseFoldResolver directly, with the tree's root and a
// relative path.
struct DirectoryCase {
    const char* title;
    const char* path;
    bool directory;
    friend void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.title; }
};

class IsDirectoryTest : public TreeTest, public ::testing::WithParamInterface<DirectoryCase> {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        tree.dir("data");
        tree.dir("data/sub");
        tree.dir("data/sub/deep");
        tree.file("data/file.txt");
        tree.dir("Mixed");
        tree.dir("Mixed/Inner");
        tree.file("DUP"); // the exact name is a file ...
        // DUP and dup, like twin and TWIN, can stand side by side only on a case-sensitive file
        // system, so the tests need one underneath.
        tree.dir("dup"); // ... a case-fold match is a directory
        tree.dir("twin"); // two case-fold matches, only one holding "child"
        tree.dir("TWIN");
        tree.dir("TWIN/child");
        tree.dir("real");
        tree.link("linkdir", tree.path("real"));
    }
};

TEST_P(IsDirectoryTest, Resolves)
{
    auto fs = fileSystem();
    EXPECT_EQ(fs.isDirectory(GetParam().path), GetParam().directory) << GetParam().path;
    // The answer does not change once the resolver remembers listings.
    EXPECT_EQ(fs.isDirectory(GetParam().path), GetParam().directory) << GetParam().path;
}

// Two rows guard against stopping at the first match. X:\DUP names a file exactly, yet dup makes
// the answer true. For X:\twin\CHILD the exact twin is empty, so the search has to go on to TWIN
// and find child there.
INSTANTIATE_TEST_SUITE_P(Paths, IsDirectoryTest,
    ::testing::Values(DirectoryCase { "exact", "X:\\data\\sub", true },
        DirectoryCase { "upperCased", "X:\\DATA\\SUB", true },
        DirectoryCase { "upperCasedDeep", "X:\\DATA\\SUB\\DEEP", true },
        DirectoryCase { "trailingSeparator", "X:\\DATA\\SUB\\", true },
        DirectoryCase { "mixedCaseOnDisc", "X:\\MIXED\\INNER", true }, DirectoryCase { "driveRoot", "X:\\", true },
        DirectoryCase { "lowerCaseLetter", "x:\\DATA", true },
        DirectoryCase { "fileIsNotADirectory", "X:\\DATA\\FILE.TXT", false },
        DirectoryCase { "fileExact", "X:\\data\\file.txt", false },
        DirectoryCase { "missing", "X:\\DATA\\MISSING", false },
        DirectoryCase { "belowAFile", "X:\\DATA\\FILE.TXT\\SUB", false },
        DirectoryCase { "anyMatchThatIsADirectoryCounts", "X:\\DUP", true },
        DirectoryCase { "secondCaseMatchOnTheWay", "X:\\twin\\CHILD", true },
        DirectoryCase { "linkFollowed", "X:\\LINKDIR", true }, DirectoryCase { "unknownDrive", "Q:\\DATA", false },
        DirectoryCase { "notWindowsForm", "DATA", false }),
    [](const auto& item) { return std::string(item.param.title); });

using IsDirectoryFreshnessTest = TreeTest;

TEST_F(IsDirectoryFreshnessTest, RememberedListingsNeverHideChangesOfTheTree)
{
    tree.dir("data");
    tree.dir("data/one");
    auto fs = fileSystem();
    ASSERT_TRUE(fs.isDirectory("X:\\DATA\\ONE"));
    // This miss matters as much as the hit before it: TWO has been looked for in data and not
    // found before data/two is made, so a remembered "not there" would show up in the next check.
    ASSERT_FALSE(fs.isDirectory("X:\\DATA\\TWO"));

    tree.dir("data/two");
    EXPECT_TRUE(fs.isDirectory("X:\\DATA\\TWO")) << "a directory made after the listing was remembered";

    ASSERT_EQ(::rmdir(tree.path("data/one").c_str()), 0);
    EXPECT_FALSE(fs.isDirectory("X:\\DATA\\ONE")) << "a remembered name that is gone";

    // The question spells the name TWO, which matches neither two nor Two exactly. A resolver that
    // trusted the remembered spelling two would look up a name that no longer exists.
    ASSERT_EQ(::rename(tree.path("data/two").c_str(), tree.path("data/Two").c_str()), 0);
    EXPECT_TRUE(fs.isDirectory("X:\\DATA\\TWO")) << "a remembered name that changed its case";
}

TEST_F(IsDirectoryFreshnessTest, ListedEntryThatCannotBeLookedAtCountsAsThereAndFailsItsListing)
{
    tree.dir("data");
    tree.dir("data/sub");
    // Readable but not searchable: the listing shows "sub", every lookup of it fails with
    // EACCES. That says nothing about whether it is there, so it counts as there, and its own
    // listing then fails: it ends in the fail list instead of vanishing with its subtree. Root
    // could still look it up, so the lookups are nobody's.
    ASSERT_EQ(::chmod(tree.path("data").c_str(), 0644), 0);
    const NobodyRun run = runAsNobody([this] {
        auto fs = fileSystem();
        ListedEntry rec;
        // The listing is tried before the three directory checks, on a file system object that has
        // remembered nothing yet.
        const long listing = fs.listFirst("X:\\data\\sub\\*.*", rec);
        // The answers travel as numbers, a bool as 0 or 1, and the checks below read them by this
        // order, with the listing's code last.
        return std::vector<long> { fs.isDirectory("X:\\DATA\\SUB"), fs.isDirectory("X:\\data\\sub"),
            fs.isDirectory("X:\\DATA\\NOTHING"), listing };
    });
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    // The four index reads below rely on this size, so a mismatch has to end the test here.
    ASSERT_EQ(run.results.size(), 4u);
    EXPECT_TRUE(run.results[0]) << "X:\\DATA\\SUB";
    EXPECT_TRUE(run.results[1]) << "X:\\data\\sub";
    EXPECT_TRUE(run.results[2]) << "no lookup in data can tell what is not there either";
    EXPECT_EQ(run.results[3], WinError::AccessDenied);
}

TEST_F(IsDirectoryFreshnessTest, OnlyWhatIsCertainlyNotThereIsNoDirectory)
{
    tree.dir("data");
    tree.file("data/file");
    auto fs = fileSystem();
    // Nothing matches GONE in data. In the next check FILE does match, but it is a file and cannot
    // have anything below it.
    EXPECT_FALSE(fs.isDirectory("X:\\DATA\\GONE")) << "ENOENT";
    EXPECT_FALSE(fs.isDirectory("X:\\DATA\\FILE\\INNER")) << "ENOTDIR";
    EXPECT_FALSE(fs.isDirectory("X:\\DATA\\FILE")) << "there, but a file";
}

TEST_F(IsDirectoryFreshnessTest, ResolverWithCapacityOneStillResolvesAcrossManyDirectories)
{
    // Builds names such as d3/inner from a letter, a number and an optional tail.
    const auto numbered = [](char letter, int i, std::string_view tail = {}) {
        std::string name(1, letter);
        name += std::to_string(i);
        name += tail;
        return name;
    };
    for (int i = 0; i < 5; ++i) {
        tree.dir(numbered('d', i));
        tree.dir(numbered('d', i, "/inner"));
    }
    CaseFoldResolver resolver(1);
    // The second round returns to each directory after the four others have been asked about, so
    // an answer must also come out right when its listing may have been dropped in between.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(resolver.isDirectory(tree.path(), numbered('D', i, "/INNER")));
    }
    // Only d0 to d4 exist, so a resolver that mixed up its remembered directories could wrongly
    // answer true here.
    EXPECT_FALSE(resolver.isDirectory(tree.path(), "D9/INNER"));
}

TEST(AsciiUpper, FoldsOnlyAsciiLetters)
{
    // Digits, punctuation and the two bytes above 0x7F must come through unchanged; altering such
    // bytes would break names that are not plain ASCII.
    EXPECT_EQ(asciiUpper("abz-AZ_09\xC3\xA9"), "ABZ-AZ_09\xC3\xA9");
}

} // namespace
} // namespace orbitest::test
