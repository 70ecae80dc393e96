// The compare commands: the eighteen steps, the marker line, cross-drive matching, a stop in
// each phase and a reference directory that cannot be listed.

#include "CommandsFixture.h"

#include <set>
#include <stdexcept>

namespace orbitest::test {
namespace {

// Each test builds trees on the in-memory drives, runs a compare and reads what it leaves behind:
// passed holds entries of E:, workList the reference's listing, and failed the scan's failures,
// then this marker, then the unmatched reference entries. The path of the reference below its
// drive letter also chooses which part of E: is walked. Stops are pressed from the view's yield
// callback, which has to be set before the run because the run returns only when it has ended.
const std::string marker = CompareMarker;

// GoogleTest builds the fixture anew for each test, so trees, lists and the stopped flag do not
// carry over. Runs within one test do share them.
class CompareTest : public CommandsFixture {
protected:
    // E:\Data holds a.txt and Sub\b.txt.
    void dataOn(const std::string& drive)
    {
        // This tree gives the numbers in the summaries and counters: 3 + 4 = 7 Bytes, two files,
        // and two directories because Data itself is counted along with Sub.
        fs.addDir(drive + ":\\Data\\");
        fs.addFile(drive + ":\\Data\\a.txt", 3);
        fs.addDir(drive + ":\\Data\\Sub\\");
        fs.addFile(drive + ":\\Data\\Sub\\b.txt", 4);
    }
};

TEST_F(CompareTest, TheReferenceOnTheScannedDriveItselfMatchesEverything)
{
    dataOn("E");
    reference.set("E:\\Data");
    // The second round starts with the lists the first one filled. Getting the same lists with a
    // single marker shows that a run empties them before it begins.
    for (bool full : { true, false }) {
        ASSERT_TRUE(full ? run(Command::FullCompare) : run(Command::SizeCompare));
        EXPECT_EQ(state.passed.items(), (Strings { "E:\\Data\\Sub\\", "E:\\Data\\a.txt", "E:\\Data\\Sub\\b.txt" }));
        EXPECT_EQ(state.failed.items(), Strings { marker });
        EXPECT_EQ(state.workList.items(), (Strings { "E:\\Data\\Sub\\", "E:\\Data\\a.txt", "E:\\Data\\Sub\\b.txt" }));
        EXPECT_EQ(commands.counters(), counters("Directory: 2/2", "Files: 2/2", "Directory: 0/2", "Files: 0/2"));
        EXPECT_EQ(lastSummary(),
            "On drive E: scaned 7 Bytes and it has no errors on directory or file structure.\r\n"
            "Compared drive E: don't have any files or directory that don't match!");
        EXPECT_TRUE(commands.lastOutcome().compared);
        EXPECT_EQ(state.scanRoot, "E:\\");
        EXPECT_FALSE(state.stopRequested);
        EXPECT_EQ(state.activity(), DoneActivity);
        EXPECT_EQ(state.gauge.progress(), 0);
        EXPECT_EQ(commands.scanCaption(), IdleCaption);
    }
    // The view's record is searched after both rounds, so the full and the size text each come
    // from their own round, while loading and comparing may come from either.
    const auto seen = [&](const char* text) {
        return std::find(view.activities.begin(), view.activities.end(), text) != view.activities.end();
    };
    EXPECT_TRUE(seen(FullCompareActivity));
    EXPECT_TRUE(seen(SizeCompareActivity));
    EXPECT_TRUE(seen(LoadingCompareActivity));
    EXPECT_TRUE(seen(ComparingActivity));
}

// Reference trees on C: against a disc on E:; entries compare without their drive letter.
struct CrossDriveCase {
    std::string name;
    std::function<void(MemoryFileSystem&)> extra; // added to C:\Data on top of a.txt and Sub\b.txt
    std::string reference;
    Strings unmatched; // what follows the marker line
    std::string summary; // the whole summary
    // These count the walk of E: and not the reference, so extra entries on C: leave them as they
    // are. The drive root case sets its own because it has one directory more: the root, Data and
    // Sub make 3.
    CounterCaptions counters { "Directory: 2/2", "Files: 2/2", "Directory: 0/2", "Files: 0/2" };
    friend void PrintTo(const CrossDriveCase& c, std::ostream* out) { *out << c.name; }
};

// One unmatched entry is enough to change the first sentence of the summary to the form with
// damaged counts, even though both counts are then 0.
const CrossDriveCase crossDriveCases[] = {
    { "SameTreeMatches", [](MemoryFileSystem&) {}, "C:\\Data", {},
        "On drive E: scaned 7 Bytes and it has no errors on directory or file structure.\r\n"
        "Compared drive C: don't have any files or directory that don't match!" },
    { "MissingOnTheDiscIsUnmatched",
        [](MemoryFileSystem& fs) {
            // An unmatched directory does not stand for what lies below it: New, c.txt and
            // New\n.txt are listed separately, which makes the 3 in the summary.
            fs.addDir("C:\\Data\\New\\");
            fs.addFile("C:\\Data\\New\\n.txt", 1);
            fs.addFile("C:\\Data\\c.txt", 1);
        },
        "C:\\Data", { "C:\\Data\\New\\", "C:\\Data\\c.txt", "C:\\Data\\New\\n.txt" },
        "On E: drive scaned 7 Bytes.\r\nYou have 0. directory and 0. file(s) that are damaged !\r\n"
        "Compared drive C: have 3 files or directory that don't match!" },
    // Case counts: A.TXT is not a.txt.
    { "CaseSensitive", [](MemoryFileSystem& fs) { fs.addFile("C:\\Data\\A.TXT", 1); }, "C:\\Data",
        { "C:\\Data\\A.TXT" },
        "On E: drive scaned 7 Bytes.\r\nYou have 0. directory and 0. file(s) that are damaged !\r\n"
        "Compared drive C: have 1 files or directory that don't match!" },
    // A drive root as reference: the whole disc against the whole reference drive.
    { "DriveRoot", [](MemoryFileSystem&) {}, "C:\\", {},
        "On drive E: scaned 7 Bytes and it has no errors on directory or file structure.\r\n"
        "Compared drive C: don't have any files or directory that don't match!",
        { "Directory: 3/3", "Files: 2/2", "Directory: 0/3", "Files: 0/2" } },
};

// The parameter comes in through WithParamInterface because CompareTest already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class CrossDriveTest : public CompareTest, public ::testing::WithParamInterface<CrossDriveCase> { };

TEST_P(CrossDriveTest, ComparesPathsBelowTheDrive)
{
    const CrossDriveCase& c = GetParam();
    dataOn("E");
    dataOn("C");
    c.extra(fs);
    reference.set(c.reference);
    ASSERT_TRUE(run(Command::FullCompare));
    // The disc is undamaged in these cases, so nothing stands above the marker and the whole list
    // can be compared exactly.
    Strings expected { marker };
    expected.insert(expected.end(), c.unmatched.begin(), c.unmatched.end());
    EXPECT_EQ(state.failed.items(), expected);
    EXPECT_EQ(lastSummary(), c.summary);
    EXPECT_EQ(commands.counters(), c.counters);
}

INSTANTIATE_TEST_SUITE_P(
    References, CrossDriveTest, ::testing::ValuesIn(crossDriveCases), [](const auto& item) { return item.param.name; });

TEST_F(CompareTest, AFailureTheScanRecordedIsNotAppendedAgain)
{
    dataOn("E");
    dataOn("C");
    // Only the copy on E: fails, at its first byte; the reference's a.txt stays readable.
    fs.at("E:\\Data\\a.txt").faults.readErrorAt = 0;
    reference.set("C:\\Data");
    ASSERT_TRUE(run(Command::FullCompare));
    // The scan's failure stands above the marker, and C:\Data\a.txt does not follow below it. That
    // is why the summary counts 1 damaged file but 0 entries that don't match. The failed file's 3
    // bytes are still part of the 7.
    EXPECT_EQ(state.failed.items(), (Strings { "E:\\Data\\a.txt", marker }));
    EXPECT_EQ(commands.counters(), counters("Directory: 2/2", "Files: 1/2", "Directory: 0/2", "Files: 1/2"));
    EXPECT_EQ(lastSummary(),
        "On E: drive scaned 7 Bytes.\r\nYou have 0. directory and 1. file(s) that are damaged !\r\n"
        "Compared drive C: have 0 files or directory that don't match!");
}

TEST_F(CompareTest, AReferencePathMissingOnTheDiscLeavesEveryEntryUnmatched)
{
    // E:\Data is left out on purpose: the reference exists, but the same path on the disc does
    // not.
    dataOn("C");
    reference.set("C:\\Data");
    ASSERT_TRUE(run(Command::SizeCompare));
    // The walk and the pass each fail the missing root.
    EXPECT_EQ(state.failed.items(),
        (Strings { "E:\\Data\\", "E:\\Data\\", marker, "C:\\Data\\Sub\\", "C:\\Data\\a.txt", "C:\\Data\\Sub\\b.txt" }));
    // Failure records are looked up by position in the failed list. The marker takes a position
    // without having a record, so the unmatched entries after it show whether the positions still
    // line up.
    EXPECT_EQ(reasons(),
        (Strings { "E:\\Data\\ listing", "E:\\Data\\ listing", marker + " -", "C:\\Data\\Sub\\ unmatched",
            "C:\\Data\\a.txt unmatched", "C:\\Data\\Sub\\b.txt unmatched" }));
    EXPECT_EQ(commands.counters(), counters("Directory: 1/2", "Files: 0/1", "Directory: 1/2", "Files: 1/1"));
    EXPECT_EQ(lastSummary(),
        "On E: drive scaned 0 Bytes.\r\nYou have 1. directory and 1. file(s) that are damaged !\r\n"
        "Compared drive C: have 3 files or directory that don't match!");
}

TEST_F(CompareTest, TheScanRootStaysAsItIsThroughoutBothWalks)
{
    dataOn("E");
    dataOn("C");
    reference.set("C:\\Data");
    for (Command command : { Command::FullCompare, Command::SizeCompare }) {
        std::set<std::string> roots;
        // Sampling at each yield catches a root that is changed for one walk and put back
        // afterwards, which a check after the run would miss. The callback refers to this round's
        // set, so it is set again before each run.
        view.onYield = [&](int) { roots.insert(state.scanRoot); };
        ASSERT_TRUE(run(command));
        EXPECT_EQ(roots, std::set<std::string> { "E:\\" });
        // Each walk still had its own root: the disc below the reference's path, then C:\Data.
        EXPECT_EQ(state.passed.items(), (Strings { "E:\\Data\\Sub\\", "E:\\Data\\a.txt", "E:\\Data\\Sub\\b.txt" }));
        EXPECT_EQ(state.workList.items(), (Strings { "C:\\Data\\Sub\\", "C:\\Data\\a.txt", "C:\\Data\\Sub\\b.txt" }));
        EXPECT_EQ(lastSummary(),
            "On drive E: scaned 7 Bytes and it has no errors on directory or file structure.\r\n"
            "Compared drive C: don't have any files or directory that don't match!");
    }
}

TEST_F(CompareTest, AStopDuringTheWalkSkipsEveryLaterPhaseAndTheNextCompareRunsInFull)
{
    dataOn("E");
    dataOn("C");
    // This file has no partner on E:, so it tells the two runs apart: a skipped comparison leaves
    // it out, a full one lists it.
    fs.addFile("C:\\Data\\extra", 1);
    reference.set("C:\\Data");
    stopWhenActivityIs("Scaning directory structure ...");
    // A stopped compare still counts as run here, since run() is true whenever the command
    // produced a summary.
    ASSERT_TRUE(run(Command::FullCompare));
    EXPECT_TRUE(stopped);
    // The marker is appended even though the stop came before the reference was listed.
    EXPECT_EQ(state.failed.items(), Strings { marker });
    EXPECT_TRUE(state.workList.empty());
    EXPECT_FALSE(commands.lastOutcome().compared);
    EXPECT_TRUE(commands.lastOutcome().stopped);
    // Nothing was compared: the summary must not read as a match.
    EXPECT_EQ(lastSummary(),
        "On drive E: scaned 0 Bytes and it has no errors on directory or file structure.\r\n"
        "Compared drive C: compare was not completed!");
    EXPECT_FALSE(state.stopRequested);
    EXPECT_EQ(state.scanRoot, "E:\\");

    // The yield callback is still set, but the stopped flag from the first run makes it return at
    // once, so this run goes to its end.
    ASSERT_TRUE(run(Command::FullCompare));
    EXPECT_EQ(state.failed.items(), (Strings { marker, "C:\\Data\\extra" }));
    EXPECT_TRUE(commands.lastOutcome().compared);
    EXPECT_EQ(lastSummary(),
        "On E: drive scaned 7 Bytes.\r\nYou have 0. directory and 0. file(s) that are damaged !\r\n"
        "Compared drive C: have 1 files or directory that don't match!");
}

// The question names the drive being scanned, not the reference's (CompareStopQuestion has all
// three compares).
TEST_F(CompareTest, AStopDuringTheListingEndsTheCompareUncompared)
{
    dataOn("E");
    dataOn("C");
    reference.set("C:\\Data");
    stopWhenActivityIs(LoadingCompareActivity);
    ASSERT_TRUE(run(Command::SizeCompare));
    // Exactly one question is expected: the callback presses STOP a single time, however many
    // yields show the same text.
    EXPECT_EQ(boxes.confirms, Strings { "Do you wish terminate scaning drive E: ?" });
    EXPECT_FALSE(commands.lastOutcome().compared);
    EXPECT_EQ(state.failed.items(), Strings { marker });
    EXPECT_EQ(state.scanRoot, "E:\\");
}

TEST_F(CompareTest, AStopDuringTheComparisonEndsItAfterTheEntryInHand)
{
    dataOn("E");
    // The reference holds none of the names on E:, so each of its ten files is unmatched and the
    // failed list grows by one for every entry compared.
    fs.addDir("C:\\Data\\");
    for (int i = 0; i < 10; ++i)
        fs.addFile("C:\\Data\\u" + std::to_string(i), 1);
    reference.set("C:\\Data");
    // STOP once u1 has been listed as not found: u2 is the entry in hand then.
    stopWhenLastListed(ComparingActivity, &state.failed, "C:\\Data\\u1");
    ASSERT_TRUE(run(Command::FullCompare));
    ASSERT_TRUE(stopped);
    // The entry in hand is finished; no later entry is listed.
    EXPECT_EQ(state.failed.items(), (Strings { marker, "C:\\Data\\u0", "C:\\Data\\u1", "C:\\Data\\u2" }));
    EXPECT_FALSE(commands.lastOutcome().compared);
    // The 7 Bytes show that the scan of E: was finished before the stop; only the comparison is
    // reported as incomplete.
    EXPECT_EQ(lastSummary(),
        "On E: drive scaned 7 Bytes.\r\nYou have 0. directory and 0. file(s) that are damaged !\r\n"
        "Compared drive C: compare was not completed!");
    EXPECT_FALSE(state.stopRequested);

    view.onYield = nullptr;
    ASSERT_TRUE(run(Command::FullCompare));
    // The marker and the ten unmatched files make 11.
    EXPECT_EQ(state.failed.count(), 11u);
    EXPECT_TRUE(commands.lastOutcome().compared);
}

TEST_F(CompareTest, AReferenceThatCannotBeListedShowsItsMessageAndComparesNothing)
{
    dataOn("E");
    dataOn("C");
    fs.addFile("C:\\Data\\extra", 1);
    // Sub fails when its listing begins, before any file of C:\Data has reached the work list.
    // That is why a.txt and extra are missing from the list checked below, although they lie
    // directly in Data.
    fs.at("C:\\Data\\Sub\\").faults.listFirstError = WinError::AccessDenied;
    reference.set("C:\\Data");
    ASSERT_TRUE(run(Command::FullCompare));
    // The message names the reference directory that was asked for, not the Sub below it that
    // failed.
    EXPECT_EQ(boxes.plains, Strings { "Something is wrong with C:\\Data\\ ...\r\nTerminating current process ." });
    // An entry for extra would appear here if the comparison had still been made with a partial
    // listing.
    EXPECT_EQ(state.failed.items(), Strings { marker });
    // Entries listed before the failure stay.
    EXPECT_EQ(state.workList.items(), Strings { "C:\\Data\\Sub\\" });
    EXPECT_FALSE(commands.lastOutcome().compared);
    // Nobody pressed STOP: a listing failure ends the command with the same outcome as a stop, and
    // stopRequested is false again afterwards.
    EXPECT_TRUE(commands.lastOutcome().stopped);
    EXPECT_EQ(lastSummary(),
        "On drive E: scaned 7 Bytes and it has no errors on directory or file structure.\r\n"
        "Compared drive C: compare was not completed!");
    EXPECT_FALSE(state.stopRequested);
    EXPECT_EQ(commands.scanCaption(), IdleCaption);
}

TEST_F(CompareTest, TheMarkerIsAppendedOnEveryRunAndTheGaugeMoves)
{
    fs.addDir("C:\\Data\\");
    for (int i = 0; i < 8; ++i)
        fs.addFile("C:\\Data\\u" + std::to_string(i), 1);
    // An empty Data on E: keeps the scan free of failures, so the marker is the first entry.
    // Without it the missing root would be listed above the marker.
    fs.addDir("E:\\Data\\");
    reference.set("C:\\Data");
    ASSERT_TRUE(run(Command::SizeCompare));
    ASSERT_TRUE(run(Command::SizeCompare));
    // One marker and eight files make 9 after two runs; a list that was not emptied in between
    // would hold 18.
    EXPECT_EQ(state.failed.count(), 9u);
    EXPECT_EQ(state.failed[0], marker);
    // 1/8 rounds to 12, 3/8 to 38 (halves to even), the last to 100, and step 18 puts it to 0.
    const auto& p = view.progress();
    // 12 is the value that proves the rounding: 12.5 would become 13 if halves went up, while 37.5
    // gives 38 either way.
    EXPECT_NE(std::find(p.begin(), p.end(), 12), p.end());
    EXPECT_NE(std::find(p.begin(), p.end(), 38), p.end());
    EXPECT_EQ(p.back(), 0);
}

TEST_F(CompareTest, NoReferenceNoCompare)
{
    // Built without the reference argument the fixture passes, on the same state and engine. The
    // drive is configured, so the general guard allows a start and only the compare guard refuses.
    ScanCommands noReference(state, engine, boxes);
    EXPECT_TRUE(noReference.canStart());
    EXPECT_FALSE(noReference.canStartCompare());
    // The run methods are called without asking the guard first: they have to refuse by
    // themselves, and without showing a summary.
    EXPECT_FALSE(noReference.runFullCompare());
    EXPECT_FALSE(noReference.runSizeCompare());
    EXPECT_TRUE(boxes.informations.empty());
}

// A file system whose open throws, as a platform error that is not recorded in the lists would.
class ThrowingFileSystem final : public FileSystem {
public:
    // The wrapped file system is not owned and has to outlive this object.
    explicit ThrowingFileSystem(FileSystem& inner)
        : m_inner(inner)
    {
    }
    // Listing is passed on unchanged so that the walk finds its files and the command gets as far
    // as opening one.
    int listFirst(const std::string& p, ListedEntry& r) override { return m_inner.listFirst(p, r); }
    int listNext(ListedEntry& r) override { return m_inner.listNext(r); }
    void listClose(ListedEntry& r) override { m_inner.listClose(r); }
    bool isDirectory(const std::string& p) override { return m_inner.isDirectory(p); }
    std::unique_ptr<OpenFile> openRead(const std::string&) override { throw std::runtime_error("out of memory"); }

private:
    FileSystem& m_inner;
};

TEST_F(CompareTest, AnErrorThatEndsTheCommandLeavesTheButtonIdleAndTheRootAsItWas)
{
    dataOn("E");
    reference.set("E:\\Data");
    ThrowingFileSystem throwing(fs);
    // The second engine works on the fixture's state, clock and boxes, so the checks below see
    // what the failed command left there. The run() helper would use the fixture's own commands
    // and the file system that does not throw.
    ScanEngine throwingEngine(state, throwing, clock, boxes);
    ScanCommands failing(state, throwingEngine, boxes, &reference);
    // The exception has to reach the caller unchanged; the checks after it show that the caption,
    // the root and the stop flag are in order although the command did not reach its normal end.
    EXPECT_THROW(failing.runFullCompare(), std::runtime_error);
    EXPECT_EQ(failing.scanCaption(), IdleCaption);
    EXPECT_EQ(state.scanRoot, "E:\\");
    EXPECT_FALSE(state.stopRequested);
    EXPECT_TRUE(boxes.informations.empty());
    // Another command may start on the same object after the exception.
    EXPECT_TRUE(failing.canStart());
}

} // namespace
} // namespace orbitest::test
