// Opening and checking entries of the directory being listed, which the file system does relative
// to the listing's own descriptor: the answers must be those of the whole path.
#include "TreeTest.h"

#include "platform/CaseFoldResolver.h"

#include <map>

namespace orbitest::test {
namespace {

// Asks a FileSystem about paths while a search it started is still open, and expects the answers
// it would give with no search running. Each test starts the search with listFirst, moves it on
// with listNext where a particular entry matters, then calls openRead or isDirectory on the same
// FileSystem. The first fixture tells files apart by length: the ones called same hold 3, 7 and 5
// bytes, so a size shows which directory an open really landed in. The second compares directory
// checks on upper-cased paths.
class ListedDirectoryTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        tree.dir("a");
        tree.file("a/same", "aaa");
        tree.dir("a/sub");
        tree.file("a/sub/same", "aaaaaaa");
        tree.dir("b");
        tree.file("b/same", "bbbbb");
    }

    // A failed open becomes nullopt, which keeps it distinct from an empty file of size 0. The
    // file is local, so each call opens the path anew.
    static std::optional<std::int64_t> sizeOf(FileSystem& fs, const std::string& path)
    {
        auto file = fs.openRead(path);
        if (!file)
            return std::nullopt;
        return file->size();
    }
};

struct OpenCase {
    const char* title;
    const char* path;
    std::optional<std::int64_t> size; // nullopt: the open fails
};

void PrintTo(const OpenCase& open, std::ostream* out)
{
    *out << open.path;
}

class OpenWhileListingTest : public ListedDirectoryTest, public ::testing::WithParamInterface<OpenCase> { };

TEST_P(OpenWhileListingTest, OpensWhatThePathNames)
{
    auto fs = fileSystem();
    ListedEntry rec;
    ASSERT_EQ(fs.listFirst("X:\\a\\*.*", rec), 0);
    // The same question is put with the search open and again after listClose, and both answers
    // must match: X:\b\same is 5 bytes each time, never the 3 of the listed directory.
    EXPECT_EQ(sizeOf(fs, GetParam().path), GetParam().size);
    fs.listClose(rec);
    EXPECT_EQ(sizeOf(fs, GetParam().path), GetParam().size) << "after the listing";
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenWhileListingTest,
    ::testing::Values(OpenCase { "inListedDirectory", "X:\\a\\same", 3 },
        OpenCase { "lowerCaseDriveLetter", "x:\\a\\same", 3 }, OpenCase { "inOtherDirectory", "X:\\b\\same", 5 },
        OpenCase { "belowListedDirectory", "X:\\a\\sub\\same", 7 }, OpenCase { "missing", "X:\\a\\missing", {} },
        OpenCase { "caseIsNotFolded", "X:\\a\\SAME", {} }, OpenCase { "directoryCaseIsNotFolded", "X:\\A\\same", {} }),
    [](const auto& item) { return std::string(item.param.title); });

TEST_F(ListedDirectoryTest, EveryOpenReallyOpensTheFile)
{
    auto fs = fileSystem();
    ListedEntry rec;
    ASSERT_EQ(fs.listFirst("X:\\a\\*.*", rec), 0);
    ASSERT_EQ(sizeOf(fs, "X:\\a\\same"), 3);

    // Unlinking first makes the new content a different file. A descriptor or size kept from the
    // first open would still report 3 instead of 9.
    ASSERT_EQ(::unlink(tree.path("a/same").c_str()), 0);
    tree.file("a/same", "123456789");
    EXPECT_EQ(sizeOf(fs, "X:\\a\\same"), 9) << "a file replaced between two opens";

    ASSERT_EQ(::unlink(tree.path("a/same").c_str()), 0);
    EXPECT_EQ(sizeOf(fs, "X:\\a\\same"), std::nullopt) << "a file removed between two opens";
}

TEST_F(ListedDirectoryTest, SearchEndedWithoutListCloseLendsNoDescriptor)
{
    auto fs = fileSystem();
    {
        ListedEntry rec;
        ASSERT_EQ(fs.listFirst("X:\\a\\*.*", rec), 0);
    } // the handle goes without listClose, and its descriptor number is free again
    // POSIX hands out the lowest free descriptor number, so b can receive the one the ended search
    // gave back. A lookup still using that number would find b/same and report 5.
    const int other = ::open(tree.path("b").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(sizeOf(fs, "X:\\a\\same"), 3) << "opened in b, whose descriptor took the number";
    // isDirectory folds case, unlike openRead, so A\SUB finds a/sub.
    EXPECT_TRUE(fs.isDirectory("X:\\A\\SUB"));
    EXPECT_FALSE(fs.isDirectory("X:\\A\\SAME"));
    ::close(other);
}

// The directory walk checks each listed directory under its upper-cased path right after the
// listing delivered it.
class CheckWhileListingTest : public TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        tree.dir("real");
        tree.dir("d");
        tree.dir("d/sub");
        tree.file("d/file");
        tree.link("d/linkdir", tree.path("real"));
        tree.link("d/dangling", tree.path("nowhere"));
        tree.file("d/twin"); // a file whose case-fold twin is a directory
        tree.dir("d/TWIN");
        tree.dir("d/Mixed");
    }
};

TEST_F(CheckWhileListingTest, EachEntryAnswersAsWithoutAListing)
{
    // Keyed by the name as listed, while the check uses its upper-cased form: twin is a file, yet
    // its path becomes TWIN, which is a directory, hence true.
    const std::map<std::string, bool> expected { { "sub", true }, { "file", false }, { "linkdir", true },
        { "dangling", false }, { "twin", true }, { "TWIN", true }, { "Mixed", true } };
    auto fs = fileSystem();
    // Never starts a search, so it gives the plain answer to compare with.
    auto unlisted = fileSystem();
    ListedEntry rec;
    int code = fs.listFirst("X:\\d\\*.*", rec);
    std::size_t checked = 0;
    for (; code == 0; code = fs.listNext(rec)) {
        if (rec.name == "." || rec.name == "..")
            continue;
        const std::string path = "X:\\D\\" + asciiUpper(rec.name);
        ASSERT_EQ(expected.count(rec.name), 1u) << rec.name;
        EXPECT_EQ(fs.isDirectory(path), expected.at(rec.name)) << path;
        EXPECT_EQ(unlisted.isDirectory(path), expected.at(rec.name)) << path;
        // There is no directory e, so a name that matches the current entry must not be enough
        // without its parent.
        EXPECT_FALSE(fs.isDirectory("X:\\E\\" + asciiUpper(rec.name))) << "another directory";
        ++checked;
    }
    EXPECT_EQ(code, WinError::NoMoreFiles);
    // Catches a listing that ends early: all seven names must have come by.
    EXPECT_EQ(checked, expected.size());
    fs.listClose(rec);
}

TEST_F(CheckWhileListingTest, EntryRemovedAfterItWasListedIsNoDirectory)
{
    auto fs = fileSystem();
    ListedEntry rec;
    int code = fs.listFirst("X:\\d\\*.*", rec);
    // The order of entries is up to the file system, so the search advances until sub is the entry
    // just delivered, and only then is it removed.
    while (code == 0 && rec.name != "sub")
        code = fs.listNext(rec);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(::rmdir(tree.path("d/sub").c_str()), 0);
    EXPECT_FALSE(fs.isDirectory("X:\\D\\SUB"));
    EXPECT_FALSE(fs.isDirectory("X:\\d\\sub"));
    fs.listClose(rec);
}

} // namespace
} // namespace orbitest::test
