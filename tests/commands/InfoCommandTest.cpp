// The info command: what the drive holds, in words, read only; through its row it clears what the
// last run left, lists nothing, asks the front end about the drive being scanned and passes.
#include "CommandsFixture.h"

#include "commands/info/InfoCommand.h"

namespace orbitest::test {
namespace {

// One drive state and the exact text expected for it. The name also becomes the suffix of the
// generated test through the lambda at the end of the suite, so it must be unique there and hold
// no spaces.
struct InfoCase {
    std::string name;
    DriveFacts facts;
    std::string summary;
    // GoogleTest finds this through the argument's type and prints the case name in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const InfoCase& c, std::ostream* out) { *out << c.name; }
};

class InfoSummary : public ::testing::TestWithParam<InfoCase> { };

// The whole text is compared, so the order of the sentences, the \r\n between them and the lack of
// one at the end all count. The drive letter is an argument of its own; the facts don't carry it.
TEST_P(InfoSummary, SaysWhatTheDriveHolds)
{
    EXPECT_EQ(infoSummary(GetParam().facts, 'E'), GetParam().summary);
}

// Facts left out of a case keep their defaults, and their sentences must vanish. The mapped folder
// has no file system, label, size or device line, and its mediumError text stands where the medium
// would. The empty drive has a medium but no mediumBytes, so its last line ends without a size in
// brackets.
INSTANTIATE_TEST_SUITE_P(Drives, InfoSummary,
    ::testing::Values(
        InfoCase { "AMountedDisc",
            { .mountPoint = "/media/disc",
                .fileSystem = "iso9660",
                .label = "BACKUP_2024",
                .usedBytes = 734003200,
                .device = "/dev/sr0",
                .medium = "/dev/sr0",
                .mediumBytes = 734330880 },
            "Drive E: is mounted at /media/disc.\r\nFile system: iso9660.\r\nVolume label: BACKUP_2024.\r\n"
            "Size used: 734003200 Bytes.\r\nDevice: /dev/sr0.\r\nSurface scan reads: /dev/sr0 (734330880 Bytes)." },
        InfoCase { "AMappedFolder",
            { .mountPoint = "/home/me/disc1", .mediumError = "drive E: is a folder, not a whole medium" },
            "Drive E: is the folder /home/me/disc1.\r\nSurface scan reads nothing: drive E: is a folder, not a whole "
            "medium." },
        InfoCase { "AnEmptyDrive", { .medium = "/dev/sr0" },
            "Drive E: is not ready: nothing is mounted there.\r\nSurface scan reads: /dev/sr0." }),
    [](const ::testing::TestParamInfo<InfoCase>& param) { return param.param.name; });

// Answers with fixed facts, and notes which drive it was asked about.
struct FixedFrontEnd final : FrontEnd {
    DriveFacts driveFacts(char drive) override
    {
        // Noted on every call, so an empty list proves that the front end was not asked at all.
        asked.push_back(drive);
        return facts;
    }
    DriveFacts facts;
    std::vector<char> asked;
};

class InfoCommandTest : public CommandsFixture {
protected:
    // Runs the command through its table row without asking canStart first, so a null front end
    // reaches the row's run itself.
    CommandOutcome runInfo(FrontEnd* frontEnd)
    {
        CommandSet set { commands, nullptr, nullptr, nullptr, frontEnd };
        return commandRow(Command::Info).run(set, CommandRequest(Command::Info));
    }
};

TEST_F(InfoCommandTest, ListsNothingAndSaysWhatTheDriveHolds)
{
    // The read error at offset 0 makes the full scan list a failed file. Without something left
    // over from a run, the checks for empty lists below would prove nothing.
    fs.addFile("E:\\a.txt", 10).faults.readErrorAt = 0;
    ASSERT_TRUE(run(Command::FullScan));
    ASSERT_FALSE(state.failed.empty());
    FixedFrontEnd frontEnd;
    frontEnd.facts = { .mountPoint = "/media/disc", .fileSystem = "udf", .medium = "/dev/sr0" };

    const CommandOutcome outcome = runInfo(&frontEnd);

    // Comparing the whole list also catches a second question about the same drive.
    EXPECT_EQ(frontEnd.asked, std::vector<char> { 'E' });
    EXPECT_EQ(outcome.summary, infoSummary(frontEnd.facts, 'E'));
    EXPECT_EQ(outcome.verdict, ExitStatus::Passed);
    EXPECT_TRUE(outcome.completed);
    EXPECT_TRUE(state.passed.empty()) << "the last run's lists are not this run's";
    EXPECT_TRUE(state.failed.empty());
    EXPECT_TRUE(state.failures.records().empty());
    EXPECT_EQ(commands.counters(), counters("Directory: 0/0", "Files: 0/0", "Directory: 0/0", "Files: 0/0"));
    EXPECT_EQ(boxes.informations.back(), outcome.summary);
    EXPECT_EQ(state.activity(), DoneActivity);
    EXPECT_EQ(commands.frame().scanCaption(), IdleCaption);
}

TEST_F(InfoCommandTest, DoesNotStartWithoutAFrontEndOrADrive)
{
    // A set built from the commands alone has no front end, which is enough to refuse the start.
    EXPECT_FALSE(commandRow(Command::Info).canStart(CommandSet { commands }));
    // Run despite that refusal, the row must still return an empty summary rather than use the
    // null pointer.
    EXPECT_TRUE(runInfo(nullptr).summary.empty());
    FixedFrontEnd frontEnd;
    // Now the front end is there but the drive is not: the row must give up before asking about
    // it.
    state.settings.drive.clear();
    EXPECT_TRUE(runInfo(&frontEnd).summary.empty());
    EXPECT_TRUE(frontEnd.asked.empty());
}

} // namespace
} // namespace orbitest::test
