// The rescue as the ninth command, through its row of the command table over a memory disc and a
// memory target: the frame around it (caption, counters, summary box, "Done."), the lists filled
// as the copies are made with a failure record for each file not copied whole, the wait setting
// as the slow-read limit, a STOP at a yield, and the guard.
#include "RescueFixture.h"

#include "commands/CommandTexts.h"
#include "commands/LossSummary.h"
#include "support/InFrameCommands.h"

namespace orbitest::test {
namespace {

using Strings = std::vector<std::string>;

class RescueInFrameTest : public RescueFixture, protected InFrameCommands {
protected:
    RescueInFrameTest()
        : InFrameCommands(listing, clock)
    {
    }

    CommandOutcome runRescue()
    {
        CommandRequest asked(Command::Rescue);
        asked.rescue = { &target, &disc, "/media/rescued", {} };
        return runRow(asked);
    }
};

TEST_F(RescueInFrameTest, FillsTheListsAndCountsAsTheFullScan)
{
    directory("X:\\d\\");
    file("X:\\a.txt", "hello");
    DiscFile& damaged = file("X:\\d\\b.bin", std::string(8 * KiB, 'b'));
    damaged.bad.push_back({ 2 * KiB, 2 * KiB });
    file("X:\\d\\c.txt", "charlie").refusal = SourceRefusal::LeavesDrive;

    const CommandOutcome outcome = runRescue();
    ASSERT_FALSE(outcome.summary.empty());
    EXPECT_TRUE(outcome.completed);
    ASSERT_TRUE(outcome.rescue);
    EXPECT_EQ(outcome.rescue->partial, 1);
    EXPECT_EQ(state.passed.items(), (Strings { "X:\\a.txt", "X:\\d\\" }));
    EXPECT_EQ(state.failed.items(), (Strings { "X:\\d\\b.bin", "X:\\d\\c.txt" }));
    EXPECT_EQ(kinds(), (Strings { "rescued-partly", "not-copied" }));
    EXPECT_EQ(state.failures.details(*state.failures.find(0)).offset, 2 * KiB);
    EXPECT_EQ(
        commands.counters(), (CounterCaptions { "Directory: 2/2", "Files: 1/3", "Directory: 0/2", "Files: 2/3" }));
    ASSERT_EQ(boxes.informations.size(), 1u);
    EXPECT_EQ(boxes.informations.front(), outcome.summary);
    EXPECT_EQ(outcome.summary.rfind("On X: drive rescued ", 0), 0u) << outcome.summary;
    EXPECT_NE(outcome.summary.find(" to /media/rescued."), std::string::npos) << outcome.summary;
    EXPECT_EQ(commands.scanCaption(), IdleCaption);
    EXPECT_EQ(state.activity(), DoneActivity);
    EXPECT_EQ(outcome.verdict, ExitStatus::Failed);
}

TEST_F(RescueInFrameTest, AHealthyTreeFailsNothing)
{
    file("X:\\a.txt", "hello");
    const CommandOutcome outcome = runRescue();
    EXPECT_EQ(outcome.verdict, ExitStatus::Passed);
    EXPECT_EQ(lastLine(outcome.summary), "All 1 files copied whole.");
}

// A read slower than the wait setting is skipped past in the first pass, as the full scan fails a
// block for it; one the setting allows is read at once.
TEST_F(RescueInFrameTest, TheWaitSettingIsTheSlowReadLimit)
{
    DiscFile& slow = file("X:\\slow.bin", std::string(1024 * KiB, 's'));
    slow.slow.push_back({ 0, 64 * KiB, 1'500'000'000 });
    state.settings.waitSeconds = 1;
    (void)runRescue();
    const std::int64_t firstReadLength = slow.reads.at(0).length;
    EXPECT_GT(slow.reads.at(1).offset, firstReadLength) << "a read over the limit is skipped past";

    DiscFile& again = file("X:\\slow2.bin", std::string(1024 * KiB, 's'));
    again.slow.push_back({ 0, 64 * KiB, 1'500'000'000 });
    state.settings.waitSeconds = 2;
    (void)runRescue();
    EXPECT_EQ(again.reads.at(1).offset, again.reads.at(0).length) << "a read within the limit is not skipped";
}

// What the target refused fails the file as the target's (not-written), never as damage of the disc:
// the loss says nothing is damaged, and the summary names what the target did not take.
TEST_F(RescueInFrameTest, WhatTheTargetRefusedIsNoDamageOfTheDisc)
{
    file("X:\\a.txt", "hello");
    file("X:\\mine.txt", std::string(100'000, 'm'));
    target.nodes["mine.txt"].data = "the user's own";

    const CommandOutcome outcome = runRescue();

    EXPECT_EQ(state.failed.items(), (Strings { "X:\\mine.txt" }));
    EXPECT_EQ(kinds(), (Strings { "not-written" }));
    EXPECT_EQ(lossSummary(lossOf(state)), "");
    EXPECT_EQ(outcome.rescue->bytesLost, 0);
    EXPECT_EQ(outcome.rescue->bytesNotWritten, 100'000);
    EXPECT_EQ(lastLine(outcome.summary), "1 files the target folder refused: 100000 Bytes not written !");
    EXPECT_EQ(rescueVerdict(*outcome.rescue), ExitStatus::NotWritten);
    EXPECT_EQ(target.data("mine.txt"), "the user's own");
}

TEST_F(RescueInFrameTest, AStopAtAYieldEndsTheRescueWithItsSummary)
{
    for (int i = 0; i < 5; ++i)
        file("X:\\f" + std::to_string(i) + ".txt", "content");
    state.unfinished = "X:\\earlier scan's stop"; // left by the command before
    // STOP once f1 has been rescued.
    view.onYield = [this](int) {
        if (!state.passed.empty() && state.passed[state.passed.count() - 1] == "X:\\f1.txt")
            state.stopRequested = true;
    };
    const CommandOutcome outcome = runRescue();
    expectEndedByTheStop(outcome, "Rescue was not completed!");
    EXPECT_LT(outcome.rescue->whole, 5);
    EXPECT_EQ(state.passed.items(), (Strings { "X:\\f0.txt", "X:\\f1.txt" })) << "no later file is rescued";
}

TEST_F(RescueInFrameTest, NothingRunsWithoutATargetOrADrive)
{
    file("X:\\a.txt", "hello");
    CommandRequest asked(Command::Rescue);
    EXPECT_TRUE(runRow(asked).summary.empty()) << "no target folder";
    state.settings.drive = "";
    EXPECT_FALSE(rowCanStart(Command::Rescue));
    EXPECT_TRUE(runRescue().summary.empty()) << "no drive";
    EXPECT_TRUE(boxes.informations.empty());
    EXPECT_FALSE(target.has("a.txt"));
}

} // namespace
} // namespace orbitest::test
