/*
 * Runs the file pass over the in-memory drive and checks where each entry ends up: in the pass
 * list, in the fail list, or in neither after a stop. A test adds entries with injected faults,
 * lets the walk build the work list, then has scanFiles go through it as a full or a size scan.
 * Results are read from the shared state: lists, byte total, notes, warnings and gauge. The walk
 * has to come first, as it finds the directories and starts the results afresh. Time comes from
 * the fake clock, so slow blocks and slow yields cost no real time.
 */
#include "EngineFixture.h"

namespace orbitest::test {
namespace {

class FilePass : public EngineFixture {
protected:
    // The activity is set between the two steps because the walk leaves its own text, "Done.", and
    // the pass puts back at its end whatever text it found at its start.
    void scan(bool fullRead)
    {
        engine.scanDirectoryStructure();
        state.setActivity(fullRead ? "Doing FULL scan ..." : "Doing Size scan ...");
        engine.scanFiles(fullRead);
    }
};

// One file in the root, its faults, and where a full or a size scan must put it.
struct FileCase {
    std::string name;
    std::int64_t size;
    Faults faults;
    bool fullPasses;
    // Includes the last read, which finds the end: 5000 bytes take blocks of 2048, 2048 and 904,
    // then a fourth read that returns nothing.
    int fullReads; // block reads of the full scan
    // This is the stated size, whatever the reads deliver: a file of 3000 that yields 5000 counts
    // 3000. A file whose open or size step fails counts 0.
    std::int64_t counted; // bytes added to totalBytes
    // A size scan reads no blocks, so faults of the read go unseen; only a failing open, size step
    // or close makes this false.
    bool sizePasses = true;
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

Faults delivering(std::int64_t n)
{
    Faults f;
    f.delivered = n;
    return f;
}
// The helper of the same name in FailureRecordTest.cpp also sets an error text. The unnamed
// namespaces keep the two apart.
Faults readErrorAt(std::int64_t offset)
{
    Faults f;
    f.readErrorAt = offset;
    return f;
}
// block counts from 0, while the opens in the two helpers below count from 1.
Faults slowBlock(int block, std::int64_t ns)
{
    Faults f;
    f.slowBlock = block;
    f.slowNs = ns;
    return f;
}
Faults openFailsFrom(int n)
{
    Faults f;
    f.openFailsFrom = n;
    return f;
}
Faults closeFailsOn(int n)
{
    Faults f;
    f.closeFailsOn = n;
    return f;
}
Faults sizeFails()
{
    Faults f;
    f.sizeFails = true;
    return f;
}

class FileOutcome : public FilePass, public ::testing::WithParamInterface<FileCase> { };

// Scans the same file twice, first in full and then by size, so each row shows which faults a size
// scan notices.
TEST_P(FileOutcome, SortsTheFileAndCountsItsSize)
{
    const FileCase& c = GetParam();
    // The rows SlowBlock and BlockJustInTime sit on either side of exactly this limit, so it is
    // set here and not left to the fixture.
    state.settings.waitSeconds = 2;
    fs.addFile("X:\\f", c.size).faults = c.faults;
    scan(true);
    const Strings file { "X:\\f" };
    EXPECT_EQ(list(state.passed), c.fullPasses ? file : Strings {});
    EXPECT_EQ(list(state.failed), c.fullPasses ? Strings {} : file);
    EXPECT_EQ(fs.at("X:\\f").reads, c.fullReads);
    EXPECT_EQ(state.totalBytes, c.counted);

    state.passed.clear();
    // The faults that go by the number of the open must start again at 1. Without the reset the
    // size scan would make the second open: OpensOnce would fail there and CloseFails would pass.
    fs.at("X:\\f").opens = 0;
    scan(false);
    EXPECT_EQ(list(state.passed), c.sizePasses ? file : Strings {});
    EXPECT_EQ(list(state.failed), c.sizePasses ? Strings {} : file);
    // Both scans give the same total, so the bytes come from the size step and not from the reads.
    EXPECT_EQ(state.totalBytes, c.counted);
}

// LongerThanItsSize ends at the second read, as 4096 is already past 3000; ShorterThanItsSize
// needs a third to find the end at 4096. A block that takes exactly 2 s passes, one nanosecond
// more fails. Over2GiB has 3 GiB / 2048 = 1,572,864 blocks plus the read that finds the end, and
// its size needs LL because it does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Cases, FileOutcome,
    ::testing::Values(FileCase { "Exactly2048", 2048, {}, true, 2, 2048 },
        FileCase { "Of5000", 5000, {}, true, 4, 5000 },
        FileCase { "LongerThanItsSize", 3000, delivering(5000), false, 2, 3000 },
        FileCase { "ShorterThanItsSize", 5000, delivering(4096), false, 3, 5000 },
        FileCase { "ReadErrorAtStart", 5000, readErrorAt(0), false, 1, 5000 },
        FileCase { "ReadErrorMidway", 5000, readErrorAt(4096), false, 3, 5000 },
        FileCase { "SlowBlock", 5000, slowBlock(1, 2'000'000'001), false, 2, 5000 },
        FileCase { "BlockJustInTime", 5000, slowBlock(1, 2'000'000'000), true, 4, 5000 },
        FileCase { "CannotBeOpened", 100, openFailsFrom(1), false, 0, 0, false },
        FileCase { "SizeUnreadable", 100, sizeFails(), false, 0, 0, false },
        // One open a file: the close after the read, or the size scan's after the size step.
        FileCase { "CloseFails", 100, closeFailsOn(1), false, 2, 100, false },
        FileCase { "OpensOnce", 100, openFailsFrom(2), true, 2, 100 },
        FileCase { "Over2GiB", 3LL << 30, {}, true, (3 << 20) / 2 + 1, 3LL << 30 }),
    [](const ::testing::TestParamInfo<FileCase>& item) { return item.param.name; });

TEST_F(FilePass, AWaitBelowOneCountsAsOneSecond)
{
    // 0.9 s and 1.1 s lie on either side of the one-second floor. If a wait of 0 were taken as it
    // stands, X:\quick would fail as well.
    fs.addFile("X:\\quick", 10).faults = slowBlock(0, 900'000'000);
    fs.addFile("X:\\slow", 10).faults = slowBlock(0, 1'100'000'000);
    for (std::int32_t wait : { 0, -5 }) {
        state.settings.waitSeconds = wait;
        scan(true);
        EXPECT_EQ(list(state.passed), Strings { "X:\\quick" }) << wait;
        EXPECT_EQ(list(state.failed), Strings { "X:\\slow" }) << wait;
    }
}

TEST_F(FilePass, OnlyTheReadCallCountsAgainstTheTimeLimit)
{
    // Every yield takes ten seconds (a window busy painting, a terminal paused with Ctrl+S);
    // the blocks themselves are quick, so the file passes.
    fs.addFile("X:\\f", 5000);
    // Shows that the limit still holds while the yields are slow: the third block alone takes one
    // nanosecond more than 2 s.
    fs.addFile("X:\\late", 5000).faults = slowBlock(2, 2'000'000'001);
    // Moves the clock between the blocks. A time taken across the yield would come to ten seconds
    // and fail X:\f.
    view.onYield = [&](int) { clock.now += 10'000'000'000; };
    scan(true);
    EXPECT_EQ(list(state.passed), Strings { "X:\\f" });
    EXPECT_EQ(list(state.failed), Strings { "X:\\late" });
}

TEST_F(FilePass, DropsTheCachedPagesBeforeTheFirstBlock)
{
    fs.addFile("X:\\f", 5000);
    fs.addFile("X:\\empty", 0);
    scan(true);
    EXPECT_EQ(fs.at("X:\\f").drops, 1);
    // A block read before the drop could come from memory and would say nothing about the disc.
    EXPECT_EQ(fs.at("X:\\f").readsBeforeDrop, 0);
    EXPECT_EQ(fs.at("X:\\empty").drops, 0); // never read
    EXPECT_TRUE(state.notes.empty());
}

TEST_F(FilePass, FilesReadFromMemoryAreStillCheckedAndNamedInOneNote)
{
    fs.addFile("X:\\one", 10).faults.pagesStay = true;
    scan(true);
    EXPECT_EQ(list(state.passed), Strings { "X:\\one" });
    EXPECT_EQ(state.notes,
        Strings { "X:\\one was read from memory, not from the disc: its cached pages could not be dropped." });

    fs.addFile("X:\\two", 10).faults.pagesStay = true;
    fs.addFile("X:\\bad", 10).faults = readErrorAt(0);
    // Has to follow the line above, which replaces the whole Faults and would wipe the flag.
    fs.at("X:\\bad").faults.pagesStay = true;
    // X:\one is still on the drive, so this scan reads three files from memory. X:\bad counts as
    // well, although it fails.
    scan(true);
    EXPECT_EQ(list(state.failed), Strings { "X:\\bad" });
    EXPECT_EQ(state.notes,
        Strings { "3 files were read from memory, not from the disc: their cached pages could not be dropped (the "
                  "first: X:\\one)." });

    scan(false); // a size scan reads nothing; the walk has cleared the last command's notes
    EXPECT_TRUE(state.notes.empty());
}

TEST_F(FilePass, AnEmptyFileIsOpenedOnceAndSortedByTheMarkSetting)
{
    for (bool mark : { false, true }) {
        for (bool full : { false, true }) {
            // A new drive for each combination starts the counts of opens and reads at 0. The
            // state is shared by all four rounds, so each walk has to clear what the last round
            // left.
            MemoryFileSystem local(&clock);
            local.addRoot("X:\\");
            local.addFile("X:\\empty", 0);
            ScanEngine e(state, local, clock, boxes);
            state.settings.markZeroLength = mark;
            e.scanDirectoryStructure();
            e.scanFiles(full);
            EXPECT_EQ(local.at("X:\\empty").opens, 1);
            EXPECT_EQ(local.at("X:\\empty").reads, 0);
            // The mark setting alone decides the list; the kind of scan makes no difference.
            EXPECT_EQ(state.failed.count(), mark ? 1u : 0u);
            EXPECT_EQ(state.passed.count(), mark ? 0u : 1u);
            EXPECT_EQ(state.totalBytes, 0);
        }
    }
}

// An entry the open did not open (a link that leaves the drive, a link to a directory, a FIFO,
// device or socket): it passes in either scan and under either setting for files of length 0,
// is never read, counts no bytes, and the links not followed and the entries not opened are
// named in the notes.
struct UnreadCase {
    std::string name;
    OpenedAs kind;
    Strings notes; // of a scan that met only this entry, X:\entry
};

void PrintTo(const UnreadCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnreadEntry : public FilePass, public ::testing::WithParamInterface<UnreadCase> { };

// The four rounds must agree in everything, notes included. Unlike the note on cached pages, these
// do not depend on a read, so a size scan gives them too.
TEST_P(UnreadEntry, PassesUnreadWithoutBytesAndIsNoted)
{
    const UnreadCase& c = GetParam();
    // The size the entry would have if it were read: a FIFO's writer, a link's target.
    fs.addUnread("X:\\entry", c.kind, 5000);
    for (const bool mark : { false, true }) {
        for (const bool full : { false, true }) {
            SCOPED_TRACE(std::string(full ? "full" : "size") + (mark ? ", zero length marked" : ""));
            state.settings.markZeroLength = mark;
            // The entry stays on the drive through all rounds, so its count is reset to show one
            // open for each scan.
            fs.at("X:\\entry").opens = 0;
            scan(full);
            EXPECT_EQ(list(state.passed), Strings { "X:\\entry" });
            EXPECT_EQ(list(state.failed), Strings {});
            EXPECT_EQ(fs.at("X:\\entry").opens, 1);
            EXPECT_EQ(fs.at("X:\\entry").reads, 0);
            EXPECT_EQ(fs.at("X:\\entry").drops, 0);
            EXPECT_EQ(state.totalBytes, 0);
            EXPECT_EQ(state.notes, c.notes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadEntry,
    ::testing::Values(UnreadCase { "LinkLeavingTheDrive", OpenedAs::LinkNotFollowed,
                          { "X:\\entry is a link that leaves the drive: it was not followed." } },
        UnreadCase { "LinkToDirectory", OpenedAs::LinkToDirectory, {} },
        UnreadCase { "FifoDeviceOrSocket", OpenedAs::NotOpened,
            { "X:\\entry is a FIFO, device or socket: it was not opened." } }),
    [](const ::testing::TestParamInfo<UnreadCase>& item) { return item.param.name; });

TEST_F(FilePass, UnreadEntriesAreNamedInOneNoteOfEachKindInPassOrder)
{
    fs.addDir("X:\\A\\");
    fs.addUnread("X:\\passwd", OpenedAs::LinkNotFollowed);
    fs.addFile("X:\\file", 3000);
    fs.addUnread("X:\\fifo", OpenedAs::NotOpened);
    fs.addUnread("X:\\debian", OpenedAs::LinkToDirectory);
    fs.addUnread("X:\\A\\environ", OpenedAs::LinkNotFollowed);
    fs.addUnread("X:\\A\\tape", OpenedAs::NotOpened);
    fs.addUnread("X:\\A\\socket", OpenedAs::NotOpened);
    scan(true);
    EXPECT_EQ(list(state.failed), Strings {});
    EXPECT_EQ(state.totalBytes, 3000);
    EXPECT_EQ(state.notes,
        (Strings { "2 links leave the drive and were not followed:\r\nX:\\passwd\r\nX:\\A\\environ",
            "3 FIFOs, devices or sockets were not opened:\r\nX:\\fifo\r\nX:\\A\\tape\r\nX:\\A\\socket" }));
    // Each is also a warning of its own, in pass order; the link to a directory is none.
    Strings warnings;
    // Warnings are kept apart from the failure records, as these entries pass and the fail list
    // stays empty.
    for (const Warning& w : state.failures.warnings())
        warnings.push_back(w.entry + ' ' + std::string(kindName(w.details.kind)));
    EXPECT_EQ(warnings,
        (Strings { "X:\\passwd link-not-followed", "X:\\fifo not-opened", "X:\\A\\environ link-not-followed",
            "X:\\A\\tape not-opened", "X:\\A\\socket not-opened" }));
}

// What a content check hears from the pass, in order.
class RecordingCheck final : public ContentCheck {
public:
    void readStarted(const std::string& entry, std::int64_t) override { calls.push_back("read " + entry); }
    // The pass fills the same array for every block. Nothing here looks at the contents, so each
    // block may overwrite the one before.
    Buffer blockBuffer() override { return { m_block, false }; }
    void blockRead(std::size_t) override { }
    void sortFile(const std::string& entry, bool passed, const Failure&) override
    {
        calls.push_back("sort " + entry + (passed ? " passed" : " failed"));
    }
    void sortUnread(const std::string& entry, OpenedAs kind) override
    {
        calls.push_back("unread " + entry + (kind == OpenedAs::NotOpened ? " not opened" : " link"));
    }
    void abandonFile(const std::string& entry) override { calls.push_back("abandon " + entry); }
    void settle() override { }
    Strings calls;

private:
    // Must hold a whole block of the pass, which writes straight into it.
    char m_block[ScanEngine::BlockSize];
};

TEST_F(FilePass, AContentCheckHearsOfUnreadEntriesInPassOrder)
{
    fs.addFile("X:\\before", 100);
    fs.addUnread("X:\\link", OpenedAs::LinkNotFollowed, 100);
    fs.addUnread("X:\\fifo", OpenedAs::NotOpened);
    // An empty file is sorted without a read, so the expected calls have "sort" for it but no
    // "read".
    fs.addFile("X:\\after", 0);
    // The walk is called directly because scan() would go on to the pass that sorts by itself.
    engine.scanDirectoryStructure();
    RecordingCheck check;
    engine.scanFiles(check);
    EXPECT_EQ(check.calls,
        (Strings { "read X:\\before", "sort X:\\before passed", "unread X:\\link link", "unread X:\\fifo not opened",
            "sort X:\\after passed" }));
    EXPECT_EQ(list(state.passed), Strings {}) << "the check sorts, not the pass";
}

TEST_F(FilePass, GaugeTurnsRedWhileReadingAndReturnsToItsPlace)
{
    fs.addDir("X:\\A\\");
    fs.addFile("X:\\A\\big", 8192);
    engine.scanDirectoryStructure();
    // Drops the colors the walk has set. The progress history cannot be cleared the same way, so
    // its length is noted and the part before it skipped.
    view.colors.clear();
    const auto before = view.progress().size();
    engine.scanFiles(true);
    const std::vector<int> seen(view.progress().begin() + static_cast<long>(before), view.progress().end());
    // root done (50), the read of A\big (25, 50, 75, 100), back to 50, A done (100), end (0).
    EXPECT_EQ(seen, (std::vector<int> { 50, 25, 50, 75, 100, 50, 100, 0 }));
    // Red while a file is read, green once the gauge goes back to the directories, yellow at the
    // end of the pass.
    EXPECT_EQ(view.colors, (std::vector<GaugeColor> { GaugeColor::Red, GaugeColor::Green, GaugeColor::Yellow }));
}

TEST_F(FilePass, ActivityNamesTheBareFileAndEndsWithTheCallersText)
{
    fs.addDir("X:\\A\\");
    fs.addFile("X:\\A\\one.txt", 1);
    scan(false);
    EXPECT_EQ(view.activities,
        (Strings { "Scaning directory structure ...", "Done.", "Doing Size scan ...", "Testing one.txt ...",
            "Doing Size scan ..." }));
    EXPECT_EQ(list(state.passed), (Strings { "X:\\A\\", "X:\\A\\one.txt" }));
}

TEST_F(FilePass, ADirectoryThatCanNoLongerBeListedMovesToTheFailList)
{
    fs.addDir("X:\\A\\");
    fs.addDir("X:\\B\\");
    fs.addFile("X:\\B\\f", 1);
    engine.scanDirectoryStructure();
    fs.at("X:\\A\\").faults.listFirstError = 1117; // readable in the walk, not in the pass
    engine.scanFiles(false);
    EXPECT_EQ(list(state.failed), Strings { "X:\\A\\" });
    EXPECT_EQ(list(state.workList), (Strings { "X:\\", "X:\\B\\" }));
    EXPECT_EQ(list(state.passed), (Strings { "X:\\B\\", "X:\\B\\f" }));
    EXPECT_EQ(view.progress().back(), 0);
}

TEST_F(FilePass, AListingErrorMidDirectoryKeepsTheFilesSortedBefore)
{
    // The reference is used again after three more files are added, so the file system must keep
    // its entries where they are.
    auto& a = fs.addDir("X:\\A\\");
    fs.addFile("X:\\A\\good", 1);
    fs.addFile("X:\\A\\bad", 1).faults = openFailsFrom(1);
    fs.addFile("X:\\A\\never", 1);
    engine.scanDirectoryStructure();
    a.faults.listNextErrorAfter = 3; // ".", "..", good, bad, then the error
    engine.scanFiles(false);
    EXPECT_EQ(list(state.passed), Strings { "X:\\A\\good" });
    // The fail list is in order of events: the file fails at its own open, the directory only when
    // the listing breaks off after it.
    EXPECT_EQ(list(state.failed), (Strings { "X:\\A\\bad", "X:\\A\\" }));
}

TEST_F(FilePass, StopDuringAReadEndsItAtTheNextBlockAndListsTheFileNowhere)
{
    fs.addFile("X:\\done", 10);
    // Ten blocks of 2048 bytes, so a stop at the third read falls well inside the file.
    fs.addFile("X:\\big", 20480);
    fs.addFile("X:\\next", 10);
    // The pass yields between blocks, and that is where a stop can come in. The read count picks
    // the moment, so the test does not depend on how often the pass yields elsewhere.
    view.onYield = [&](int) {
        if (fs.at("X:\\big").reads == 3)
            state.stopRequested = true;
    };
    scan(true);
    // Ten blocks were left unread; the file is neither passed nor failed, but named.
    EXPECT_EQ(fs.at("X:\\big").reads, 3);
    EXPECT_EQ(list(state.passed), Strings { "X:\\done" });
    EXPECT_EQ(list(state.failed), Strings {});
    EXPECT_TRUE(state.failures.records().empty()) << "no reason for an entry in neither list";
    EXPECT_EQ(state.unfinished, "X:\\big");
    // The stop also ends the pass through the directory: the file after the unfinished one is not
    // even opened.
    EXPECT_EQ(fs.at("X:\\next").opens, 0);
    EXPECT_EQ(state.activity(), "Doing FULL scan ...");
    EXPECT_EQ(state.gauge.progress(), 0);
    EXPECT_EQ(state.gauge.color(), GaugeColor::Yellow);
    // The next walk forgets it.
    engine.scanDirectoryStructure();
    EXPECT_EQ(state.unfinished, "");
}

TEST_F(FilePass, StopAlreadySetRunsOnlyTheEndSteps)
{
    fs.addFile("X:\\f", 10);
    engine.scanDirectoryStructure();
    // A leftover total that the pass has to reset even when it has nothing else to do.
    state.totalBytes = 99;
    state.stopRequested = true;
    engine.scanFiles(true);
    EXPECT_EQ(state.totalBytes, 0);
    EXPECT_EQ(fs.at("X:\\f").opens, 0);
    EXPECT_EQ(state.gauge.progress(), 0);
}

} // namespace
} // namespace orbitest::test
