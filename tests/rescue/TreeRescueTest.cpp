// The rescue of a tree: paths and directories in the target, only the damaged files, listings
// that fail, entries that are not opened, and the run's totals, exit status and summary.
#include "RescueFixture.h"
#include "support/TempTree.h"

namespace orbitest::test {
namespace {

// Adds a small tree with one damaged file to the fixture. Tests call buildTree() themselves, so
// those with other needs start from an empty disc.
class TreeRescueTest : public RescueFixture {
protected:
    // X:\DOCS\A.TXT, X:\DOCS\DEEP\B.BIN (damaged), X:\EMPTY\, X:\C.BIN
    void buildTree()
    {
        directory("X:\\DOCS\\");
        directory("X:\\DOCS\\DEEP\\");
        directory("X:\\EMPTY\\");
        file("X:\\DOCS\\A.TXT", patternBytes(5000, 1));
        // Offset and length of the bad area: 2 KiB of 200 KiB are unreadable, which leaves 198 KiB
        // to rescue.
        file("X:\\DOCS\\DEEP\\B.BIN", patternBytes(200 * KiB, 2)).bad = { { 100 * KiB, 2 * KiB } };
        file("X:\\C.BIN", patternBytes(70 * KiB, 3));
    }
};

TEST_F(TreeRescueTest, CopiesEveryFileUnderItsRelativePath)
{
    buildTree();

    const RescueRun run = rescue();

    EXPECT_EQ(run.end, RescueEnd::Completed);
    EXPECT_EQ(target.data("DOCS\\A.TXT"), patternBytes(5000, 1));
    EXPECT_EQ(target.data("C.BIN"), patternBytes(70 * KiB, 3));
    // The copy keeps its full length, with zeros where nothing could be read, so the data behind
    // the gap stays at its offset.
    EXPECT_EQ(target.data("DOCS\\DEEP\\B.BIN"), zeroed(patternBytes(200 * KiB, 2), { { 100 * KiB, 2 * KiB } }));
    EXPECT_TRUE(target.nodes.at("EMPTY").directory);
    EXPECT_TRUE(target.has("DOCS\\DEEP\\B.BIN.ddrescue-map"));
    EXPECT_EQ(run.whole, 2);
    EXPECT_EQ(run.partial, 1);
    EXPECT_EQ(run.skipped, 0);
    EXPECT_EQ(run.bytesLost, 2 * KiB);
    // 5000 + 71680 + 202752 = 279432: the lost 2 KiB are not counted as read.
    EXPECT_EQ(run.bytesRead, 5000 + 70 * KiB + 198 * KiB);
    std::vector<std::string> entries;
    for (const FileRescueResult& result : run.files)
        entries.push_back(result.entry);
    // The order is the walk's, not that of creation: C.BIN is made last and comes first. The index
    // 2 used below relies on it.
    EXPECT_EQ(entries, (std::vector<std::string> { "X:\\C.BIN", "X:\\DOCS\\A.TXT", "X:\\DOCS\\DEEP\\B.BIN" }));
    EXPECT_EQ(run.files[2].target, "/target/DOCS/DEEP/B.BIN");
    EXPECT_EQ(observer.finished, entries);
    EXPECT_EQ(rescueVerdict(run), ExitStatus::Failed);
    EXPECT_EQ(rescueSummary(run, 'X', "/target"),
        "On X: drive rescued " + std::to_string(run.bytesRead)
            + " Bytes to /target.\r\n2 files copied whole, 1 rescued partly, 0 not copied: 2048 Bytes lost !");
}

TEST_F(TreeRescueTest, RescuesBelowAFolderOfTheDrive)
{
    buildTree();
    request.scanRoot = "X:\\DOCS\\";

    const RescueRun run = rescue();

    EXPECT_EQ(run.files.size(), 2u);
    EXPECT_EQ(target.data("A.TXT"), patternBytes(5000, 1));
    EXPECT_TRUE(target.has("DEEP\\B.BIN"));
    EXPECT_FALSE(target.has("C.BIN"));
}

TEST_F(TreeRescueTest, OnlyDamagedCopiesJustTheFilesThatFail)
{
    buildTree();
    request.options.onlyDamaged = true;

    const RescueRun run = rescue();

    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].entry, "X:\\DOCS\\DEEP\\B.BIN");
    // The two healthy files get no entry in run.files and show up only in this count.
    EXPECT_EQ(run.notNeeded, 2);
    EXPECT_FALSE(target.has("C.BIN"));
    // Empty directories are not made in this mode, while the folders above B.BIN are, since its
    // copy needs them.
    EXPECT_FALSE(target.has("EMPTY"));
    EXPECT_EQ(target.data("DOCS\\DEEP\\B.BIN"), zeroed(patternBytes(200 * KiB, 2), { { 100 * KiB, 2 * KiB } }));
    EXPECT_NE(rescueSummary(run, 'X', "/target").find("2 files read cleanly, not copied."), std::string::npos);
}

TEST_F(TreeRescueTest, OnlyDamagedTakesASlowFileForDamaged)
{
    // Every read in the file takes 3 seconds against a limit of 1. The reads do succeed, so the
    // file is chosen as damaged and still ends up whole, with nothing lost.
    file("X:\\SLOW.BIN", patternBytes(100 * KiB, 4)).slow = { { 0, 100 * KiB, 3'000'000'000 } };
    request.options.onlyDamaged = true;
    request.options.passes.slowReadNs = 1'000'000'000;

    const RescueRun run = rescue();

    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].state, FileRescueState::Whole);
    EXPECT_EQ(target.data("SLOW.BIN"), patternBytes(100 * KiB, 4));
}

TEST_F(TreeRescueTest, EntriesListedBeforeAFailedListingAreStillRescued)
{
    directory("X:\\D\\");
    file("X:\\D\\1.BIN", patternBytes(3000, 5));
    file("X:\\D\\2.BIN", patternBytes(3000, 6));
    file("X:\\D\\3.BIN", patternBytes(3000, 7));
    // ".", "..", then 1.BIN and 2.BIN; the next entry fails.
    listing.at("X:\\D\\").faults.listNextErrorAfter = 3;

    const RescueRun run = rescue();

    EXPECT_EQ(run.failedListings, (std::vector<std::string> { "X:\\D\\" }));
    // Why, as the full scan says it: the system's words and the entries listed before.
    ASSERT_EQ(observer.failedListings.size(), 1u);
    EXPECT_EQ(observer.failedListings[0].first, "X:\\D\\");
    EXPECT_EQ(observer.failedListings[0].second.kind, FailureKind::Listing);
    EXPECT_FALSE(observer.failedListings[0].second.error.empty());
    // The "." and ".." entries are left out of the count, though the fault setting above does pass
    // over them.
    EXPECT_EQ(observer.failedListings[0].second.listed, 2);
    EXPECT_EQ(run.files.size(), 2u);
    EXPECT_EQ(target.data("D\\1.BIN"), patternBytes(3000, 5));
    EXPECT_EQ(target.data("D\\2.BIN"), patternBytes(3000, 6));
    // It comes after the failed entry, so the run never learns of it. The failed listing is the
    // only sign that something is missing.
    EXPECT_FALSE(target.has("D\\3.BIN"));
    // Both files found were copied whole; the failed listing alone is enough to fail the run.
    EXPECT_EQ(rescueVerdict(run), ExitStatus::Failed);
    EXPECT_NE(rescueSummary(run, 'X', "/t").find("You have 1. directory that could not be listed whole !"),
        std::string::npos);
}

TEST_F(TreeRescueTest, WhatCannotBeOpenedIsSkippedWithTheReason)
{
    file("X:\\AWAY", "").refusal = SourceRefusal::LeavesDrive;
    file("X:\\FIFO", "").refusal = SourceRefusal::NotRegular;
    file("X:\\GONE", "").refusal = SourceRefusal::OpenFailed;
    file("X:\\OK", "fine");

    const RescueRun run = rescue();

    // The results are then read by index, in the order AWAY, FIFO, GONE, OK.
    ASSERT_EQ(run.files.size(), 4u);
    EXPECT_EQ(run.files[0].why, "a link that leaves the drive, not followed");
    EXPECT_EQ(run.files[1].why, "not a regular file, not copied");
    EXPECT_EQ(run.files[2].why, "cannot be opened: Input/output error");
    EXPECT_EQ(run.files[3].state, FileRescueState::Whole);
    EXPECT_EQ(run.skipped, 3);
    // A skipped entry leaves no empty file behind that could pass for a copy.
    EXPECT_FALSE(target.has("AWAY"));
    // The reasons lie with the disc, hence Failed; NotWritten is for what the target side refused.
    EXPECT_EQ(rescueVerdict(run), ExitStatus::Failed);
}

TEST_F(TreeRescueTest, HealthyTreeExitsZeroAndSaysSo)
{
    directory("X:\\D\\");
    file("X:\\D\\A", patternBytes(10, 8));
    file("X:\\EMPTY.TXT", "");

    const RescueRun run = rescue();

    EXPECT_EQ(rescueVerdict(run), ExitStatus::Passed);
    // An empty file has nothing to read but is still made, and counts as one of the "2 files".
    EXPECT_EQ(target.data("EMPTY.TXT"), "");
    EXPECT_EQ(rescueSummary(run, 'X', "/t"), "On X: drive rescued 10 Bytes to /t.\r\nAll 2 files copied whole.");
}

TEST_F(TreeRescueTest, StopBetweenFilesEndsTheRun)
{
    file("X:\\A", patternBytes(10, 8));
    // Zero asks for the stop at once, before the one file is begun, so the run has no results at
    // all.
    observer.stopAfterProgress = 0;

    const RescueRun run = rescue();

    EXPECT_EQ(run.end, RescueEnd::Stopped);
    EXPECT_TRUE(run.files.empty());
    // Nothing was lost, yet a run cut short must not pass.
    EXPECT_EQ(rescueVerdict(run), ExitStatus::Failed);
    EXPECT_NE(rescueSummary(run, 'X', "/t").find("Rescue was not completed!"), std::string::npos);
}

TEST_F(TreeRescueTest, DirectoryInTheWayOfAFileSkipsTheFilesBelow)
{
    directory("X:\\D\\");
    file("X:\\D\\A", patternBytes(10, 8));
    // A plain file in the target under the name the folder D needs.
    target.nodes["D"].data = "a file, not a folder";

    const RescueRun run = rescue();

    ASSERT_EQ(run.files.size(), 1u);
    // Refused, not Skipped: the disc's file was fine and the target was in the way. The run must
    // not remove the obstacle, as the last check shows.
    EXPECT_EQ(run.files[0].state, FileRescueState::Refused);
    EXPECT_NE(run.files[0].why.find("cannot be created"), std::string::npos) << run.files[0].why;
    EXPECT_EQ(target.data("D"), "a file, not a folder");
}

// Entries that share the disc with a damaged FILE.BIN, the one that has to be refused, and at
// times one that looks alike but is allowed.
struct CollisionCase {
    const char* name;
    // The disc beside X:\\FILE.BIN (damaged): each entry a file with its content, or a directory
    // (content nullptr, path ending with '\\').
    std::vector<std::pair<const char*, const char*>> entries;
    const char* refused; // the entry refused as a name collision
    const char* wholeToo; // an entry that is still copied whole, or nullptr

    friend void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.name; }
};

// TreeRescueTest already brings the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring that base a second time.
class NameCollision : public TreeRescueTest, public ::testing::WithParamInterface<CollisionCase> { };

// A disc entry under a name the rescue keeps for its own files (the record, a map, what either is
// written as first) is refused as a name collision, twice over: the record and the map stay the
// rescue's own, nothing of the disc lands in them, and the rerun is refused the same way.
TEST_P(NameCollision, RefusesTheDiscEntryAndKeepsTheRescuesOwnFiles)
{
    const CollisionCase& c = GetParam();
    const std::string damaged = patternBytes(20 * KiB, 30);
    // The damage makes the rescue keep a map for FILE.BIN, so the names reserved for maps really
    // are in use.
    file("X:\\FILE.BIN", damaged).bad = { { 4 * KiB, 2 * KiB } };
    for (const auto& [path, content] : c.entries) {
        if (content)
            file(path, content);
        else
            directory(path);
    }

    // The target is kept between the rounds, so the second one starts from the record and the map
    // of the first.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "rerun");
        const RescueRun result = rescue();

        EXPECT_EQ(result.end, RescueEnd::Completed);
        const auto found = std::find_if(
            result.files.begin(), result.files.end(), [&](const FileRescueResult& f) { return f.entry == c.refused; });
        ASSERT_NE(found, result.files.end());
        const FileRescueResult refused = *found;
        EXPECT_EQ(refused.state, FileRescueState::Refused);
        EXPECT_NE(refused.why.find("name collision"), std::string::npos) << refused.why;
        // One refusal even when the entry is a directory with a file in it: INSIDE is not counted
        // on its own.
        EXPECT_EQ(result.refused, 1);
        EXPECT_EQ(result.bytesLost, 2 * KiB);
        // FILE.BIN lost 2 KiB as well, which alone would give Failed; the refusal takes
        // precedence.
        EXPECT_EQ(rescueVerdict(result), ExitStatus::NotWritten);
        const auto record = RescueRecord::parse(target.data(RescueRecordName));
        ASSERT_TRUE(record.ok) << record.error;
        // Just FILE.BIN, plus the allowed file where there is one: the refused entry gets no line
        // in the record.
        EXPECT_EQ(record.record.fileCount(), c.wholeToo ? 2u : 1u);
        EXPECT_EQ(target.data("FILE.BIN"), zeroed(damaged, { { 4 * KiB, 2 * KiB } }));
        const RescueMap map = mapOf("FILE.BIN", 20 * KiB);
        EXPECT_EQ(rangesWith(map, SectorStatus::Bad), (std::vector<ByteRange> { { 4 * KiB, 2 * KiB } }));
        if (c.wholeToo) {
            // Dropping the three characters "X:\" turns the disc path into the target's relative
            // one, such as SUB\.orbitest-rescue.
            EXPECT_EQ(target.data(std::string(c.wholeToo).substr(3)), "kept");
        }
    }
}

// The record's name is reserved only at the root, so the same name in SUB is copied. For maps, the
// last case covers the name a map is first written under: a dot, the map's name and
// ".orbitest-new".
INSTANTIATE_TEST_SUITE_P(TreeRescue, NameCollision,
    ::testing::Values(CollisionCase { "RecordNamedFileAtTheRoot",
                          { { "X:\\.orbitest-rescue", "partial 9 victim.txt\n" }, { "X:\\SUB\\", nullptr },
                              { "X:\\SUB\\.orbitest-rescue", "kept" } },
                          "X:\\.orbitest-rescue", "X:\\SUB\\.orbitest-rescue" },
        CollisionCase { "RecordNamedDirectoryAtTheRoot",
            { { "X:\\.orbitest-rescue\\", nullptr }, { "X:\\.orbitest-rescue\\INSIDE", "never copied" } },
            "X:\\.orbitest-rescue\\", nullptr },
        CollisionCase { "MapNamedDirectory",
            { { "X:\\FILE.BIN.ddrescue-map\\", nullptr }, { "X:\\FILE.BIN.ddrescue-map\\INSIDE", "never copied" } },
            "X:\\FILE.BIN.ddrescue-map\\", nullptr },
        CollisionCase {
            "MapNamedFile", { { "X:\\FILE.BIN.ddrescue-map", "0 + 1\n" } }, "X:\\FILE.BIN.ddrescue-map", nullptr },
        CollisionCase { "MapReplacementNamedFile", { { "X:\\.FILE.BIN.ddrescue-map.orbitest-new", "0 + 1\n" } },
            "X:\\.FILE.BIN.ddrescue-map.orbitest-new", nullptr }),
    [](const auto& item) { return std::string(item.param.name); });

} // namespace
} // namespace orbitest::test
