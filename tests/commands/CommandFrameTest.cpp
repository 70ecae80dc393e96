// The one start guard, and a stop during a run.

#include "CommandsFixture.h"

namespace orbitest::test {
namespace {

// Checks when a command may start and what a click on the scan button does. One table of drive
// settings is put to the frame, the commands, the command table and the button, which must agree
// on each row. Two further tests click the button: an idle click leads to the menu, a click during
// a run to the stop question. The running click is made from the view's yield callback, so it
// lands inside the command that run() is still executing.
struct DriveCase {
    std::string name;
    std::string drive;
    std::string scanRoot;
    bool configured;
    friend void PrintTo(const DriveCase& c, std::ostream* out) { *out << c.name; }
};

// The drive must be a letter and the root must be set: "1" with "1:\\" has a root but no letter,
// the last row a letter but no root.
const DriveCase driveCases[] = {
    { "UpperCase", "E", "E:\\", true },
    { "LowerCase", "e", "e:\\", true },
    { "NulIsNoDrive", std::string(1, '\0'), "", false },
    { "NulWithStaleRoot", std::string(1, '\0'), "E:\\", false },
    { "Empty", "", "", false },
    { "Digit", "1", "1:\\", false },
    { "Space", " ", " :\\", false },
    // A settings load that failed after the drive but before the root.
    { "DriveWithoutRoot", "E", "", false },
};

class DriveGuardTest : public CommandsFixture, public ::testing::WithParamInterface<DriveCase> { };

TEST_P(DriveGuardTest, EveryEntryPointObeysTheOneGuard)
{
    const DriveCase& c = GetParam();
    fs.addFile("E:\\f", 1);
    state.settings.drive = c.drive;
    state.scanRoot = c.scanRoot;
    reference.set("E:\\");
    EXPECT_EQ(commands.frame().driveConfigured(), c.configured);
    EXPECT_EQ(commands.canStart(), c.configured);
    for (Command command : { Command::DirectoryStructure, Command::SizeScan, Command::FullScan, Command::FullCompare,
             Command::SizeCompare }) {
        EXPECT_EQ(canStart(command), c.configured);
        EXPECT_EQ(run(command), c.configured);
    }
    if (!c.configured) {
        EXPECT_TRUE(boxes.informations.empty());
        EXPECT_TRUE(observer.captions.empty());
        EXPECT_EQ(view.yields, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drives, DriveGuardTest, ::testing::ValuesIn(driveCases), [](const auto& item) { return item.param.name; });

// A command announces the drive it scans once, as it starts and before "STOP!" (the window's worker
// names it in the stop question); a compare announces the scanned drive, not its reference's.
TEST_F(CommandsFixture, EveryCommandAnnouncesTheDriveItScansAsItStarts)
{
    fs.addDir("E:\\A\\");
    fs.addDir("C:\\Data\\");
    reference.set("C:\\Data");
    ASSERT_TRUE(run(Command::FullCompare));
    EXPECT_EQ(observer.startedDrives, "E");
    EXPECT_EQ(observer.captionsAtStart, std::vector<std::size_t> { 0 });
    state.settings.drive = "C";
    state.scanRoot = "C:\\";
    ASSERT_TRUE(run(Command::DirectoryStructure));
    EXPECT_EQ(observer.startedDrives, "EC");
    EXPECT_EQ(observer.captionsAtStart, (std::vector<std::size_t> { 0, 2 }));
}

TEST_F(CommandsFixture, AStopDuringTheWalkEndsItStoppedAndNamesTheScannedDrive)
{
    fs.addDir("E:\\A\\");
    std::vector<ScanClickResult> results;
    // STOP once A has been accepted into the pass list, before it is listed.
    view.onYield = [&](int) {
        if (results.empty() && !state.passed.empty() && state.passed[state.passed.count() - 1] == "E:\\A\\") {
            EXPECT_TRUE(commands.frame().running());
            EXPECT_EQ(commands.scanCaption(), RunningCaption);
            boxes.answer = false;
            results.push_back(pressStop());
            EXPECT_FALSE(state.stopRequested);
            boxes.answer = true;
            results.push_back(pressStop());
            EXPECT_TRUE(state.stopRequested);
        }
    };
    ASSERT_TRUE(run(Command::DirectoryStructure));
    EXPECT_EQ(
        results, (std::vector<ScanClickResult> { ScanClickResult::StopDeclined, ScanClickResult::StopRequested }));
    EXPECT_EQ(boxes.confirms, Strings(2, "Do you wish terminate scaning drive E: ?"));
    EXPECT_TRUE(commands.lastOutcome().stopped);
    EXPECT_FALSE(state.stopRequested);
    // Stopped in the root's listing: A, its first entry, was accepted but never listed.
    EXPECT_EQ(commands.counters(), counters("Directory: 2/2", "Files: 0/0", "Directory: 0/2", "Files: 0/0"));
    // The summary does not read as a clean pass.
    EXPECT_EQ(lastSummary(),
        "Drive E: has no errors on directory structure.\r\nThe scan was stopped: not every entry was checked!");
    EXPECT_EQ(state.activity(), "Stopped: not every entry checked.");
}

} // namespace
} // namespace orbitest::test
