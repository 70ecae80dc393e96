// faultfs seen through plain system calls: every rule of a plan gives the kernel error (or
// the delay, or the size) it promises, and nothing else changes. One mount serves the whole
// suite; each case reads its own part of the tree.
#include "FaultFsMount.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbitest::test {
namespace {

// The fixture builds a source tree, mounts it under a plan that holds all the rules, and shares
// both through static members. The parameterised suites derive from it and reach their files
// through at(), which turns a mount path into a real one; listings go through listDirectory(),
// which records names, types and errors for the tests to compare. Where file contents matter, the
// bytes read through the mount are checked against the same file read straight from the source
// tree. The tests leave the tree unchanged, so their order does not matter.
constexpr std::size_t block = 2048;

std::string numbered(const std::string& prefix, int i, int width)
{
    // Pads with zeros on the left so that names sort in number order: prefix "f", 7 and width 3
    // give "f007". The width must be at least the number of digits, or the unsigned subtraction
    // below wraps round to a huge count.
    std::string digits = std::to_string(i);
    return prefix + std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

class FaultFsRules : public ::testing::Test {
protected:
    // GoogleTest calls this once per suite, and each parameterised class derived from this fixture
    // is a suite of its own, so each of them gets a new tree and a new mount.
    static void SetUpTestSuite()
    {
        s_source = std::make_unique<TempTree>();
        TempTree& t = *s_source;
        // Made out of order: the mount lists by name whatever the source's order is.
        t.file("plain/c.txt", "c").file("plain/a.txt", "a").file("plain/b.txt", "b").dir("plain/sub");
        t.file("listfail/x.txt", "x");
        for (int i = 1; i <= 5; ++i)
            t.file("after3/e" + std::to_string(i), "e");
        t.file("after0/e1", "e").file("after0/e2", "e");
        t.file("afterall/e1", "e").file("afterall/e2", "e");
        // More entries than one READDIR reply holds: the listing resumes at offsets.
        for (int i = 0; i < 300; ++i)
            t.file("many/" + numbered("f", i, 3), "");
        t.file("gone/child.txt", "c").file("vfile.txt", "v").dir("vdir");
        t.file("eio.txt", "eio").file("eacces.txt", "eacces");
        t.file("readfail.bin", 10000, 1).file("readfail0.bin", 3000, 2).file("with blank.bin", 3000, 3);
        t.file("slow.bin", 3000, 4).file("ranges.bin", 20000, 9).file("nomedium.bin", 10000, 10);
        // The real sizes are 5000, 5000 and 3000 bytes; the plan reports 100, 9000 and 0 for them.
        t.file("smaller.bin", 5000, 5).file("larger.bin", 5000, 6).file("zero.bin", 3000, 7);
        t.file("big-plain.bin", 100000, 8).link("link", "big-plain.bin");
        t.file("untyped/a.txt", "a").file("untyped/sub/in.txt", "i").file("untyped/broken", "b");
        t.file("lookupfail.txt", "l").file("lookupdir/x", "x");

        // The tree must be complete before this point: faultfs refuses a plan that names a path
        // missing from the source, except for a vanish rule whose parent exists, such as /phantom.
        s_mount = std::make_unique<FaultFsMount>(t.root().string(), R"(# every rule of faultfs once
list-fail /listfail
list-fail /after3 after=3
list-fail /after0 after=0
list-fail /afterall after=9
list-fail /many after=250
vanish /gone
vanish /vfile.txt
vanish /phantom         # not in the source at all
vanish /vdir/ghost
open-fail /eio.txt errno=EIO
open-fail /eacces.txt errno=EACCES
read-fail /readfail.bin offset=4096
read-fail /readfail0.bin offset=0
read-fail "/with blank.bin" offset=1000
read-fail /ranges.bin offset=4096 length=2048
read-fail /ranges.bin offset=10240 length=100
read-fail /nomedium.bin offset=4096 errno=ENOMEDIUM
delay /slow.bin ms=300
size /smaller.bin reported=100
size /larger.bin reported=9000
size /zero.bin reported=0
untyped /untyped
lookup-fail /untyped/broken
lookup-fail /lookupfail.txt
lookup-fail /lookupdir
)");
    }

    static void TearDownTestSuite()
    {
        // The mount goes first, because it serves its files out of the source tree.
        s_mount.reset();
        s_source.reset();
    }

    // A skip or a fatal failure in SetUp keeps the test body from running, so the tests can use
    // the mount without checking it again.
    void SetUp() override { FAULTFS_REQUIRE_LIVE(*s_mount); }

    static std::string at(const std::string& mountPath) { return s_mount->path(mountPath); }

    // Static because GoogleTest makes a new fixture object for each test, while the tree and the
    // mount must last for the whole suite.
    static std::unique_ptr<TempTree> s_source;
    static std::unique_ptr<FaultFsMount> s_mount;
};

std::unique_ptr<TempTree> FaultFsRules::s_source;
std::unique_ptr<FaultFsMount> FaultFsRules::s_mount;

struct Listing {
    int openErrno = 0; // errno of a failed opendir
    std::vector<std::string> names; // without "." and ".."
    // Runs parallel to names: types[i] is the d_type that came with names[i].
    std::vector<unsigned char> types;
    bool dotsFirst = false; // "." and ".." came first
    int endErrno = 0; // errno when readdir returned NULL: 0 at a normal end
};

Listing listDirectory(const std::string& path)
{
    Listing listing;
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        listing.openErrno = errno;
        return listing;
    }
    std::vector<std::string> all;
    while (true) {
        // readdir returns NULL both at the end and on an error, and leaves errno alone at the end.
        // Clearing it before each call is what lets endErrno tell the two apart.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            listing.endErrno = errno;
            break;
        }
        // The name is copied into a string at once, since the next readdir may overwrite the
        // entry.
        all.push_back(entry->d_name);
        if (all.back() != "." && all.back() != "..") {
            listing.names.push_back(entry->d_name);
            listing.types.push_back(entry->d_type);
        }
    }
    closedir(dir);
    // Taken from the full list, because names leaves the dots out. An otherwise empty directory
    // gives dotsFirst true with no names, which is what AfterZero expects.
    listing.dotsFirst = all.size() >= 2 && all[0] == "." && all[1] == "..";
    return listing;
}

unsigned char typeIn(const Listing& listing, const std::string& name)
{
    for (std::size_t i = 0; i < listing.names.size(); ++i) {
        if (listing.names[i] == name)
            return listing.types[i];
    }
    // Stands for a name that is not listed. It differs from the DT_ values compared here,
    // DT_UNKNOWN (0) among them, so a missing entry cannot pass for an untyped one.
    return 0xFF;
}

// Both ends are included: from 0 to 249 with width 3 gives the 250 names f000 to f249, as many as
// after=250 lets through.
std::vector<std::string> names(const std::string& prefix, int from, int to, int width = 1)
{
    std::vector<std::string> result;
    for (int i = from; i <= to; ++i)
        result.push_back(width > 1 ? numbered(prefix, i, width) : prefix + std::to_string(i));
    return result;
}

// --- listings -------------------------------------------------------------------------

struct ListingCase {
    const char* label;
    const char* path;
    // When this is not 0 the test stops after comparing it, and the names and endErrno of the case
    // go unused.
    int openErrno;
    std::vector<std::string> names;
    int endErrno;
};
void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << c.label;
}

class ListingRules : public FaultFsRules, public ::testing::WithParamInterface<ListingCase> { };

TEST_P(ListingRules, DeliverTheEntriesThenTheError)
{
    const ListingCase& c = GetParam();
    const Listing listing = listDirectory(at(c.path));
    EXPECT_EQ(listing.openErrno, c.openErrno) << std::strerror(listing.openErrno);
    if (c.openErrno != 0)
        return;
    EXPECT_TRUE(listing.dotsFirst);
    EXPECT_EQ(listing.names, c.names);
    EXPECT_EQ(listing.endErrno, c.endErrno) << std::strerror(listing.endErrno);
}

// Without after=N the rule fails opendir itself; with it the directory opens, N entries arrive and
// readdir then fails. The dots do not count towards N: after=0 still delivers both. With after=9
// over two entries, both come and EIO takes the place of the normal end.
INSTANTIATE_TEST_SUITE_P(Faultfs, ListingRules,
    ::testing::Values(ListingCase { "NoRuleListsByName", "/plain", 0, { "a.txt", "b.txt", "c.txt", "sub" }, 0 },
        ListingCase { "ListFailFailsAtOnce", "/listfail", EIO, {}, 0 },
        ListingCase { "AfterThreeOfFive", "/after3", 0, names("e", 1, 3), EIO },
        ListingCase { "AfterZero", "/after0", 0, {}, EIO },
        ListingCase { "AfterMoreThanThereAreFailsAtTheEnd", "/afterall", 0, { "e1", "e2" }, EIO },
        ListingCase { "AfterManyAcrossReplies", "/many", 0, names("f", 0, 249, 3), EIO }),
    [](const auto& item) { return std::string(item.param.label); });

TEST_F(FaultFsRules, ListingsCarryEachEntrysType)
{
    const Listing root = listDirectory(at("/"));
    ASSERT_EQ(root.openErrno, 0);
    EXPECT_EQ(root.endErrno, 0);
    EXPECT_EQ(typeIn(root, "plain"), DT_DIR);
    EXPECT_EQ(typeIn(root, "big-plain.bin"), DT_REG);
    EXPECT_EQ(typeIn(root, "link"), DT_LNK);
    // The root also lists phantom, which the source lacks, so vanishing names must be merged in at
    // their sorted place and not added at the end.
    EXPECT_TRUE(std::is_sorted(root.names.begin(), root.names.end()));
}

TEST_F(FaultFsRules, UntypedListingsCarryNoTypesBelowTheirDirectory)
{
    // The rule names just /untyped; the second path shows that it reaches down into subdirectories
    // as well.
    for (const char* path : { "/untyped", "/untyped/sub" }) {
        const Listing listing = listDirectory(at(path));
        ASSERT_EQ(listing.openErrno, 0) << path;
        EXPECT_FALSE(listing.names.empty()) << path;
        for (std::size_t i = 0; i < listing.names.size(); ++i)
            EXPECT_EQ(listing.types[i], DT_UNKNOWN) << path << "/" << listing.names[i];
    }
    // The entries themselves still say what they are.
    struct stat st { };
    ASSERT_EQ(lstat(at("/untyped/sub").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(typeIn(listDirectory(at("/")), "untyped"), DT_DIR) << "the rule covers nothing above its directory";
}

// --- lookups that fail -----------------------------------------------------------------

struct LookupCase {
    const char* label;
    const char* parent;
    const char* name;
    // The d_type the parent's listing gives, which the failing lookup must not change.
    unsigned char listedType;
};
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.label;
}

class LookupFailRules : public FaultFsRules, public ::testing::WithParamInterface<LookupCase> { };

TEST_P(LookupFailRules, ListedButEveryLookupFailsWithEio)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(typeIn(listDirectory(at(c.parent)), c.name), c.listedType);
    // The root is turned into an empty string so that the path gets one slash, "/lookupfail.txt",
    // while "/untyped" gives "/untyped/broken". The std::string makes this a comparison of text
    // and not of pointers.
    const std::string path = at(std::string(c.parent == std::string("/") ? "" : c.parent) + "/" + c.name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat st { };
        // Cleared so that an EIO left from the previous call cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(lstat(path.c_str(), &st), -1);
        EXPECT_EQ(errno, EIO);
    }
    errno = 0;
    EXPECT_EQ(open(path.c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, EIO);
}

// The last case falls under two rules at once: untyped hides its type in the listing, and
// lookup-fail still makes the name itself unreachable.
INSTANTIATE_TEST_SUITE_P(Faultfs, LookupFailRules,
    ::testing::Values(LookupCase { "File", "/", "lookupfail.txt", DT_REG },
        LookupCase { "Directory", "/", "lookupdir", DT_DIR },
        LookupCase { "InAnUntypedListing", "/untyped", "broken", DT_UNKNOWN }),
    [](const auto& item) { return std::string(item.param.label); });

// --- vanishing names ------------------------------------------------------------------

struct VanishCase {
    const char* label;
    const char* parent;
    const char* name;
};
void PrintTo(const VanishCase& c, std::ostream* os)
{
    *os << c.label;
}

class VanishRules : public FaultFsRules, public ::testing::WithParamInterface<VanishCase> { };

TEST_P(VanishRules, ListedAsDirectoryButNeverFound)
{
    const VanishCase& c = GetParam();
    const Listing parent = listDirectory(at(c.parent));
    ASSERT_EQ(parent.openErrno, 0);
    EXPECT_EQ(typeIn(parent, c.name), DT_DIR) << c.name << " missing from its parent's listing or not a directory";

    const std::string path = at(std::string(c.parent == std::string("/") ? "" : c.parent) + "/" + c.name);
    // Twice: nothing the kernel remembers from the first lookup may answer the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat st { };
        errno = 0;
        EXPECT_EQ(stat(path.c_str(), &st), -1);
        EXPECT_EQ(errno, ENOENT);
        errno = 0;
        EXPECT_EQ(lstat(path.c_str(), &st), -1);
        EXPECT_EQ(errno, ENOENT);
    }
    // The listing calls the name a directory, yet opening it as one fails, just as for a directory
    // removed right after its parent was read.
    EXPECT_EQ(listDirectory(path).openErrno, ENOENT);
    errno = 0;
    EXPECT_EQ(open(path.c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
}

// The listed type comes from the rule and not from the source: vfile.txt is a regular file there
// and phantom is nothing at all, yet both must show up as directories.
INSTANTIATE_TEST_SUITE_P(Faultfs, VanishRules,
    ::testing::Values(VanishCase { "DirectoryOfTheSource", "/", "gone" },
        VanishCase { "FileOfTheSourceListedAsDirectory", "/", "vfile.txt" },
        VanishCase { "NameNotInTheSource", "/", "phantom" }, VanishCase { "NameInASubdirectory", "/vdir", "ghost" }),
    [](const auto& item) { return std::string(item.param.label); });

// The child does exist in the source; the lookup of /gone fails first, so the path walk never gets
// to it.
TEST_F(FaultFsRules, NothingBelowAVanishedDirectoryIsFound)
{
    struct stat st { };
    errno = 0;
    EXPECT_EQ(stat(at("/gone/child.txt").c_str(), &st), -1);
    EXPECT_EQ(errno, ENOENT);
}

// --- opens ----------------------------------------------------------------------------

struct OpenCase {
    const char* label;
    const char* path;
    int error;
};
void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.label;
}

class OpenRules : public FaultFsRules, public ::testing::WithParamInterface<OpenCase> { };

TEST_P(OpenRules, OpenFailsWithTheErrnoAndStatStillWorks)
{
    const OpenCase& c = GetParam();
    struct stat st { };
    // The stat comes first to show that the name can be looked up and that the failure belongs to
    // the open alone, unlike with lookup-fail.
    ASSERT_EQ(stat(at(c.path).c_str(), &st), 0) << std::strerror(errno);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    errno = 0;
    const int fd = open(at(c.path).c_str(), O_RDONLY);
    // EXPECT and not ASSERT, so that a descriptor opened against expectation still reaches the
    // close below.
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, c.error) << std::strerror(errno);
    if (fd >= 0)
        close(fd);
}

INSTANTIATE_TEST_SUITE_P(Faultfs, OpenRules,
    ::testing::Values(OpenCase { "Eio", "/eio.txt", EIO }, OpenCase { "Eacces", "/eacces.txt", EACCES }),
    [](const auto& item) { return std::string(item.param.label); });

// --- reads ----------------------------------------------------------------------------

struct ReadCase {
    const char* label;
    const char* path;
    off_t offset;
    std::size_t length;
    ssize_t expected; // bytes delivered, or -1 for the error
    // EIO is also what a read-fail rule gives when it names no errno; the ENOMEDIUM case sets its
    // own.
    int error = EIO;
};
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.label;
}

class ReadFailRules : public FaultFsRules, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(ReadFailRules, FineBeforeTheOffsetEioFromIt)
{
    const ReadCase& c = GetParam();
    const int fd = open(at(c.path).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::string buffer(c.length, '\0');
    errno = 0;
    const ssize_t got = pread(fd, buffer.data(), c.length, c.offset);
    // Saved here because close may overwrite errno before it is compared.
    const int error = errno;
    close(fd);
    // A read that starts before the bad offset is cut short there instead of failing: 2048 bytes
    // from 3000 with offset=4096 give 4096 - 3000 = 1096.
    ASSERT_EQ(got, c.expected) << std::strerror(error);
    if (c.expected < 0) {
        EXPECT_EQ(error, c.error);
        return;
    }
    // The leading slash is dropped, since the source tree takes paths relative to its root.
    const std::string source = s_source->read(std::string(c.path).substr(1));
    EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(got)),
        source.substr(static_cast<std::size_t>(c.offset), static_cast<std::size_t>(got)));
}

INSTANTIATE_TEST_SUITE_P(Faultfs, ReadFailRules,
    ::testing::Values(ReadCase { "FirstBlock", "/readfail.bin", 0, block, block },
        ReadCase { "BlockEndingAtTheOffset", "/readfail.bin", 2048, block, block },
        ReadCase { "ByteBeforeTheOffset", "/readfail.bin", 4095, 1, 1 },
        ReadCase { "BlockAcrossTheOffsetIsCutShort", "/readfail.bin", 3000, block, 1096 },
        ReadCase { "BlockAtTheOffset", "/readfail.bin", 4096, block, -1 },
        ReadCase { "BlockAfterTheOffset", "/readfail.bin", 5000, 100, -1 },
        ReadCase { "LastByte", "/readfail.bin", 9999, 1, -1 },
        ReadCase { "OffsetZeroFailsTheFirstRead", "/readfail0.bin", 0, block, -1 },
        ReadCase { "QuotedPathWithABlank", "/with blank.bin", 0, block, 1000 },
        ReadCase { "QuotedPathAtItsOffset", "/with blank.bin", 1000, 1, -1 },
        ReadCase { "BeforeABadRange", "/ranges.bin", 0, 4096, 4096 },
        ReadCase { "AcrossABadRangeIsCutShort", "/ranges.bin", 2048, 4096, 2048 },
        ReadCase { "InABadRange", "/ranges.bin", 5000, 10, -1 },
        ReadCase { "LastByteOfABadRange", "/ranges.bin", 6143, 1, -1 },
        ReadCase { "BetweenBadRanges", "/ranges.bin", 6144, 4096, 4096 },
        ReadCase { "InTheSecondBadRange", "/ranges.bin", 10300, 10, -1 },
        ReadCase { "AfterTheBadRanges", "/ranges.bin", 10340, 9660, 9660 },
        ReadCase { "BeforeTheMediumGoes", "/nomedium.bin", 0, block, block },
        ReadCase { "TheErrnoOfTheRule", "/nomedium.bin", 4096, block, -1, ENOMEDIUM }),
    [](const auto& item) { return std::string(item.param.label); });

// Reads move the file position here, unlike pread above: two blocks of 2048 end exactly at 4096,
// so the third starts on the bad offset and fails without delivering a byte.
TEST_F(FaultFsRules, BlockReadsStopAtTheBadOffset)
{
    const int fd = open(at("/readfail.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    char buffer[block];
    EXPECT_EQ(read(fd, buffer, block), static_cast<ssize_t>(block));
    EXPECT_EQ(read(fd, buffer, block), static_cast<ssize_t>(block));
    errno = 0;
    EXPECT_EQ(read(fd, buffer, block), -1);
    EXPECT_EQ(errno, EIO);
    close(fd);
}

TEST_F(FaultFsRules, DelayedReadTakesAtLeastTheDelay)
{
    const int fd = open(at("/slow.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::string buffer(block, '\0');
    const auto start = std::chrono::steady_clock::now();
    const ssize_t got = read(fd, buffer.data(), block);
    // Measured before the close and the checks, so that the time covers the read alone;
    // steady_clock is not moved by changes to the system time.
    const auto took = std::chrono::steady_clock::now() - start;
    close(fd);
    ASSERT_EQ(got, static_cast<ssize_t>(block));
    EXPECT_EQ(buffer, s_source->read("slow.bin").substr(0, block));
    // A loose bound only: the rule promises a wait of 300 ms, the machine may add to it.
    EXPECT_GE(took, std::chrono::milliseconds(250));
}

// --- sizes ----------------------------------------------------------------------------

struct SizeCase {
    const char* label;
    const char* path;
    off_t reported;
};
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.label;
}

class SizeRules : public FaultFsRules, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(SizeRules, StatReportsTheSizeReadsDeliverTheRealBytes)
{
    const SizeCase& c = GetParam();
    struct stat st { };
    ASSERT_EQ(stat(at(c.path).c_str(), &st), 0) << std::strerror(errno);
    EXPECT_EQ(st.st_size, c.reported);

    const int fd = open(at(c.path).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::string delivered;
    char buffer[block];
    ssize_t got = 0;
    // Reads until read() returns 0 and pays no heed to st_size. Stopping at the reported size
    // would lose 4900 of the 5000 bytes of smaller.bin and all of zero.bin, while larger.bin ends
    // 4000 bytes before its reported 9000.
    while ((got = read(fd, buffer, block)) > 0)
        delivered.append(buffer, static_cast<std::size_t>(got));
    // Tells the end of the file, 0, from a read that failed, -1; the loop stops on both.
    EXPECT_EQ(got, 0) << std::strerror(errno);
    close(fd);
    EXPECT_EQ(delivered, s_source->read(std::string(c.path).substr(1)));
}

INSTANTIATE_TEST_SUITE_P(Faultfs, SizeRules,
    ::testing::Values(SizeCase { "SmallerThanDelivered", "/smaller.bin", 100 },
        SizeCase { "LargerThanDelivered", "/larger.bin", 9000 },
        SizeCase { "ZeroWhileBytesAreDelivered", "/zero.bin", 0 }),
    [](const auto& item) { return std::string(item.param.label); });

// --- what no rule touches -------------------------------------------------------------

TEST_F(FaultFsRules, ServesUnfaultedFilesAndLinksAsTheSourceHasThem)
{
    const std::string expected = s_source->read("big-plain.bin");
    // Opening /link follows its relative target inside the mount, so both paths must deliver the
    // same bytes.
    for (const char* path : { "/big-plain.bin", "/link" }) {
        const int fd = open(at(path).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
        std::string delivered;
        char buffer[block];
        ssize_t got = 0;
        while ((got = read(fd, buffer, block)) > 0)
            delivered.append(buffer, static_cast<std::size_t>(got));
        close(fd);
        EXPECT_EQ(delivered, expected) << path;
    }
    char target[64] = {};
    // readlink adds no terminating zero. The array starts zeroed and its last byte is held back,
    // so target is a proper string; 13 is the length of "big-plain.bin".
    ASSERT_EQ(readlink(at("/link").c_str(), target, sizeof target - 1), 13);
    EXPECT_STREQ(target, "big-plain.bin");
}

TEST_F(FaultFsRules, RefusesEveryChange)
{
    errno = 0;
    // Asking for write access is enough to be refused; nothing has to be written. The calls after
    // it cover creating a file and making a directory.
    EXPECT_EQ(open(at("/big-plain.bin").c_str(), O_RDWR), -1);
    EXPECT_EQ(errno, EROFS);
    errno = 0;
    EXPECT_EQ(open(at("/new.txt").c_str(), O_WRONLY | O_CREAT, 0644), -1);
    EXPECT_EQ(errno, EROFS);
    errno = 0;
    EXPECT_EQ(mkdir(at("/newdir").c_str(), 0755), -1);
    EXPECT_EQ(errno, EROFS);
}

} // namespace
} // namespace orbitest::test
