// The directory-structure, size and full scans: counters and summaries for trees that differ
// only in data, then the frame's behaviour around a stop.

#include "CommandsFixture.h"

#include <functional>

namespace orbitest::test {
namespace {

struct ScanCase {
    std::string name;
    std::function<void(MemoryFileSystem&)> tree;
    Command command;
    CounterCaptions counters;
    std::string summary;
    // Defined inside the struct, this is found only through its argument, which is how GoogleTest
    // looks it up to print a failing row.
    friend void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }
};

// Four directories with two subdirectories each make 12; the root is counted too, so a clean scan
// shows 13/13.
void twelveDirectories(MemoryFileSystem& fs)
{
    for (int i = 0; i < 4; ++i) {
        const std::string top = "E:\\D" + std::to_string(i) + "\\";
        fs.addDir(top);
        fs.addDir(top + "A\\");
        fs.addDir(top + "B\\");
    }
}

// One failing directory lies in the root and one two levels down, with different errors, to show
// that both count alike and that the walk goes on after them. The total becomes 12 + 2 + the root
// = 15, of which 13 pass.
void twelveDirectoriesTwoFailing(MemoryFileSystem& fs)
{
    twelveDirectories(fs);
    fs.addDir("E:\\BAD1\\").faults.listFirstError = WinError::AccessDenied;
    fs.addDir("E:\\D2\\A\\BAD2\\").faults.listFirstError = WinError::IoDevice;
}

void twoDirectoriesTenFiles(MemoryFileSystem& fs)
{
    fs.addDir("E:\\A\\");
    fs.addDir("E:\\B\\");
    // 123456 bytes in all, one file of them over one block.
    for (int i = 0; i < 9; ++i)
        fs.addFile("E:\\F" + std::to_string(i), 1000);
    // 114,456 bytes: 55 full blocks of 2048 and a last one of 1,816.
    fs.addFile("E:\\BIG", 123456 - 9000);
}

// The open fails from the first attempt on, so the size is never counted: the full scan and the
// size scan both report 0 bytes and one failed file.
void rootWithUnreadableFile(MemoryFileSystem& fs)
{
    fs.addFile("E:\\BROKEN", 5000).faults.openFailsFrom = 1;
}

void rootWithFileThatCannotBeRead(MemoryFileSystem& fs)
{
    // The first block of 2048 bytes can be read and the second fails. The size scan reads no
    // content and so passes the same file.
    fs.addFile("E:\\BROKEN", 5000).faults.readErrorAt = 2048;
}

void noDisc(MemoryFileSystem& fs)
{
    // The fault goes on the root itself, which is already in the file system. The root still
    // counts as passed besides its failure, hence 1/2 in both directory counters.
    fs.at("E:\\").faults.listFirstError = WinError::NotReady;
}

// GOOD passes although a file in it fails, so with the root the directories are 2 of 3 passed.
// Only the 10 bytes of "ok" are counted, because "gone" fails at its open.
void failingDirectoryAndFile(MemoryFileSystem& fs)
{
    fs.addDir("E:\\GOOD\\");
    fs.addFile("E:\\GOOD\\ok", 10);
    fs.addDir("E:\\BAD\\").faults.listFirstError = WinError::AccessDenied;
    fs.addFile("E:\\GOOD\\gone", 10).faults.openFailsFrom = 1;
}

// firstWords must end in a space. It is a parameter because the full scan begins with "On drive "
// and the size scan with "ON drive ".
std::string cleanFileScan(const char* firstWords, const std::string& bytes)
{
    return std::string(firstWords) + "E: scaned " + bytes
        + " Bytes and it has no errors on directory or file structure.";
}

// The captions stand in the order passed directories, passed files, failed directories, failed
// files. The number after the slash is passed plus failed, so it is the same in both captions of a
// kind: 13/15 goes with 2/15.
const ScanCase scanCases[] = {
    { "TwelveReadableDirectories", twelveDirectories, Command::DirectoryStructure,
        { "Directory: 13/13", "Files: 0/0", "Directory: 0/13", "Files: 0/0" },
        "Drive E: has no errors on directory structure." },
    { "TwelveReadableTwoFailing", twelveDirectoriesTwoFailing, Command::DirectoryStructure,
        { "Directory: 13/15", "Files: 0/0", "Directory: 2/15", "Files: 0/0" },
        "On E: drive you have 2. directory that are damaged !" },
    { "NoDiscDirectories", noDisc, Command::DirectoryStructure,
        { "Directory: 1/2", "Files: 0/0", "Directory: 1/2", "Files: 0/0" },
        "On E: drive you have 1. directory that are damaged !" },
    { "TwoDirectoriesTenFilesFull", twoDirectoriesTenFiles, Command::FullScan,
        { "Directory: 3/3", "Files: 10/10", "Directory: 0/3", "Files: 0/10" }, cleanFileScan("On drive ", "123456") },
    { "TwoDirectoriesTenFilesSize", twoDirectoriesTenFiles, Command::SizeScan,
        { "Directory: 3/3", "Files: 10/10", "Directory: 0/3", "Files: 0/10" }, cleanFileScan("ON drive ", "123456") },
    { "RootWithUnreadableFileFull", rootWithUnreadableFile, Command::FullScan,
        { "Directory: 1/1", "Files: 0/1", "Directory: 0/1", "Files: 1/1" },
        "On E: drive scaned 0 Bytes.\r\nYou have 0. directory and 1. file(s) that are damaged !" },
    { "RootWithUnreadableFileSize", rootWithUnreadableFile, Command::SizeScan,
        { "Directory: 1/1", "Files: 0/1", "Directory: 0/1", "Files: 1/1" },
        "On E: drive scaned 0 Bytes.\r\nYou have 0. directory and 1. file(s) that are damaged !" },
    // Measured but not readable: failed, and its size still counts.
    { "FileThatCannotBeReadFull", rootWithFileThatCannotBeRead, Command::FullScan,
        { "Directory: 1/1", "Files: 0/1", "Directory: 0/1", "Files: 1/1" },
        "On E: drive scaned 5000 Bytes.\r\nYou have 0. directory and 1. file(s) that are damaged !" },
    { "FileThatCannotBeReadSize", rootWithFileThatCannotBeRead, Command::SizeScan,
        { "Directory: 1/1", "Files: 1/1", "Directory: 0/1", "Files: 0/1" }, cleanFileScan("ON drive ", "5000") },
    { "FailingDirectoryAndFile", failingDirectoryAndFile, Command::FullScan,
        { "Directory: 2/3", "Files: 1/2", "Directory: 1/3", "Files: 1/2" },
        "On E: drive scaned 10 Bytes.\r\nYou have 1. directory and 1. file(s) that are damaged !" },
    // The pass fails the root a second time, and that second failure counts as a failed entry.
    { "NoDiscFull", noDisc, Command::FullScan, { "Directory: 1/2", "Files: 0/1", "Directory: 1/2", "Files: 1/1" },
        "On E: drive scaned 0 Bytes.\r\nYou have 1. directory and 1. file(s) that are damaged !" },
};

// CommandsFixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScanCaseTest : public CommandsFixture, public ::testing::WithParamInterface<ScanCase> { };

TEST_P(ScanCaseTest, CountersSummaryAndFrame)
{
    const ScanCase& c = GetParam();
    c.tree(fs);
    ASSERT_TRUE(run(c.command));
    EXPECT_EQ(commands.counters(), c.counters);
    // Comparing the whole list also proves that exactly one box was shown.
    EXPECT_EQ(boxes.informations, Strings { c.summary });
    EXPECT_EQ(commands.lastOutcome().summary, c.summary);
    EXPECT_FALSE(commands.lastOutcome().stopped);
    EXPECT_EQ(commands.scanCaption(), IdleCaption);
    // One change to running and one back, with nothing in between.
    EXPECT_EQ(observer.captions, (Strings { RunningCaption, IdleCaption }));
    EXPECT_EQ(state.activity(), DoneActivity);
    EXPECT_FALSE(state.stopRequested);
    EXPECT_EQ(state.scanRoot, "E:\\");
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ScanCaseTest, ::testing::ValuesIn(scanCases), [](const auto& item) { return item.param.name; });

TEST_F(CommandsFixture, CountersStartAtZeroAndTheDirectoryScanResetsFiles)
{
    // Before the first command not even the root is counted.
    EXPECT_EQ(commands.counters(), counters("Directory: 0/0", "Files: 0/0", "Directory: 0/0", "Files: 0/0"));
    twoDirectoriesTenFiles(fs);
    ASSERT_TRUE(run(Command::FullScan));
    EXPECT_EQ(commands.counters().passedFiles, "Files: 10/10");
    ASSERT_TRUE(run(Command::DirectoryStructure));
    EXPECT_EQ(commands.counters(), counters("Directory: 3/3", "Files: 0/0", "Directory: 0/3", "Files: 0/0"));
    // Every command tells the observer all four.
    ASSERT_EQ(observer.counters.size(), 8u);
    // Two commands with four calls each: the second command's calls are 4 to 7, and the size check
    // above keeps these indexes in range.
    EXPECT_EQ(observer.counters[4], std::make_pair(Counter::PassedDirectories, std::string("Directory: 3/3")));
    EXPECT_EQ(observer.counters[7], std::make_pair(Counter::FailedFiles, std::string("Files: 0/0")));
}

// A file that had to be read from memory is still checked; the summary stays as it is, and a
// plain box after it says which file it was.
TEST_F(CommandsFixture, AFileReadFromMemoryIsNamedInABoxAfterTheSummary)
{
    fs.addFile("E:\\mapped", 10).faults.pagesStay = true;
    ASSERT_TRUE(run(Command::FullScan));
    EXPECT_EQ(boxes.informations, Strings { cleanFileScan("On drive ", "10") });
    EXPECT_EQ(boxes.plains,
        Strings { "E:\\mapped was read from memory, not from the disc: its cached pages could not be dropped." });

    // The boxes gather over all runs of a test, so the full scan's box has to go before the size
    // scan is judged.
    boxes.plains.clear();
    ASSERT_TRUE(run(Command::SizeScan)); // reads nothing, so nothing to say
    EXPECT_TRUE(boxes.plains.empty());
}

TEST_F(CommandsFixture, TheFileScansShowTheirActivityDuringThePass)
{
    fs.addFile("E:\\f", 10);
    ASSERT_TRUE(run(Command::SizeScan));
    // Other activities come before and after, so the text is searched for rather than expected at
    // a fixed place.
    EXPECT_NE(std::find(view.activities.begin(), view.activities.end(), SizeScanActivity), view.activities.end());
    ASSERT_TRUE(run(Command::FullScan));
    EXPECT_NE(std::find(view.activities.begin(), view.activities.end(), FullScanActivity), view.activities.end());
    EXPECT_EQ(view.activities.back(), DoneActivity);
}

// A stop during the walk: the pass visits nothing, counters and summary still come, the stop
// request is cleared, and the next command runs in full.
TEST_F(CommandsFixture, StopDuringTheWalkThenTheNextCommandRunsInFull)
{
    twelveDirectories(fs);
    for (int i = 0; i < 12; ++i)
        fs.addFile("E:\\D1\\f" + std::to_string(i), 100);
    stopWhenActivityIs("Scaning directory structure ...");
    ASSERT_TRUE(run(Command::FullScan));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(commands.lastOutcome().stopped);
    EXPECT_FALSE(state.stopRequested);
    // No file was visited, so none of the 1,200 bytes are counted.
    EXPECT_EQ(state.totalBytes, 0);
    EXPECT_EQ(commands.scanCaption(), IdleCaption);
    ASSERT_EQ(boxes.confirms, Strings { "Do you wish terminate scaning drive E: ?" });
    EXPECT_EQ(boxes.informations.size(), 1u);

    // This run passes through the same walk activity, but the stop is not confirmed a second time.
    ASSERT_TRUE(run(Command::FullScan));
    EXPECT_FALSE(commands.lastOutcome().stopped);
    EXPECT_EQ(commands.counters(), counters("Directory: 13/13", "Files: 12/12", "Directory: 0/13", "Files: 0/12"));
    EXPECT_EQ(lastSummary(), cleanFileScan("On drive ", "1200"));
}

// A stop during the read of a file: that file is in neither list and named, the counters count
// what the lists hold, and the summary and the activity say that not everything was checked.
struct StoppedScanCase {
    const char* name;
    Command command;
    const char* stopAt; // the activity at whose first yield STOP is confirmed
    const char* summary;
    const char* passedFiles;
};

void PrintTo(const StoppedScanCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoppedScan : public CommandsFixture, public ::testing::WithParamInterface<StoppedScanCase> { };

TEST_P(StoppedScan, NeverReadsAsACleanPass)
{
    const StoppedScanCase& c = GetParam();
    fs.addDir("E:\\D\\");
    fs.addFile("E:\\D\\a", 100);
    fs.addFile("E:\\D\\big", 20480);
    fs.addFile("E:\\D\\z", 100);
    stopWhenActivityIs(c.stopAt);
    ASSERT_TRUE(run(c.command));
    EXPECT_TRUE(commands.lastOutcome().stopped);
    EXPECT_EQ(lastSummary(), c.summary);
    EXPECT_EQ(commands.counters().passedFiles, c.passedFiles);
    EXPECT_EQ(state.activity(), "Stopped: not every entry checked.");
    EXPECT_EQ(std::count(state.passed.begin(), state.passed.end(), "E:\\D\\big"), 0);
    EXPECT_TRUE(state.failed.empty());
    EXPECT_TRUE(state.failures.records().empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, StoppedScan,
    ::testing::Values(StoppedScanCase { "FullScanDuringARead", Command::FullScan, "Testing big ...",
                          "On drive E: scaned 20580 Bytes and it has no errors on directory or file structure.\r\n"
                          "E:\\D\\big was not finished: the stop came during its read.\r\n"
                          "The scan was stopped: not every entry was checked!",
                          "Files: 1/1" },
        StoppedScanCase { "SizeScanBeforeTheFiles", Command::SizeScan, "Doing Size scan ...",
            "ON drive E: scaned 0 Bytes and it has no errors on directory or file structure.\r\n"
            "The scan was stopped: not every entry was checked!",
            "Files: 0/0" },
        StoppedScanCase { "DirectoryScan", Command::DirectoryStructure, "Scaning directory structure ...",
            "Drive E: has no errors on directory structure.\r\nThe scan was stopped: not every entry was checked!",
            "Files: 0/0" }),
    [](const auto& item) { return std::string(item.param.name); });

TEST_F(CommandsFixture, AnsweringNoLeavesTheRunAlone)
{
    twoDirectoriesTenFiles(fs);
    boxes.answer = false;
    // STOP once the scan has passed an entry, answered No.
    view.onYield = [this](int) {
        if (boxes.confirms.empty() && !state.passed.empty()) {
            EXPECT_EQ(pressStop(), ScanClickResult::StopDeclined);
        }
    };
    ASSERT_TRUE(run(Command::SizeScan));
    EXPECT_EQ(boxes.confirms.size(), 1u);
    EXPECT_FALSE(commands.lastOutcome().stopped);
    EXPECT_EQ(commands.counters().passedFiles, "Files: 10/10");
}

// Ctrl+O, the hidden menu or the popup pressed during a yield of a running command.
TEST_F(CommandsFixture, ACommandStartedInsideARunningOneDoesNothing)
{
    twoDirectoriesTenFiles(fs);
    // With a reference set, a refused compare cannot be put down to a missing one.
    reference.set("E:\\");
    // Counts the refusals to prove that the hook ran; without a yield, the checks inside it would
    // pass unnoticed.
    int refused = 0;
    view.onYield = [&](int) {
        for (Command other : { Command::DirectoryStructure, Command::SizeScan, Command::FullScan, Command::FullCompare,
                 Command::SizeCompare }) {
            EXPECT_FALSE(canStart(other));
            // run() is called although canStart() said no, since the refusal must hold for a
            // caller that does not ask first.
            refused += run(other) ? 0 : 1;
        }
    };
    ASSERT_TRUE(run(Command::FullScan));
    EXPECT_GT(refused, 0);
    EXPECT_EQ(boxes.informations.size(), 1u);
    EXPECT_EQ(observer.captions, (Strings { RunningCaption, IdleCaption }));
    // The same counters as for a full scan left alone: the refused commands neither reset nor
    // added to them.
    EXPECT_EQ(commands.counters(), counters("Directory: 3/3", "Files: 10/10", "Directory: 0/3", "Files: 0/10"));
    // The hook refers to the local "refused", so it is removed before that goes out of scope.
    view.onYield = nullptr;
    EXPECT_TRUE(commands.canStart());
}

} // namespace
} // namespace orbitest::test
