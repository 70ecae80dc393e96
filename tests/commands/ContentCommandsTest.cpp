// The content commands over the in-memory drive E: verify against a list in the scan root,
// hash, and compare-content with a reference on C:. Checksums are libcrypto's.
#include "CommandsFixture.h"

#include "checksums/ChecksumList.h"
#include "checksums/ChecksumListFile.h"
#include "checksums/openssl/OpenSslDigest.h"
#include "commands/content/ContentCommands.h"
#include "commands/content/ContentTexts.h"

#include <set>

namespace orbitest::test {
namespace {

// Checks the three content commands against files whose bytes are known: verify reads a checksum
// list and judges the disc by it, hash writes such a list, and compare-content holds the disc
// against a reference tree. The expected checksums come from the same digest factory the commands
// use, so the tests build their lists at run time. Each command fills the shared passed and failed
// lists, its own outcome, the summary box and further message boxes, and the tests check that
// these agree. Failures found while reading the disc stand above the marker line, and those found
// afterwards, such as missing files, below it.
const std::string marker = CompareMarker;

// Keeps what it is asked to write, or fails with error.
class MemoryListWriter final : public ChecksumListWriter {
public:
    // Returns the error text, where empty means success. Failed calls are counted too, and they
    // leave the text written before untouched.
    std::string write(const std::string& text) override
    {
        ++writes;
        if (error.empty())
            written = text;
        return error;
    }
    std::string written;
    std::string error;
    int writes = 0;
};

// A digest that cannot be computed, as libcrypto's when it refuses the algorithm.
class RefusedDigest final : public Digest {
public:
    void update(const char*, std::size_t) override { }
    // An empty checksum stands for a digest that could not be computed. It must be told apart from
    // a checksum that differs, or intact files would count as damaged.
    std::string finish() override { return {}; }
};

// libcrypto's digests, except for the algorithms refused (a FIPS configuration refuses MD5).
class RefusingDigests final : public DigestFactory {
public:
    std::unique_ptr<Digest> create(HashAlgorithm algorithm) override
    {
        // Looked up at each create, so a test can refuse an algorithm in the middle of a run;
        // digests made earlier keep working.
        if (refused.count(algorithm))
            return std::make_unique<RefusedDigest>();
        return real.create(algorithm);
    }
    std::set<HashAlgorithm> refused;
    OpenSslDigestFactory real;
};

class ContentTest : public CommandsFixture {
public:
    ContentTest()
        : content(state, engine, commands, fs, fs, digests)
    {
    }

    // E:\a.txt "alpha", E:\Dir\b.txt "bravo", E:\Dir\c d.txt "charlie"; with list, E:\SHA256SUMS
    // first in the root.
    void disc(const std::string& list = {})
    {
        // An empty list means no list file at all. A test that needs a list file of length 0 has
        // to add it itself.
        if (!list.empty())
            fs.addContentFile("E:\\SHA256SUMS", list);
        fs.addContentFile("E:\\a.txt", "alpha");
        fs.addDir("E:\\Dir\\");
        fs.addContentFile("E:\\Dir\\b.txt", "bravo");
        fs.addContentFile("E:\\Dir\\c d.txt", "charlie");
    }

    // Goes through the factory that can refuse, so expected checksums of an algorithm must be
    // computed before it is put into refused; afterwards the result would be empty.
    std::string sum(const std::string& bytes, HashAlgorithm algorithm = HashAlgorithm::Sha256)
    {
        auto digest = digests.create(algorithm);
        digest->update(bytes.data(), bytes.size());
        return digest->finish();
    }

    // A SHA256 line in the form the hash command writes. The name is relative to the scan root,
    // with forward slashes between directories.
    std::string line(const std::string& name, const std::string& bytes) { return checksumLine(sum(bytes), name); }

    std::string allListed()
    {
        return line("a.txt", "alpha") + line("Dir/b.txt", "bravo") + line("Dir/c d.txt", "charlie");
    }

    const ContentOutcome& outcome() const { return content.lastOutcome(); }

    // The command table's rule for "something failed" over the last content command's lists.
    [[nodiscard]] bool somethingFailed() const
    {
        return listVerdict(state.failed, outcome().completed) == ExitStatus::Failed;
    }

    using CommandsFixture::fs; // for the cases of the tables

    // Declared before content, which takes it in its constructor: members are built in the order
    // of their declaration.
    RefusingDigests digests;
    ContentCommands content;
    MemoryListWriter writer;
};

// verify on one disc with a list in its root, the list varied from case to case.
struct VerifyCase {
    std::string name;
    // A function and not a string, because the checksums need the fixture's digests, which do not
    // exist yet when the table is built.
    std::function<std::string(ContentTest&)> list;
    std::function<void(ContentTest&)> change = {}; // done to the disc once it holds the list
    bool strict = false;
    // The whole fail list in its order. The marker is part of it just where something was found
    // after the pass over the disc, such as a missing file or a bad line.
    Strings failed;
    Strings mismatched = {};
    Strings unreadable = {};
    Strings missing = {};
    Strings notCovered = {};
    std::vector<std::size_t> badLines = {};
};

// Without this gtest would print a case, which holds functions, as raw bytes.
void PrintTo(const VerifyCase& c, std::ostream* os)
{
    *os << c.name;
}

class VerifyTable : public ContentTest, public ::testing::WithParamInterface<VerifyCase> { };

TEST_P(VerifyTable, ExactVerdicts)
{
    const VerifyCase& c = GetParam();
    // The list is on the disc before change runs, so a case can replace it or break what it refers
    // to.
    disc(c.list(*this));
    if (c.change)
        c.change(*this);
    // An empty checksumList makes verify search the scan root. The return value says that the
    // command ran, not that the files were good: it is true for the failing cases as well.
    ASSERT_TRUE(content.verify({ .checksumList = {}, .strict = c.strict }));
    const ContentOutcome& o = outcome();
    EXPECT_EQ(o.checksumList, "E:\\SHA256SUMS");
    EXPECT_TRUE(o.completed);
    EXPECT_EQ(state.failed.items(), c.failed);
    EXPECT_EQ(o.mismatched, c.mismatched);
    EXPECT_EQ(o.unreadable, c.unreadable);
    EXPECT_EQ(o.missing, c.missing);
    EXPECT_EQ(o.notCovered, c.notCovered);
    EXPECT_EQ(o.badLines, c.badLines);
    // Each case runs to completion, and no case expects the marker alone, so here a non-empty fail
    // list and a failed command are the same thing.
    EXPECT_EQ(somethingFailed(), !c.failed.empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, VerifyTable,
    ::testing::Values(
        VerifyCase { .name = "EveryFileMatches", .list = [](ContentTest& f) { return f.allListed(); }, .failed = {} },
        VerifyCase { .name = "SameSizeChange",
            .list = [](ContentTest& f) { return f.line("a.txt", "alphA") + f.line("Dir/b.txt", "bravo"); },
            .failed = { "E:\\a.txt" },
            .mismatched = { "E:\\a.txt" },
            .notCovered = { "E:\\Dir\\c d.txt" } },
        VerifyCase { .name = "MissingFile",
            .list = [](ContentTest& f) { return f.allListed() + f.line("Dir/gone.txt", "x"); },
            .failed = { marker, "E:\\Dir\\gone.txt" },
            .missing = { "E:\\Dir\\gone.txt" } },
        VerifyCase { .name = "ExtraFilesAreNotCovered",
            .list = [](ContentTest& f) { return f.line("a.txt", "alpha"); },
            .failed = {},
            .notCovered = { "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" } },
        VerifyCase { .name = "StrictFailsExtraFiles",
            .list = [](ContentTest& f) { return f.line("a.txt", "alpha"); },
            .strict = true,
            .failed = { "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" },
            .notCovered = { "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" } },
        VerifyCase { .name = "DotSlashNames",
            .list =
                [](ContentTest& f) {
                    return f.line("./a.txt", "alpha") + f.line("./Dir/b.txt", "bravo")
                        + f.line("./Dir/c d.txt", "charlie");
                },
            .failed = {} },
        VerifyCase { .name = "TagFormAndMd5",
            .list =
                [](ContentTest& f) {
                    return "SHA256 (a.txt) = " + f.sum("alpha") + "\n" + f.sum("bravo", HashAlgorithm::Md5)
                        + "  Dir/b.txt\n" + "SHA1 (Dir/c d.txt) = " + f.sum("charlie", HashAlgorithm::Sha1) + "\n";
                },
            .failed = {} },
        VerifyCase { .name = "EveryLineForAFileMustMatch",
            .list = [](ContentTest& f) { return f.allListed() + f.line("a.txt", "other"); },
            .failed = { "E:\\a.txt" },
            .mismatched = { "E:\\a.txt" } },
        VerifyCase { .name = "UnparsableLinesFailWithTheirNumbers",
            .list = [](ContentTest& f) { return "# made by hand\n" + f.allListed() + "not a checksum\n\n"; },
            .failed = { marker, "E:\\SHA256SUMS:5" },
            .badLines = { 5 } },
        VerifyCase { .name = "TheListNamingItselfIsNotChecked",
            .list = [](ContentTest& f) { return f.allListed() + f.line("SHA256SUMS", "anything"); },
            .failed = {} },
        VerifyCase { .name = "EmptyListFails",
            .list = [](ContentTest&) { return std::string(); },
            .change = [](ContentTest& f) { f.fs.addContentFile("E:\\SHA256SUMS", ""); },
            .failed = { marker, "E:\\SHA256SUMS" },
            .notCovered = { "E:\\a.txt", "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" } },
        VerifyCase { .name = "CommentsOnlyFail",
            .list = [](ContentTest&) { return std::string("# SHA256 sums\n\n# none yet\n"); },
            .failed = { marker, "E:\\SHA256SUMS" },
            .notCovered = { "E:\\a.txt", "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" } },
        // No line read: the file is no checksum list of a form this program reads, named once.
        VerifyCase { .name = "BadLinesOnlyFailAsTheList",
            .list = [](ContentTest&) { return std::string("one\ntwo\n"); },
            .failed = { marker, "E:\\SHA256SUMS" },
            .notCovered = { "E:\\a.txt", "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" } },
        VerifyCase { .name = "NamesAsTheSystemResolvesThem",
            .list =
                [](ContentTest& f) {
                    return f.line("Dir//b.txt", "bravo") + f.line("Dir/./c d.txt", "charlie")
                        + f.line("Dir/../a.txt", "alpha") + f.line("../a.txt", "alpha");
                },
            .failed = { marker, "E:\\..\\a.txt" },
            .missing = { "E:\\..\\a.txt" } },
        VerifyCase { .name = "ReversedListOfOneSpace",
            .list =
                [](ContentTest& f) {
                    return f.sum("alpha") + " a.txt\n" + f.sum("bravo") + " Dir/b.txt\n" + f.sum("charlie")
                        + " Dir/c d.txt\n";
                },
            .failed = {} },
        VerifyCase { .name = "ReversedLinesAfterACoreutilsLineAreBad",
            .list = [](ContentTest& f) { return f.line("a.txt", "alpha") + f.sum("bravo") + " Dir/b.txt\n"; },
            .failed = { marker, "E:\\SHA256SUMS:2" },
            .notCovered = { "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" },
            .badLines = { 2 } },
        // Below a directory that failed, listed files cannot be read; they are not missing.
        VerifyCase { .name = "BelowADirectoryThatCannotBeListed",
            .list = [](ContentTest& f) { return f.allListed() + f.line("Locked/x.txt", "x"); },
            .change =
                [](ContentTest& f) {
                    f.fs.addDir("E:\\Locked\\");
                    f.fs.addContentFile("E:\\Locked\\x.txt", "x");
                    f.fs.at("E:\\Locked\\").faults.listFirstError = WinError::AccessDenied;
                },
            .failed = { "E:\\Locked\\", marker, "E:\\Locked\\x.txt" },
            .unreadable = { "E:\\Locked\\x.txt" } },
        // A listing without entry types that could not ask the entry: it fails as a file.
        VerifyCase { .name = "BelowADirectoryThatFailedAsAFile",
            .list = [](ContentTest& f) { return f.allListed() + f.line("Odd/deep/x.txt", "x"); },
            .change =
                [](ContentTest& f) {
                    f.fs.addContentFile("E:\\Odd", "");
                    f.fs.at("E:\\Odd").faults.openFailsFrom = 1;
                },
            .failed = { "E:\\Odd", marker, "E:\\Odd\\deep\\x.txt" },
            .unreadable = { "E:\\Odd", "E:\\Odd\\deep\\x.txt" } },
        VerifyCase { .name = "ANameThatIsOnlyAPrefixIsNoDirectory",
            .list = [](ContentTest& f) { return f.allListed() + f.line("Odder/x.txt", "x"); },
            .change =
                [](ContentTest& f) {
                    f.fs.addContentFile("E:\\Odd", "");
                    f.fs.at("E:\\Odd").faults.openFailsFrom = 1;
                },
            .failed = { "E:\\Odd", marker, "E:\\Odder\\x.txt" },
            .unreadable = { "E:\\Odd" },
            .missing = { "E:\\Odder\\x.txt" } },
        // A native name that holds U+F05C itself reads as one with a backslash, and fails to
        // open: one unreadable file, not also a missing one.
        VerifyCase { .name = "NameHoldingThePrivateUseBackslash",
            .list = [](ContentTest& f) { return f.allListed() + f.line("x\xEF\x81\x9Cy", "odd"); },
            .change =
                [](ContentTest& f) {
                    f.fs.addContentFile("E:\\x\xEF\x81\x9Cy", "odd");
                    f.fs.at("E:\\x\xEF\x81\x9Cy").faults.openFailsFrom = 1;
                },
            .failed = { "E:\\x\xEF\x81\x9Cy" },
            .unreadable = { "E:\\x\xEF\x81\x9Cy" } },
        VerifyCase { .name = "CaseMatters",
            .list = [](ContentTest& f) { return f.line("A.TXT", "alpha"); },
            .failed = { marker, "E:\\A.TXT" },
            .missing = { "E:\\A.TXT" },
            .notCovered = { "E:\\a.txt", "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" } }),
    [](const auto& item) { return item.param.name; });

TEST_F(ContentTest, VerifySummariesCountersAndActivities)
{
    disc(allListed());
    ASSERT_TRUE(content.verify({}));
    EXPECT_EQ(state.passed.items(),
        (Strings { "E:\\Dir\\", "E:\\SHA256SUMS", "E:\\a.txt", "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" }));
    EXPECT_EQ(commands.counters(), counters("Directory: 2/2", "Files: 4/4", "Directory: 0/2", "Files: 0/4"));
    const std::int64_t bytes = 5 + 5 + 7 + static_cast<std::int64_t>(allListed().size());
    EXPECT_EQ(lastSummary(),
        "On drive E: scaned " + std::to_string(bytes)
            + " Bytes and it has no errors on directory or file structure.\r\n"
              "Checksum list E:\\SHA256SUMS: all 3 listed files match!");
    EXPECT_NE(std::find(view.activities.begin(), view.activities.end(), VerifyActivity), view.activities.end());
    EXPECT_EQ(state.activity(), DoneActivity);
    EXPECT_EQ(commands.scanCaption(), IdleCaption);

    fs.at("E:\\SHA256SUMS").content = line("a.txt", "alphA") + line("gone", "") + "bad\n";
    fs.at("E:\\SHA256SUMS").size = static_cast<std::int64_t>(fs.at("E:\\SHA256SUMS").content.size());
    ASSERT_TRUE(content.verify({ .checksumList = {}, .strict = true }));
    EXPECT_EQ(commands.counters(), counters("Directory: 2/2", "Files: 1/4", "Directory: 0/2", "Files: 3/4"));
    // The damage line counts the disc's failures the fail list holds: a.txt, the two files not in
    // the list and gone, never the list's bad line.
    EXPECT_EQ(lastSummary().substr(lastSummary().find("\r\n") + 2),
        "You have 0. directory and 4. file(s) that are damaged !\r\n"
        "Checksum list E:\\SHA256SUMS: 1 files don't match, 0 can't be read, 1 are missing!\r\n"
        "1 line of the list is not a checksum line!\r\n"
        "2 files are not in the list and count as damaged !");
}

// A file with a read error has no checksum to compare, so it goes to the unreadable ones, and as
// it was found on the disc it is not missing.
TEST_F(ContentTest, AListedFileThatCannotBeReadFailsAsUnreadable)
{
    disc(allListed());
    fs.at("E:\\Dir\\b.txt").faults.readErrorAt = 2;
    ASSERT_TRUE(content.verify({}));
    EXPECT_EQ(state.failed.items(), Strings { "E:\\Dir\\b.txt" });
    EXPECT_EQ(outcome().unreadable, Strings { "E:\\Dir\\b.txt" });
    EXPECT_TRUE(outcome().missing.empty());
}

TEST_F(ContentTest, EveryFailedEntryOfAVerifyCarriesItsReason)
{
    disc(line("a.txt", "alphA") + line("Dir/b.txt", "bravo") + line("Dir/gone.txt", "x") + "junk\n"
        + line("Locked/x.txt", "x"));
    fs.at("E:\\Dir\\b.txt").faults.readErrorAt = 2;
    fs.addDir("E:\\Locked\\").faults.listFirstError = WinError::AccessDenied;
    fs.addContentFile("E:\\Locked\\x.txt", "x");
    ASSERT_TRUE(content.verify({}));
    // Below the marker the bad line comes before the names that were not met during the pass.
    EXPECT_EQ(reasons(),
        (Strings { "E:\\Locked\\ listing", "E:\\a.txt mismatch", "E:\\Dir\\b.txt read@5", marker + " -",
            "E:\\SHA256SUMS:4 unreadable-list", "E:\\Dir\\gone.txt missing", "E:\\Locked\\x.txt lookup" }));
}

TEST_F(ContentTest, FilesPendingOnTheWorkerAreSortedBeforeTheirDirectoryFails)
{
    disc(allListed());
    // With the size unchanged, the checksum is the one thing that can give the change away.
    fs.at("E:\\Dir\\b.txt").content = "brav0"; // same size, other bytes
    // Once the walk has passed Dir, its listing breaks after "..", b.txt.
    view.onYield = [this](int) {
        if (state.activity() == VerifyActivity)
            fs.at("E:\\Dir\\").faults.listNextErrorAfter = 2;
    };
    ASSERT_TRUE(content.verify({}));
    // b.txt was read before the listing of Dir broke, so its verdict has to be entered above the
    // directory's failure. The file "c d.txt" was not reached and is settled after the marker,
    // from the list alone.
    EXPECT_EQ(state.failed.items(), (Strings { "E:\\Dir\\b.txt", "E:\\Dir\\", marker, "E:\\Dir\\c d.txt" }));
    EXPECT_EQ(outcome().mismatched, Strings { "E:\\Dir\\b.txt" });
    // Its directory failed in the pass: the file was never looked for, so it is not missing.
    EXPECT_EQ(outcome().unreadable, Strings { "E:\\Dir\\c d.txt" });
    EXPECT_TRUE(outcome().missing.empty());
}

TEST_F(ContentTest, EscapedNamesMatchFilesWithBackslashesAndNewlines)
{
    // Natively "x\y" and "n<newline>l": the listing reports the backslash as U+F05C.
    disc();
    fs.addContentFile("E:\\x\xEF\x81\x9Cy", "back");
    fs.addContentFile("E:\\n\nl", "newline");
    // The list uses the native names, with a real backslash and a newline, which checksumLine has
    // to escape. Verify must bring them back to the form in which the listing reports the files.
    fs.addContentFile("E:\\SHA256SUMS", line("x\\y", "back") + line("n\nl", "newline"));
    ASSERT_TRUE(content.verify({}));
    EXPECT_EQ(outcome().ok, 2);
    EXPECT_TRUE(state.failed.empty());
}

TEST_F(ContentTest, AListGivenElsewhereOrNoneAtAll)
{
    disc();
    fs.addDir("C:\\Lists\\");
    fs.addContentFile("C:\\Lists\\disc.md5", checksumLine(sum("alpha", HashAlgorithm::Md5), "a.txt"));
    ASSERT_TRUE(content.verify({ .checksumList = "C:\\Lists\\disc.md5", .strict = false }));
    EXPECT_EQ(outcome().ok, 1);
    EXPECT_EQ(outcome().notCovered.size(), 2u);

    boxes.informations.clear();
    EXPECT_FALSE(content.verify({}));
    EXPECT_EQ(outcome().error, "No checksum list in E:\\ (" + checksumListNamesText() + ").");
    EXPECT_NE(outcome().error.find("bagit.txt, */bagit.txt, SHA256SUMS"), std::string::npos);
    EXPECT_FALSE(outcome().listUnreadable);
    EXPECT_FALSE(content.verify({ .checksumList = "C:\\Lists\\none.md5", .strict = false }));
    EXPECT_TRUE(outcome().listUnreadable);
    EXPECT_TRUE(boxes.informations.empty());
    EXPECT_EQ(commands.scanCaption(), IdleCaption);
}

// A bag: its payload checked against the manifests, a payload file in no manifest failing, its
// other tag files passing uncounted, what fetch.txt names never fetched, and its Payload-Oxum
// against the payload as the pass measured it. Its own faults are no damage of the disc.
TEST_F(ContentTest, ABagsVerdicts)
{
    fs.addContentFile("E:\\bagit.txt", "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n");
    fs.addContentFile("E:\\bag-info.txt", "Payload-Oxum: 10.2\n");
    fs.addContentFile("E:\\notes.txt", "a tag file of the bag's own");
    fs.addContentFile("E:\\fetch.txt", "https://example.org/far 3 data/far\n");
    fs.addDir("E:\\data\\");
    fs.addContentFile("E:\\data\\a.txt", "alpha");
    fs.addContentFile("E:\\data\\b.txt", "bravo");
    fs.addContentFile("E:\\data\\x", "extra");
    fs.addContentFile(
        "E:\\manifest-sha256.txt", line("data/a.txt", "alpha") + line("data/b.txt", "bravo") + line("data/far", "far"));
    fs.addContentFile(
        "E:\\tagmanifest-sha256.txt", line("bagit.txt", "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n"));
    ASSERT_TRUE(content.verify({}));
    const ContentOutcome& o = outcome();
    EXPECT_EQ(o.checksumList, "E:\\bagit.txt");
    ASSERT_TRUE(o.bag);
    const BagVerdict& bag = *o.bag;
    EXPECT_EQ(o.ok, 3); // a.txt, b.txt and bagit.txt
    EXPECT_EQ(o.notCovered, Strings { "E:\\data\\x" });
    EXPECT_EQ(bag.unlisted, 1);
    EXPECT_EQ(bag.notFetched, Strings { "E:\\data\\far" });
    EXPECT_EQ(o.missing, Strings { "E:\\data\\far" });
    EXPECT_TRUE(bag.oxumChecked);
    EXPECT_EQ(bag.payload.files, 3);
    EXPECT_EQ(bag.payload.bytes, 15);
    EXPECT_EQ(bag.problems,
        Strings { "bag-info.txt: its Payload-Oxum says 2 files of 10 bytes, the payload holds 3 files of 15 bytes" });
    EXPECT_FALSE(bag.complete);
    EXPECT_FALSE(bag.valid);
    EXPECT_TRUE(somethingFailed());
    EXPECT_EQ(state.failed.items(), (Strings { "E:\\data\\x", marker, "E:\\bag-info.txt", "E:\\data\\far" }));
    EXPECT_EQ(reasons(),
        (Strings { "E:\\data\\x unmatched", marker + " -", "E:\\bag-info.txt invalid-bag", "E:\\data\\far missing" }));
    // x and far are the disc's; the Payload-Oxum is the bag's own fault.
    EXPECT_EQ(lastSummary().substr(lastSummary().find("\r\n") + 2),
        "You have 0. directory and 2. file(s) that are damaged !\r\n"
        "Bag E:\\: 0 files don't match, 0 can't be read, 1 are missing!\r\n"
        "The bag is not valid: it is incomplete, 1 payload files are in no manifest, 1 files of fetch.txt are not on "
        "the disc, 1 fault of the bag's own files!");

    // Whole: the extra file listed, the fetched one there, the Payload-Oxum right.
    fs.addContentFile("E:\\data\\far", "far");
    fs.at("E:\\manifest-sha256.txt").content += line("data/x", "extra");
    fs.at("E:\\manifest-sha256.txt").size = static_cast<std::int64_t>(fs.at("E:\\manifest-sha256.txt").content.size());
    fs.at("E:\\bag-info.txt").content = "Payload-Oxum: 18.4\n";
    ASSERT_TRUE(content.verify({}));
    EXPECT_TRUE(outcome().bag->valid) << lastSummary();
    EXPECT_FALSE(somethingFailed());
    EXPECT_NE(lastSummary().find("The bag is valid."), std::string::npos);
}

// A hashdeep line's size is checked with its checksums; a file it does not name is new.
TEST_F(ContentTest, HashdeepSizesAndNewFiles)
{
    disc();
    const std::string md5 = sum("alpha", HashAlgorithm::Md5);
    fs.addContentFile("E:\\list.hashdeep",
        "%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n## x\n5," + md5 + ",a.txt\n6," + sum("bravo", HashAlgorithm::Md5)
            + ",Dir/b.txt\n5," + sum("charlie", HashAlgorithm::Md5) + ",./Dir/c d.txt\n");
    ASSERT_TRUE(content.verify({}));
    EXPECT_EQ(outcome().ok, 1);
    EXPECT_EQ(outcome().mismatched, (Strings { "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" })); // a size, a checksum
    fs.at("E:\\list.hashdeep").content = "%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n5," + md5 + ",a.txt\n";
    fs.at("E:\\list.hashdeep").size = static_cast<std::int64_t>(fs.at("E:\\list.hashdeep").content.size());
    ASSERT_TRUE(content.verify({}));
    EXPECT_EQ(outcome().notCovered, (Strings { "E:\\Dir\\b.txt", "E:\\Dir\\c d.txt" }));
    EXPECT_TRUE(somethingFailed());
    EXPECT_NE(lastSummary().find("audit failed: 1 files matched, 0 changed, 0 can't be read, 0 missing, 2 new!"),
        std::string::npos)
        << lastSummary();
}

// As sha256sum -c: a list without a single checksum line is no proof of anything.
TEST_F(ContentTest, AListWithoutChecksumLinesFailsSayingSo)
{
    disc();
    fs.addDir("C:\\Lists\\");
    fs.addContentFile("C:\\Lists\\empty.sha256", "");
    ASSERT_TRUE(content.verify({ .checksumList = "C:\\Lists\\empty.sha256", .strict = false }));
    EXPECT_TRUE(outcome().noChecksumLines);
    EXPECT_TRUE(outcome().completed);
    EXPECT_TRUE(somethingFailed());
    EXPECT_EQ(state.failed.items(), (Strings { marker, "C:\\Lists\\empty.sha256" }));
    // The list's fault is no damage of the disc.
    EXPECT_EQ(lastSummary(),
        "On drive E: scaned 17 Bytes and it has no errors on directory or file structure.\r\n"
        "Checksum list C:\\Lists\\empty.sha256: no properly formatted checksum lines found!\r\n"
        "3 files are not in the list.");
}

// A digest the system refuses (a FIPS configuration refuses MD5) says nothing about the disc:
// the command does not start, naming the algorithm, and no file counts as damaged.
TEST_F(ContentTest, AnAlgorithmTheDigestsRefuseIsAnErrorBeforeAnythingIsRead)
{
    // One MD5 line among others is enough to refuse the whole verify. The sums are computed before
    // the algorithm is refused, because sum() uses the same factory.
    disc(checksumLine(sum("alpha", HashAlgorithm::Md5), "a.txt") + line("Dir/b.txt", "bravo"));
    digests.refused = { HashAlgorithm::Md5 };
    EXPECT_FALSE(content.verify({}));
    EXPECT_EQ(outcome().error,
        "Cannot compute MD5 checksums, which the checksum list E:\\SHA256SUMS holds: the digest cannot be "
        "computed.");
    // The list itself was read without trouble, so the error must not be put down to it.
    EXPECT_FALSE(outcome().listUnreadable);
    EXPECT_FALSE(content.hash({ .algorithm = HashAlgorithm::Md5, .writer = &writer, .listEntry = {} }));
    EXPECT_EQ(outcome().error, "Cannot compute MD5 checksums: the digest cannot be computed.");
    // Writing an empty list would overwrite a good one with nothing, so the writer is not called.
    EXPECT_EQ(writer.writes, 0);
    EXPECT_TRUE(state.passed.empty());
    EXPECT_TRUE(state.failed.empty());
    EXPECT_TRUE(boxes.informations.empty());
    EXPECT_EQ(commands.scanCaption(), IdleCaption);
}

struct MidRunCase {
    std::string name;
    // Verify and hash take different requests; wrapping the call lets both run through the same
    // test.
    std::function<bool(ContentTest&)> run;
};

void PrintTo(const MidRunCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedMidRun : public ContentTest, public ::testing::WithParamInterface<MidRunCase> { };

// Refused only once the pass has begun: the pass stops with the error, and the file in hand is
// in neither list.
TEST_P(RefusedMidRun, EndsTheRunWithTheErrorAndNoDamage)
{
    disc(allListed());
    view.onYield = [this](int) {
        // Until b.txt comes up the algorithm works, so the check made before the start succeeds
        // and the refusal shows in the middle of the pass.
        if (state.activity() == "Testing b.txt ...")
            digests.refused = { HashAlgorithm::Sha256 };
    };
    // True although the run ends in an error: the command had started, unlike one that is refused
    // beforehand.
    ASSERT_TRUE(GetParam().run(*this));
    EXPECT_EQ(outcome().error, "Cannot compute SHA256 checksums: the digest cannot be computed.");
    EXPECT_FALSE(outcome().completed);
    // Both lists may be empty or hold passed entries alone, so the failure shows through completed
    // being false.
    EXPECT_TRUE(somethingFailed());
    EXPECT_TRUE(state.failed.empty());
    EXPECT_TRUE(outcome().unreadable.empty());
    EXPECT_TRUE(outcome().mismatched.empty());
    EXPECT_EQ(writer.writes, 0);
    EXPECT_FALSE(state.stopRequested);
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusedMidRun,
    ::testing::Values(MidRunCase { "Verify", [](ContentTest& f) { return f.content.verify({}); } },
        MidRunCase { "Hash",
            [](ContentTest& f) {
                return f.content.hash({ .algorithm = HashAlgorithm::Sha256, .writer = &f.writer, .listEntry = {} });
            } }),
    [](const auto& item) { return item.param.name; });

// b2sum writes 128 hex digits as sha512sum does: the list's name tells them apart, and where it
// does not, a note says which was assumed.
TEST_F(ContentTest, Blake2bListsByTheirNameOrTag)
{
    disc();
    fs.addDir("C:\\Lists\\");
    // The same text goes into three of the lists, so what differs between them is the file name by
    // which the algorithm is chosen.
    const std::string b2 = checksumLine(sum("alpha", HashAlgorithm::Blake2b512), "a.txt")
        + checksumLine(sum("bravo", HashAlgorithm::Blake2b512), "Dir/b.txt");
    fs.addContentFile("C:\\Lists\\B2SUMS", b2);
    fs.addContentFile("C:\\Lists\\disc.b2", b2);
    fs.addContentFile("C:\\Lists\\tagged.txt", "BLAKE2b (a.txt) = " + sum("alpha", HashAlgorithm::Blake2b512) + "\n");
    fs.addContentFile("C:\\Lists\\unnamed.txt", b2);
    for (const char* list : { "C:\\Lists\\B2SUMS", "C:\\Lists\\disc.b2", "C:\\Lists\\tagged.txt" }) {
        // Emptied for each list, so that a note left from the one before cannot be taken for this
        // one's.
        boxes.plains.clear();
        ASSERT_TRUE(content.verify({ .checksumList = list, .strict = false })) << list;
        EXPECT_TRUE(outcome().mismatched.empty()) << list;
        // At least one and not two, as the tagged list holds a.txt alone.
        EXPECT_GE(outcome().ok, 1) << list;
        EXPECT_TRUE(boxes.plains.empty()) << list;
    }
    boxes.plains.clear();
    ASSERT_TRUE(content.verify({ .checksumList = "C:\\Lists\\unnamed.txt", .strict = false }));
    // The files are unchanged. Both mismatch because their BLAKE2b sums are checked as SHA512, and
    // the note in the message box is what lets the user see why.
    EXPECT_EQ(outcome().mismatched, (Strings { "E:\\a.txt", "E:\\Dir\\b.txt" }));
    // What the mismatches lost, then the note.
    EXPECT_EQ(boxes.plains,
        (Strings { "What is lost:\r\n2 files are damaged.",
            "The checksum list C:\\Lists\\unnamed.txt does not name its algorithm: SHA512 was assumed for its "
            "checksums of 128 hex digits." }));

    ASSERT_TRUE(content.hash({ .algorithm = HashAlgorithm::Blake2b512, .writer = &writer, .listEntry = {} }));
    // 128 hex digits and the space after them. The list is sorted, which puts Dir/b.txt on its
    // first line.
    EXPECT_EQ(writer.written.substr(0, 129), sum("bravo", HashAlgorithm::Blake2b512) + " ");
    EXPECT_NE(lastSummary().find("Checksum list of 3 files (BLAKE2b) written."), std::string::npos);
}

// A list of bad lines keeps the first ones by number and counts them all.
TEST_F(ContentTest, ManyBadLinesAreCountedAndTheFirstKept)
{
    std::string list = allListed();
    for (int i = 0; i < 150; ++i)
        list += "not a checksum line\n";
    disc(list);
    ASSERT_TRUE(content.verify({}));
    EXPECT_EQ(outcome().badLines.size(), KeptUnparsableLines);
    EXPECT_EQ(outcome().badLineCount, 150);
    // One entry for the marker and one for each bad line that was kept; the other bad lines show
    // in the count alone.
    ASSERT_EQ(state.failed.count(), 1 + KeptUnparsableLines);
    EXPECT_EQ(state.failed[1], "E:\\SHA256SUMS:4");
    EXPECT_EQ(state.failed[KeptUnparsableLines], "E:\\SHA256SUMS:103");
    EXPECT_NE(lastSummary().find("\r\n150 lines of the list are not checksum lines!"), std::string::npos);
}

// The look for missing files yields at every name and ends at a stop, as the walks do.
TEST_F(ContentTest, AStopWhileLookingForMissingFilesEndsIt)
{
    std::string list = allListed();
    for (int i = 0; i < 50; ++i)
        list += line("gone" + std::to_string(i), "");
    disc(list);
    // STOP once gone4 has been listed as missing: no later name is listed.
    stopWhenLastListed(LookingForMissingActivity, &state.failed, "E:\\gone4");
    ASSERT_TRUE(content.verify({}));
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(outcome().completed);
    EXPECT_TRUE(outcome().stopped);
    ASSERT_FALSE(outcome().missing.empty());
    EXPECT_EQ(outcome().missing.back(), "E:\\gone4");
    EXPECT_EQ(state.failed[state.failed.count() - 1], "E:\\gone4");
    EXPECT_TRUE(somethingFailed());
    EXPECT_NE(lastSummary().find("verify was not completed!"), std::string::npos);
    EXPECT_FALSE(state.stopRequested);
}

// The lists are added from the least preferred kind upwards, so each new file has to displace the
// one found before it. They are empty: the choice goes by the name and does not depend on the
// content.
TEST_F(ContentTest, ListsAreFoundInTheirOrderIgnoringCase)
{
    disc();
    fs.addContentFile("E:\\disc.b2", "");
    fs.addContentFile("E:\\b2sums", "");
    EXPECT_EQ(findChecksumList(fs, "E:\\"), "E:\\b2sums");
    fs.addContentFile("E:\\zz.md5", "");
    fs.addContentFile("E:\\aa.MD5", "");
    // Of two names that fit the same pattern, aa.MD5 is chosen although zz.md5 was there first.
    EXPECT_EQ(findChecksumList(fs, "E:\\"), "E:\\aa.MD5");
    fs.addContentFile("E:\\md5sum.txt", "");
    EXPECT_EQ(findChecksumList(fs, "E:\\"), "E:\\md5sum.txt");
    fs.addContentFile("E:\\sha1sums", "");
    EXPECT_EQ(findChecksumList(fs, "E:\\"), "E:\\sha1sums");
    fs.addContentFile("E:\\SHA256SUMS", "");
    EXPECT_EQ(findChecksumList(fs, "E:\\"), "E:\\SHA256SUMS");
}

// With "Mark 0 Length" an empty listed file whose checksum matches fails for its length, and the
// summary says so instead of calling it unreadable; its numbers count what the fail list holds.
TEST_F(ContentTest, AnEmptyFileMarkedBadIsNamedForWhatItIs)
{
    // The listed checksum is that of zero bytes, so the file matches and nothing but its length
    // can make it fail.
    disc(allListed() + line("Dir/empty", ""));
    fs.addContentFile("E:\\Dir\\empty", "");
    state.settings.markZeroLength = true;
    ASSERT_TRUE(content.verify({ .checksumList = {}, .strict = false }));
    EXPECT_EQ(state.failed.items(), Strings { "E:\\Dir\\empty" });
    EXPECT_EQ(outcome().zeroLength, Strings { "E:\\Dir\\empty" });
    // The file was read without an error, so it must not be counted under a second heading as
    // well.
    EXPECT_EQ(outcome().unreadable, Strings {});
    EXPECT_EQ(lastSummary().substr(lastSummary().find("\r\n") + 2),
        "You have 0. directory and 1. file(s) that are damaged !\r\n"
        "Checksum list E:\\SHA256SUMS: 0 files don't match, 0 can't be read, 0 are missing!\r\n"
        "1 files are empty and marked as bad (Mark 0 Length)!");

    // hash leaves it out of the list it writes, and counts it among the damaged.
    ASSERT_TRUE(content.hash({ .algorithm = HashAlgorithm::Sha256, .writer = &writer, .listEntry = {} }));
    EXPECT_EQ(writer.written.find("Dir/empty"), std::string::npos);
    // Four files: a.txt, the two in Dir and SHA256SUMS, which is hashed like any other file
    // because no listEntry is given.
    EXPECT_EQ(lastSummary().substr(lastSummary().rfind("\r\n") + 2),
        "Checksum list of 4 files (SHA256) written, without the 1 damaged ones!");
}

TEST_F(ContentTest, AStopLeavesTheVerifyNotCompleted)
{
    // The last name has no file and would be missing in a full run; after a stop no such claim can
    // be made.
    disc(allListed() + line("gone", ""));
    // The stop falls into the pass over the files, before the look for missing ones begins.
    stopWhenActivityIs("Testing b.txt ...");
    ASSERT_TRUE(content.verify({}));
    EXPECT_FALSE(outcome().completed);
    EXPECT_TRUE(outcome().stopped);
    EXPECT_TRUE(outcome().missing.empty()); // not looked for
    EXPECT_TRUE(somethingFailed());
    EXPECT_NE(lastSummary().find("Checksum list E:\\SHA256SUMS: verify was not completed!"), std::string::npos);
    EXPECT_FALSE(state.stopRequested);
}

TEST_F(ContentTest, HashWritesASortedEscapedListOfWhatPassed)
{
    disc();
    fs.addContentFile("E:\\x\xEF\x81\x9Cy", "back");
    fs.addContentFile("E:\\bad.bin", "unreadable");
    // This file cannot be read, so there is no checksum to write for it. It goes to the fail list
    // and the rest of the list is still written.
    fs.at("E:\\bad.bin").faults.readErrorAt = 0;
    fs.addContentFile("E:\\OLD.SUMS", "the list written last time");
    // The old list is named as listEntry and left out of the new one: it appears neither in the
    // text nor among the four files counted.
    ASSERT_TRUE(content.hash({ .algorithm = HashAlgorithm::Sha256, .writer = &writer, .listEntry = "E:\\OLD.SUMS" }));
    // Sorted by bytes, upper case first, so the names in Dir come before a.txt, unlike the order
    // in which the disc is scanned.
    EXPECT_EQ(writer.written,
        line("Dir/b.txt", "bravo") + line("Dir/c d.txt", "charlie") + line("a.txt", "alpha") + line("x\\y", "back"));
    EXPECT_EQ(state.failed.items(), Strings { "E:\\bad.bin" });
    EXPECT_EQ(outcome().ok, 4);
    EXPECT_TRUE(outcome().listWritten);
    // With a damaged file the summary has a damage line in second place, so the text about the
    // list begins after the second line break.
    EXPECT_EQ(lastSummary().substr(lastSummary().find("\r\n", lastSummary().find("\r\n") + 2) + 2),
        "Checksum list of 4 files (SHA256) written, without the 1 damaged ones!");
}

TEST_F(ContentTest, HashWithOtherAlgorithmsAFailedWriteAndAStop)
{
    disc();
    ASSERT_TRUE(content.hash({ .algorithm = HashAlgorithm::Md5, .writer = &writer, .listEntry = {} }));
    EXPECT_EQ(writer.written.substr(0, 32), sum("bravo", HashAlgorithm::Md5));
    EXPECT_EQ(lastSummary(),
        "On drive E: scaned 17 Bytes and it has no errors on directory or file structure.\r\n"
        "Checksum list of 3 files (MD5) written.");
    EXPECT_FALSE(somethingFailed());

    writer.error = "No space left on device";
    ASSERT_TRUE(content.hash({ .algorithm = HashAlgorithm::Sha512, .writer = &writer, .listEntry = {} }));
    EXPECT_FALSE(outcome().listWritten);
    EXPECT_EQ(
        lastSummary().substr(lastSummary().find("\r\n") + 2), "Checksum list not written: No space left on device");

    writer.error.clear();
    writer.writes = 0;
    stopWhenActivityIs("Testing b.txt ...");
    ASSERT_TRUE(content.hash({ .algorithm = HashAlgorithm::Sha1, .writer = &writer, .listEntry = {} }));
    EXPECT_EQ(writer.writes, 0); // an incomplete list is never written
    // b.txt was stopped during its read: named, in neither list.
    EXPECT_EQ(lastSummary().substr(lastSummary().find("\r\n") + 2),
        "E:\\Dir\\b.txt was not finished: the stop came during its read.\r\nChecksum list was not completed!");
    EXPECT_EQ(state.unfinished, "E:\\Dir\\b.txt");
    for (const StringList* list : { &state.passed, &state.failed })
        EXPECT_EQ(std::count(list->begin(), list->end(), "E:\\Dir\\b.txt"), 0);
}

// One file, one line: each is named in the singular.
TEST_F(ContentTest, SummariesOfOneFileAndOneBadLineAreSingular)
{
    fs.addContentFile("E:\\a.txt", "alpha");
    // There is no list on the disc yet, so a.txt is the one file hashed.
    ASSERT_TRUE(content.hash({ .algorithm = HashAlgorithm::Sha256, .writer = &writer, .listEntry = {} }));
    EXPECT_EQ(lastSummary().substr(lastSummary().find("\r\n") + 2), "Checksum list of 1 file (SHA256) written.");

    fs.addContentFile("E:\\SHA256SUMS", line("a.txt", "alpha") + "not a checksum line\n");
    ASSERT_TRUE(content.verify({}));
    // The sentence on bad lines ends the summary, so the text after the last line break is the one
    // to compare.
    EXPECT_EQ(lastSummary().substr(lastSummary().rfind("\r\n") + 2), "1 line of the list is not a checksum line!");
}

// Entries the platform does not open (a link that leaves the drive, a link to a directory, a
// FIFO): a listed one fails as unreadable and is named with its reason; an unlisted one passes
// and is not counted as not covered, also with --strict, since a list holds files only.
TEST_F(ContentTest, VerifyFailsListedEntriesItMayNotReadAndPassesTheOthers)
{
    // The list holds checksums for the link and the FIFO as well. The link's size of 16 even fits
    // the listed text, yet it must fail as unreadable without its content being compared.
    disc(allListed() + line("notes.txt", "a guessed secret") + line("Dir/fifo", ""));
    fs.addUnread("E:\\notes.txt", OpenedAs::LinkNotFollowed, 16);
    fs.addUnread("E:\\Dir\\fifo", OpenedAs::NotOpened);
    // This link and the next are not in the list, and the strict round must not fail them either.
    fs.addUnread("E:\\debian", OpenedAs::LinkToDirectory);
    fs.addUnread("E:\\passwd", OpenedAs::LinkNotFollowed);
    for (const bool strict : { false, true }) {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        ASSERT_TRUE(content.verify({ .checksumList = {}, .strict = strict }));
        EXPECT_EQ(state.failed.items(), (Strings { "E:\\notes.txt", "E:\\Dir\\fifo" }));
        EXPECT_EQ(outcome().unreadable, (Strings { "E:\\notes.txt", "E:\\Dir\\fifo" }));
        EXPECT_EQ(outcome().notCovered, Strings {});
        EXPECT_EQ(outcome().ok, 3);
        // The verdict has to come from the kind of the entry alone: not one read may reach the
        // link's target.
        EXPECT_EQ(fs.at("E:\\notes.txt").reads, 0);
        // Searched for among all message boxes, as it need not be the only one the run shows.
        EXPECT_NE(std::find(boxes.plains.begin(), boxes.plains.end(),
                      "2 listed entries were not read:\r\nE:\\notes.txt (link leaves the drive)\r\n"
                      "E:\\Dir\\fifo (FIFO, device or socket, not opened)"),
            boxes.plains.end());
        EXPECT_NE(lastSummary().find("0 files don't match, 2 can't be read, 0 are missing!"), std::string::npos);
        // Emptied for the strict round, which would otherwise find the message of the first one.
        boxes.plains.clear();
    }
}

TEST_F(ContentTest, VerifyDoesNotReadAListThatLeavesTheDrive)
{
    disc();
    // The name fits one of those verify looks for, so the list is found; what it may not do is
    // read it.
    fs.addUnread("E:\\MD5SUMS", OpenedAs::LinkNotFollowed, 100);
    // Refused before the start, since without the list there is nothing to hold the disc against.
    // The error gives the reason the link was not followed, and the flag marks the list as the
    // cause.
    EXPECT_FALSE(content.verify({}));
    EXPECT_EQ(outcome().error, "Cannot read the checksum list E:\\MD5SUMS: link leaves the drive.");
    EXPECT_TRUE(outcome().listUnreadable);
    EXPECT_EQ(fs.at("E:\\MD5SUMS").reads, 0);
}

// A checksum list holds regular files only: sha256sum -c would refuse a link to a directory and
// wait forever on a FIFO, and a link off the drive is never read at all.
TEST_F(ContentTest, HashListsRegularFilesOnlyAndNamesWhatItLeftOut)
{
    disc();
    fs.addUnread("E:\\debian", OpenedAs::LinkToDirectory);
    fs.addUnread("E:\\notes.txt", OpenedAs::LinkNotFollowed, 16);
    fs.addUnread("E:\\Dir\\fifo", OpenedAs::NotOpened);
    // Two of these entries are added without a size. Marking empty files as bad must not catch
    // them, because a length says nothing about an entry that is not opened.
    for (const bool mark : { false, true }) {
        SCOPED_TRACE(mark ? "zero length marked" : "zero length passes");
        state.settings.markZeroLength = mark;
        boxes.plains.clear();
        ASSERT_TRUE(content.hash({ .algorithm = HashAlgorithm::Sha256, .writer = &writer, .listEntry = {} }));
        EXPECT_EQ(writer.written, line("Dir/b.txt", "bravo") + line("Dir/c d.txt", "charlie") + line("a.txt", "alpha"));
        EXPECT_EQ(state.failed.items(), Strings {});
        // The entries left out pass the scan, but they are not counted as hashed.
        EXPECT_EQ(outcome().ok, 3);
        EXPECT_NE(std::find(boxes.plains.begin(), boxes.plains.end(),
                      "3 entries are not in the checksum list, as they are no regular files:\r\n"
                      "E:\\debian (link to a directory)\r\nE:\\notes.txt (link leaves the drive)\r\n"
                      "E:\\Dir\\fifo (FIFO, device or socket, not opened)"),
            boxes.plains.end());
        // The summary does not say "without the damaged ones", as entries left out for their kind
        // are no damage.
        EXPECT_EQ(lastSummary().substr(lastSummary().find("\r\n") + 2), "Checksum list of 3 files (SHA256) written.");
        EXPECT_FALSE(somethingFailed());
    }
}

class CompareContentTest : public ContentTest {
protected:
    // The reference C:\Ref holds the disc's three files.
    void referenceTree()
    {
        fs.addDir("C:\\Ref\\");
        fs.addContentFile("C:\\Ref\\a.txt", "alpha");
        fs.addDir("C:\\Ref\\Dir\\");
        fs.addContentFile("C:\\Ref\\Dir\\b.txt", "bravo");
        fs.addContentFile("C:\\Ref\\Dir\\c d.txt", "charlie");
        // The reference is held against the whole scan root: C:\Ref\a.txt meets E:\a.txt, and Ref
        // itself is not looked for on the disc. The size and full compares differ in this, as they
        // keep the reference's path below the drive.
        reference.set("C:\\Ref");
    }
};

TEST_F(CompareContentTest, SameTreesMatch)
{
    disc();
    referenceTree();
    ASSERT_TRUE(content.compareContent());
    // A full match leaves no marker line either, unlike the size and full compares, which append
    // it on every run.
    EXPECT_TRUE(state.failed.empty());
    EXPECT_EQ(outcome().ok, 3);
    EXPECT_EQ(lastSummary(),
        "On drive E: scaned 17 Bytes and it has no errors on directory or file structure.\r\n"
        "Compared with C:\\Ref: all 3 files have the same content!");
    EXPECT_FALSE(somethingFailed());
}

TEST_F(CompareContentTest, DifferentBytesLengthsAndFilesMissingOnEitherSide)
{
    disc();
    referenceTree();
    fs.at("C:\\Ref\\a.txt").content = "alphA"; // same size
    fs.at("C:\\Ref\\Dir\\b.txt").content = "bravo!"; // longer
    // The size is set along with the content, because the in-memory file does not derive one from
    // the other.
    fs.at("C:\\Ref\\Dir\\b.txt").size = 6;
    fs.addContentFile("E:\\Dir\\only on disc", "d");
    fs.addContentFile("C:\\Ref\\Dir\\only in reference", "r");
    ASSERT_TRUE(content.compareContent());
    // What the disc has and the reference lacks is found during the pass, above the marker. What
    // the reference alone has is found afterwards, below it.
    EXPECT_EQ(state.failed.items(),
        (Strings {
            "E:\\a.txt", "E:\\Dir\\b.txt", "E:\\Dir\\only on disc", marker, "C:\\Ref\\Dir\\only in reference" }));
    EXPECT_EQ(outcome().mismatched, (Strings { "E:\\a.txt", "E:\\Dir\\b.txt" }));
    EXPECT_EQ(outcome().missing, (Strings { "E:\\Dir\\only on disc", "C:\\Ref\\Dir\\only in reference" }));
    // Where the bytes first differ: a changed byte; the end of the disc's file, where the
    // reference goes on.
    EXPECT_EQ(reasons(),
        (Strings { "E:\\a.txt differs@4", "E:\\Dir\\b.txt differs@5", "E:\\Dir\\only on disc missing", marker + " -",
            "C:\\Ref\\Dir\\only in reference missing" }));
    // The counters know the four files of the disc, three of which failed. The file that is in the
    // reference alone is added in the damage line, which says 4.
    EXPECT_EQ(commands.counters(), counters("Directory: 2/2", "Files: 1/4", "Directory: 0/2", "Files: 3/4"));
    EXPECT_EQ(lastSummary().substr(lastSummary().find("\r\n") + 2),
        "You have 0. directory and 4. file(s) that are damaged !\r\n"
        "Compared with C:\\Ref: 2 files don't have the same content, 2 are missing!");
}

// The reference is read under the same rule as the disc: a reference file that is a link off its
// drive cannot be read, one that is no file differs; an entry of the disc that is not read passes
// and meets the reference's entry of its path.
TEST_F(CompareContentTest, EntriesNotOpenedOnEitherSide)
{
    disc();
    referenceTree();
    fs.addUnread("E:\\link", OpenedAs::LinkNotFollowed);
    fs.addContentFile("C:\\Ref\\link", "a file in the reference");
    // The content stays equal on both sides, so the two failures below come from how the
    // reference's files may be opened and not from their bytes.
    fs.at("C:\\Ref\\a.txt").openedAs = OpenedAs::LinkNotFollowed;
    fs.at("C:\\Ref\\Dir\\b.txt").openedAs = OpenedAs::NotOpened;
    ASSERT_TRUE(content.compareContent());
    // The link on the disc is in neither failure: it passes unread, and the reference's file of
    // that path counts as met, so it is not missing.
    EXPECT_EQ(state.failed.items(), (Strings { "E:\\a.txt", "E:\\Dir\\b.txt" }));
    EXPECT_EQ(outcome().unreadable, Strings { "E:\\a.txt" });
    EXPECT_EQ(outcome().mismatched, Strings { "E:\\Dir\\b.txt" });
    EXPECT_EQ(outcome().missing, Strings {});
    EXPECT_EQ(fs.at("C:\\Ref\\a.txt").reads, 0);
    EXPECT_EQ(fs.at("C:\\Ref\\Dir\\b.txt").reads, 0);
    // Since the disc's side is not read there is nothing to compare, and the reference's file is
    // not even opened.
    EXPECT_EQ(fs.at("C:\\Ref\\link").opens, 0);
}

TEST_F(CompareContentTest, AReferenceThatCannotBeListedLeavesTheCompareNotCompleted)
{
    disc();
    referenceTree();
    // The root of the reference can be listed, but Dir cannot, so it stays unknown which files the
    // disc may lack.
    fs.at("C:\\Ref\\Dir\\").faults.listFirstError = WinError::AccessDenied;
    ASSERT_TRUE(content.compareContent());
    EXPECT_FALSE(outcome().completed);
    // One message box, for the listing that failed.
    EXPECT_EQ(boxes.plains.size(), 1u);
    EXPECT_EQ(
        lastSummary().substr(lastSummary().rfind("\r\n") + 2), "Compared with C:\\Ref: compare was not completed!");
    // With the comparison cut short, a clean result would be unfounded, so the command counts as
    // failed.
    EXPECT_TRUE(somethingFailed());
    EXPECT_FALSE(state.stopRequested);
}

} // namespace
} // namespace orbitest::test

namespace orbitest {

// Stands outside the test namespace because gtest finds PrintTo through the namespace of the
// argument's type.
inline void PrintTo(Command command, std::ostream* out)
{
    *out << commandRow(command).name;
}

} // namespace orbitest

namespace orbitest::test {
namespace {

// The stop question names the drive being scanned, also while a compare lists its reference on
// another drive (the walks then read below the reference's path): the three compares alike.
class CompareStopQuestion : public CompareContentTest, public ::testing::WithParamInterface<Command> { };

TEST_P(CompareStopQuestion, NamesTheScannedDriveDuringTheReferenceListing)
{
    disc();
    referenceTree();
    stopWhenActivityIs(LoadingCompareActivity);
    CommandSet set { commands, &content };
    const CommandOutcome outcome = commandRow(GetParam()).run(set, CommandRequest(GetParam()));
    ASSERT_FALSE(outcome.summary.empty());
    ASSERT_TRUE(stopped) << "the reference was never listed";
    EXPECT_EQ(boxes.confirms, Strings { "Do you wish terminate scaning drive E: ?" });
}

INSTANTIATE_TEST_SUITE_P(Compares, CompareStopQuestion,
    ::testing::Values(Command::FullCompare, Command::SizeCompare, Command::CompareContent), [](const auto& item) {
        std::string name = commandRow(item.param).name;
        std::erase(name, '-');
        return name;
    });

} // namespace
} // namespace orbitest::test
