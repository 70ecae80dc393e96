// Win32-style listing over real temporary trees.
#include "TreeTest.h"
#include "support/AsNobody.h"

#include "platform/CaseFoldResolver.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace orbitest::test {
namespace {

using ListingTest = TreeTest;

// Short names for the expected attributes. An entry that is not a directory is expected as File,
// and Hidden is combined with either by a bitwise or.
constexpr int Dir = FileAttr::Directory;
constexpr int File = FileAttr::Archive;
constexpr int Hidden = FileAttr::Hidden;

// For tests where the delivery order does not matter. Names compare byte by byte, so those with a
// leading dot come before letters. The vector is taken by value, which leaves the caller's order
// as it was.
std::vector<Listed> sortedByName(std::vector<Listed> entries)
{
    std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    return entries;
}

TEST_F(ListingTest, SubdirectoryDeliversDotsFirstThenEveryEntry)
{
    tree.dir("sub");
    tree.file("sub/a.txt", "a");
    tree.dir("sub/inner");
    auto fs = fileSystem();

    const Listing listing = listAll(fs, "X:\\sub\\*.*");

    EXPECT_EQ(listing.endCode, WinError::NoMoreFiles);
    // Two dots, a.txt and inner make 4. This has to be an ASSERT, because the indexing and begin()
    // + 2 below would run past the end of a shorter list.
    ASSERT_EQ(listing.entries.size(), 4u);
    EXPECT_EQ(listing.entries[0], (Listed { ".", Dir }));
    EXPECT_EQ(listing.entries[1], (Listed { "..", Dir }));
    const std::vector<Listed> rest(listing.entries.begin() + 2, listing.entries.end());
    EXPECT_EQ(sortedByName(rest), (std::vector<Listed> { { "a.txt", File }, { "inner", Dir } }));
}

TEST_F(ListingTest, DriveRootDeliversNoDots)
{
    tree.file("top.txt");
    tree.dir("dir");
    auto fs = fileSystem();

    const Listing listing = listAll(fs, "X:\\*.*");

    EXPECT_EQ(listing.endCode, WinError::NoMoreFiles);
    // The whole list is compared, so a "." or ".." delivered at the root would fail here.
    EXPECT_EQ(sortedByName(listing.entries), (std::vector<Listed> { { "dir", Dir }, { "top.txt", File } }));
}

TEST_F(ListingTest, EmptyDriveRootFailsWithFileNotFound)
{
    auto fs = fileSystem();
    // With no dots to deliver, an empty root has no first entry, so the result is FileNotFound and
    // not the NoMoreFiles that ends a listing which delivered something.
    EXPECT_EQ(listAll(fs, "X:\\*.*").endCode, WinError::FileNotFound);
}

TEST_F(ListingTest, EmptySubdirectoryDeliversOnlyDots)
{
    tree.dir("empty");
    auto fs = fileSystem();

    const Listing listing = listAll(fs, "X:\\empty\\*.*");

    EXPECT_EQ(listing.endCode, WinError::NoMoreFiles);
    EXPECT_EQ(listing.entries, (std::vector<Listed> { { ".", Dir }, { "..", Dir } }));
}

TEST_F(ListingTest, DirectoryRemovedWhileListedEndsNormally)
{
    tree.dir("gone");
    auto fs = fileSystem();
    ListedEntry rec;
    ASSERT_EQ(fs.listFirst("X:\\gone\\*.*", rec), 0);
    // Linux lets an empty directory be removed while it is open. The search has delivered "." by
    // now and must still deliver ".." before it ends with NoMoreFiles, not with an error.
    ASSERT_EQ(::rmdir(tree.path("gone").c_str()), 0);
    EXPECT_EQ(fs.listNext(rec), 0);
    EXPECT_EQ(rec.name, "..");
    EXPECT_EQ(fs.listNext(rec), WinError::NoMoreFiles);
    fs.listClose(rec);
}

TEST_F(ListingTest, EntriesComeInTheOrderTheFileSystemDelivers)
{
    tree.dir("many");
    // Creates the files out of numeric order: f0, f41, f82, f22 and so on. 101 is prime and does
    // not divide 7919, so the 50 names are all different.
    for (int i = 0; i < 50; ++i)
        tree.file("many/f" + std::to_string(i * 7919 % 101));
    std::vector<std::string> raw;
    // Reads the directory directly for the reference order. Nothing changes in it between this and
    // the listing, so both see the same sequence.
    DIR* dir = ::opendir(tree.path("many").c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..")
            raw.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    auto fs = fileSystem();

    const Listing listing = listAll(fs, "X:\\many\\*.*");

    std::vector<std::string> listed;
    // Starts at 2 to pass over "." and "..", which the raw list leaves out as well.
    for (std::size_t i = 2; i < listing.entries.size(); ++i)
        listed.push_back(listing.entries[i].name);
    EXPECT_EQ(listed, raw);
}

TEST_F(ListingTest, Attributes)
{
    tree.dir("d");
    tree.file("d/plain", "x");
    tree.file("d/.hidden", "x");
    tree.dir("d/.hiddendir");
    tree.dir("d/subdir");
    tree.link("d/linktodir", tree.path("d/subdir"));
    tree.link("d/linktofile", tree.path("d/plain"));
    tree.link("d/dangling", tree.path("d/nowhere"));
    ASSERT_EQ(::mkfifo(tree.path("d/fifo").c_str(), 0644), 0);
    auto fs = fileSystem();

    const Listing listing = listAll(fs, "X:\\d\\*.*");

    // A link is never a directory entry, so no walk descends through one. The temporary tree is
    // writable, so no entry carries the read-only bit.
    EXPECT_EQ(listing.endCode, WinError::NoMoreFiles);
    // A leading dot makes an entry Hidden, except for "." and ".." themselves. The fifo and all
    // three links, dangling or not, count as File, even the link whose target is a directory.
    EXPECT_EQ(sortedByName(listing.entries),
        (std::vector<Listed> { { ".", Dir }, { "..", Dir }, { ".hidden", File | Hidden },
            { ".hiddendir", Dir | Hidden }, { "dangling", File }, { "fifo", File }, { "linktodir", File },
            { "linktofile", File }, { "plain", File }, { "subdir", Dir } }));
}

// "*.*" and "*" list every entry. The walks ask for nothing else, so any other pattern matches
// nothing.
TEST_F(ListingTest, OnlyEveryEntryIsListed)
{
    tree.file("a.txt");
    tree.file("B.TXT");
    tree.file("c.doc");
    auto fs = fileSystem();

    EXPECT_EQ(listAll(fs, "X:\\*").entries.size(), 3u);
    EXPECT_EQ(listAll(fs, "X:\\*.*").entries.size(), 3u);
    // a.txt would fit this pattern, yet the search fails as if the root were empty.
    EXPECT_EQ(listAll(fs, "X:\\*.txt").endCode, WinError::FileNotFound);
}

struct FailureCase {
    const char* title;
    const char* pattern;
    int code;
    // GoogleTest finds this friend through the argument's type and prints the title for a failing
    // case.
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.title; }
};

class ListingFailureTest : public TreeTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(ListingFailureTest, ListFirstFailsWithTheWindowsCode)
{
    tree.file("file", "x");
    DriveSources sources;
    sources.codeMappings.push_back({ 'X', tree.path("") });
    sources.opticalDevices.push_back({ "sr0", "11:0" }); // no disc: D: has no root
    // Built by hand instead of through fileSystem(), because the cases need an optical drive next
    // to X:.
    LinuxFileSystem fs(DriveTable::build(std::move(sources)));
    // Confirms the premise of the D: cases, which expect NotReady where an unknown drive gives
    // PathNotFound.
    ASSERT_EQ(fs.drives().find('D')->kind, DriveKind::Optical);

    ListedEntry rec;
    EXPECT_EQ(fs.listFirst(GetParam().pattern, rec), GetParam().code);
    // A failed start must leave no handle behind, and the listClose after it must cope with that.
    EXPECT_EQ(rec.handle, nullptr);
    fs.listClose(rec);
}

// PathNotFound covers a missing directory, a file standing where a directory is needed, an unknown
// drive and a malformed path alike. NotReady applies to the whole drive, so a path below the root
// of D: gets it too.
INSTANTIATE_TEST_SUITE_P(Failures, ListingFailureTest,
    ::testing::Values(FailureCase { "missingDirectory", "X:\\missing\\*.*", WinError::PathNotFound },
        FailureCase { "missingParent", "X:\\missing\\deeper\\*.*", WinError::PathNotFound },
        FailureCase { "parentIsAFile", "X:\\file\\*.*", WinError::PathNotFound },
        FailureCase { "belowAFile", "X:\\file\\sub\\*.*", WinError::PathNotFound },
        FailureCase { "unknownDrive", "Q:\\*.*", WinError::PathNotFound },
        FailureCase { "notWindowsForm", "X:dir\\*.*", WinError::PathNotFound },
        FailureCase { "noSeparator", "*.*", WinError::PathNotFound },
        FailureCase { "opticalWithoutDisc", "D:\\*.*", WinError::NotReady },
        FailureCase { "opticalWithoutDiscBelowRoot", "D:\\DATA\\*.*", WinError::NotReady },
        FailureCase { "nameTooLong",
            "X:\\"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\\*.*",
            WinError::FilenameTooLong }),
    [](const auto& item) { return std::string(item.param.title); });

TEST_F(ListingTest, UnreadableDirectoryIsAccessDenied)
{
    tree.dir("locked");
    // Mode 0 takes every permission away, the owner's included.
    ASSERT_EQ(::chmod(tree.path("locked").c_str(), 0), 0);
    // Root reads every directory: the listing is nobody's.
    const NobodyRun run = runAsNobody([this] {
        auto fs = fileSystem();
        return std::vector<long> { listAll(fs, "X:\\locked\\*.*").endCode };
    });
    // The skip comes first, since a run that could not take place has no results to judge. The
    // failure text and the result count are then checked before results[0] is read.
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.results[0], WinError::AccessDenied);
}

TEST_F(ListingTest, ListCloseIsHarmlessAndEndsTheSearch)
{
    tree.file("a");
    tree.file("b");
    auto fs = fileSystem();
    ListedEntry rec;
    fs.listClose(rec); // nothing open

    ASSERT_EQ(fs.listFirst("X:\\*.*", rec), 0);
    fs.listClose(rec);
    // A second close of the same entry must do nothing, like the close before any search was
    // started.
    fs.listClose(rec);
    const int afterClose = fs.listNext(rec);
    EXPECT_NE(afterClose, 0);
    // A closed search must report an error of its own. NoMoreFiles would let a caller take it for
    // a listing that had reached its end.
    EXPECT_NE(afterClose, WinError::NoMoreFiles);
}

TEST_F(ListingTest, ListFirstClosesTheSearchHeldBefore)
{
    tree.dir("one");
    tree.dir("two");
    tree.file("two/only");
    auto fs = fileSystem();
    ListedEntry rec;

    ASSERT_EQ(fs.listFirst("X:\\one\\*.*", rec), 0);
    // Reuses rec without a listClose in between, so the new search has to replace the one still
    // open on one.
    ASSERT_EQ(fs.listFirst("X:\\two\\*.*", rec), 0);
    // listFirst has already delivered an entry, so the list starts with it; a loop over listNext
    // alone would lose the first ".".
    std::vector<std::string> names { rec.name };
    while (fs.listNext(rec) == 0)
        names.push_back(rec.name);
    EXPECT_EQ(names, (std::vector<std::string> { ".", "..", "only" }));

    // A failed start leaves no search open.
    EXPECT_EQ(fs.listFirst("X:\\none\\*.*", rec), WinError::PathNotFound);
    EXPECT_EQ(rec.handle, nullptr);
}

TEST_F(ListingTest, LowerCaseDriveLetterNamesTheSameDrive)
{
    tree.file("f");
    auto fs = fileSystem();
    EXPECT_EQ(listAll(fs, "x:\\*.*").entries, (std::vector<Listed> { { "f", File } }));
}

TEST_F(ListingTest, NameWithBackslashIsListedWithPrivateUseCharacterAndOpens)
{
    // On Linux a backslash is an ordinary character in a name, but in the listed paths it
    // separates directories. It is therefore listed as U+F05C, whose UTF-8 bytes are EF 81 9C.
    tree.dir("odd\\dir");
    tree.file("odd\\dir/a\\b", "content");
    auto fs = fileSystem();

    const Listing root = listAll(fs, "X:\\*.*");
    ASSERT_EQ(root.entries.size(), 1u);
    // The literal is split because a hex escape takes in every hex digit that follows: the d of
    // dir would otherwise become part of \x9C.
    EXPECT_EQ(root.entries[0],
        (Listed { "odd\xEF\x81\x9C"
                  "dir",
            Dir }));

    const std::string dir = "X:\\odd\xEF\x81\x9C"
                            "dir\\";
    const Listing inner = listAll(fs, dir + "*.*");
    // Two dots and the one file, which makes index 2 the file.
    ASSERT_EQ(inner.entries.size(), 3u);
    EXPECT_EQ(inner.entries[2],
        (Listed { "a\xEF\x81\x9C"
                  "b",
            File }));
    // The path ends in a separator here, and the directory must be recognised all the same.
    EXPECT_TRUE(fs.isDirectory(dir));
    EXPECT_TRUE(fs.isDirectory("X:\\ODD\xEF\x81\x9C"
                               "DIR"));

    // Opens the file by exactly the name the listing gave, the way a walk would. The 7 bytes of
    // "content" show that it is the right one.
    auto file = fs.openRead(dir + inner.entries[2].name);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), 7);
    // Not mistaken for the path X:\odd\dir\a\b, which does not exist.
    EXPECT_EQ(fs.openRead("X:\\odd\\dir\\a\\b"), nullptr);
}

// A native name holding U+F05C is listed as it is, and so is its twin holding '\\' there. The
// listed name cannot tell them apart: whichever the listing delivered, nothing under that name is
// ever opened or listed, so no entry is checked in the place of another one.
TEST_F(ListingTest, NameHoldingThePrivateUseCharacterFailsInsteadOfBeingTakenForItsTwin)
{
    const std::string pua = "\xEF\x81\x9C";
    tree.file("alone" + pua + "file", "unreadable under its listed name");
    tree.file("a" + pua + "b", "one");
    tree.file("a\\b", "the other");
    tree.dir("d" + pua + "x");
    tree.dir("d\\x");
    tree.file("d\\x/inner", "in the twin");
    auto fs = fileSystem();

    const Listing root = listAll(fs, "X:\\*.*");
    EXPECT_EQ(root.endCode, WinError::NoMoreFiles);
    // Five entries at the root, as inner lies one level down. Both twins of each pair are listed,
    // so two names occur twice.
    EXPECT_EQ(root.entries.size(), 5u);
    for (const Listed& entry : root.entries)
        EXPECT_NE(entry.name.find(pua), std::string::npos) << entry.name;

    // This name has no twin, yet it is refused too: the refusal does not depend on a second file
    // being there.
    EXPECT_EQ(fs.openRead("X:\\alone" + pua + "file"), nullptr);
    EXPECT_EQ(fs.openRead("X:\\a" + pua + "b"), nullptr);
    EXPECT_EQ(listAll(fs, "X:\\d" + pua + "x\\*.*").endCode, 123);
    // A path that passes through the ambiguous directory fails as well, although inner does exist
    // in one of the twins.
    EXPECT_EQ(fs.openRead("X:\\d" + pua + "x\\inner"), nullptr);
    // The directory walk accepts it (it cannot be looked at) so that its listing fails.
    EXPECT_TRUE(fs.isDirectory("X:\\D" + pua + "X"));

    // The same while the root is listed, when the file system knows the entry just delivered.
    ListedEntry rec;
    // Each entry is tried while it is the current one, twins included: directories are accepted by
    // isDirectory, files are refused by openRead, just as without a search.
    for (int code = fs.listFirst("X:\\*.*", rec); code == 0; code = fs.listNext(rec)) {
        const std::string path = "X:\\" + rec.name;
        if (rec.attributes & FileAttr::Directory)
            EXPECT_TRUE(fs.isDirectory("X:\\" + asciiUpper(rec.name))) << rec.name;
        else
            EXPECT_EQ(fs.openRead(path), nullptr) << rec.name;
    }
    fs.listClose(rec);
}

} // namespace
} // namespace orbitest::test
