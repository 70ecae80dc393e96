#include "EngineFixture.h"

namespace orbitest::test {
namespace {

class DirectoryWalk : public EngineFixture { };

TEST_F(DirectoryWalk, GaugeFollowsTheShareOfTheWorkList)
{
    for (const char* d : { "A\\", "B\\", "C\\", "D\\", "E\\", "F\\", "G\\" })
        fs.addDir(std::string("X:\\") + d);
    engine.scanDirectoryStructure();
    // 8 entries that stop growing once the root is listed: 1/8, 2/8, ... of 100, then 0.
    EXPECT_EQ(view.progress(), (std::vector<int> { 12, 25, 38, 50, 62, 75, 88, 100, 0 }));
    EXPECT_EQ(state.activity(), "Done.");
}

TEST_F(DirectoryWalk, NoDiscFailsTheRootAndKeepsItInTheWorkList)
{
    fs.at("X:\\").faults.listFirstError = 21;
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.workList), Strings { "X:\\" });
    EXPECT_TRUE(state.passed.empty());
    EXPECT_EQ(list(state.failed), Strings { "X:\\" });
    EXPECT_EQ(view.progress(), (std::vector<int> { 100, 0 }));
    EXPECT_EQ(view.activities, (Strings { "Scaning directory structure ...", "Done." }));
}

// Not ready once the root was listed: the disc was taken out. Nothing fails; the walk ends and
// names the directory it could not list and those after it as not checked.
TEST_F(DirectoryWalk, NotReadyAfterTheRootIsADiscTakenOut)
{
    fs.addDir("X:\\A\\");
    fs.addDir("X:\\B\\");
    fs.addDir("X:\\A\\C\\");
    fs.at("X:\\A\\").faults.listFirstError = 21;
    engine.scanDirectoryStructure();
    EXPECT_TRUE(state.failed.empty());
    EXPECT_EQ(list(state.passed), (Strings { "X:\\A\\", "X:\\B\\" }));
    EXPECT_TRUE(state.mediumGone);
    EXPECT_EQ(state.notChecked, (Strings { "X:\\A\\", "X:\\B\\" }));
}

TEST_F(DirectoryWalk, TheRootsFirstEntryIsAcceptedWithoutTheNameCheck)
{
    fs.addDir("X:\\tab\there\\");
    fs.addDir("X:\\del\x7f\\");
    fs.addDir("X:\\tab\there\\sub\\");
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.passed), (Strings { "X:\\tab\there\\" }));
    // Every other path with a control character is refused, also below the accepted one.
    EXPECT_EQ(list(state.failed), (Strings { "X:\\del\x7f\\", "X:\\tab\there\\sub\\" }));
}

TEST_F(DirectoryWalk, AFailedDirectoryLeavesAndTheNextOneMovesUp)
{
    fs.addDir("X:\\A\\");
    fs.addDir("X:\\B\\").faults.listFirstError = 5;
    fs.addDir("X:\\C\\");
    fs.addDir("X:\\C\\D\\");
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.workList), (Strings { "X:\\", "X:\\A\\", "X:\\C\\", "X:\\C\\D\\" }));
    EXPECT_EQ(list(state.passed), (Strings { "X:\\A\\", "X:\\C\\", "X:\\C\\D\\" }));
    EXPECT_EQ(list(state.failed), Strings { "X:\\B\\" });
}

TEST_F(DirectoryWalk, AListingErrorMidDirectoryKeepsTheSubdirectoriesFoundBefore)
{
    auto& a = fs.addDir("X:\\A\\");
    fs.addDir("X:\\A\\B\\");
    fs.addDir("X:\\A\\C\\");
    fs.addDir("X:\\A\\B\\E\\");
    a.faults.listNextErrorAfter = 2; // ".", then "..", B and the error
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.failed), Strings { "X:\\A\\" });
    EXPECT_EQ(list(state.workList), (Strings { "X:\\", "X:\\A\\B\\", "X:\\A\\B\\E\\" }));
    EXPECT_EQ(list(state.passed), (Strings { "X:\\A\\B\\", "X:\\A\\B\\E\\" }));
}

TEST_F(DirectoryWalk, FilesNeverEnterAList)
{
    fs.addFile("X:\\f", 10);
    fs.addDir("X:\\A\\");
    fs.addFile("X:\\A\\g", 10);
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.passed), Strings { "X:\\A\\" });
    EXPECT_TRUE(state.failed.empty());
}

// Failed existence checks are counted over the whole walk. The first starts the count,
// Turns more are tolerated, and the next one marks the directory being listed at that moment.
struct TurnsCase {
    std::int32_t turns;
    int vanishing; // vanishing directories, spread one per parent
    Strings expectedFailed; // directories failed by the count
};

void PrintTo(const TurnsCase& c, std::ostream* out)
{
    *out << "Turns " << c.turns << ", " << c.vanishing << " vanishing";
}

class TurnsRule : public EngineFixture, public ::testing::WithParamInterface<TurnsCase> { };

TEST_P(TurnsRule, MarksTheDirectoryBeingListedAfterTurnsMoreFailures)
{
    state.settings.turns = GetParam().turns;
    // P0..P5 each hold a good directory G and then, in the first ones, a vanishing V.
    for (int i = 0; i < 6; ++i) {
        const std::string p = "X:\\P" + std::to_string(i) + "\\";
        fs.addDir(p);
        fs.addDir(p + "G\\");
        if (i < GetParam().vanishing)
            fs.addDir(p + "V\\").faults.vanish = true;
    }
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.failed), GetParam().expectedFailed);
    for (const auto& failed : GetParam().expectedFailed) {
        EXPECT_EQ(state.passed.indexOf(failed), -1);
        EXPECT_EQ(state.workList.indexOf(failed), -1);
    }
    // The good subdirectory found before the failure stays and is listed.
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(state.passed.indexOf("X:\\P" + std::to_string(i) + "\\G\\"), -1) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnsRule,
    ::testing::Values(TurnsCase { 1, 2, {} }, // two failures only drop
        TurnsCase { 1, 3, { "X:\\P2\\" } }, // the third marks P2
        TurnsCase { 1, 6, { "X:\\P2\\", "X:\\P5\\" } }, // count restarts
        TurnsCase { 3, 4, {} }, TurnsCase { 3, 5, { "X:\\P4\\" } }, // the fifth marks P4
        TurnsCase { 0, 2, { "X:\\P1\\" } }, // the second
        TurnsCase { -4, 2, { "X:\\P1\\" } }));

TEST_F(DirectoryWalk, AMarkedDirectoryFailsEvenWhenItsListingEndsNormally)
{
    state.settings.turns = 0;
    fs.addDir("X:\\A\\");
    fs.addDir("X:\\A\\V1\\").faults.vanish = true;
    fs.addDir("X:\\B\\");
    fs.addDir("X:\\B\\V2\\").faults.vanish = true; // last entry of B: the next step is the end
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.failed), Strings { "X:\\B\\" });
    EXPECT_EQ(list(state.workList), (Strings { "X:\\", "X:\\A\\" }));
}

TEST_F(DirectoryWalk, AFailedCheckOfTheFirstEntryIsNotCounted)
{
    state.settings.turns = 0;
    fs.addDir("X:\\V\\").faults.vanish = true; // first entry of the root: dropped, not counted
    fs.addDir("X:\\A\\");
    fs.addDir("X:\\A\\W\\").faults.vanish = true; // starts the count
    engine.scanDirectoryStructure();
    EXPECT_TRUE(state.failed.empty());
    EXPECT_EQ(list(state.passed), Strings { "X:\\A\\" });
}

TEST_F(DirectoryWalk, StopEndsAfterTheEntryInHandAndKeepsAcceptedDirectories)
{
    fs.addDir("X:\\A\\");
    fs.addDir("X:\\B\\");
    fs.addDir("X:\\A\\C\\");
    // Press STOP while the root's second entry is handled.
    view.onYield = [&](int) {
        if (state.currentEntry.name == "B")
            state.stopRequested = true;
    };
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.passed), (Strings { "X:\\A\\", "X:\\B\\" }));
    EXPECT_EQ(list(state.workList), (Strings { "X:\\", "X:\\A\\", "X:\\B\\" }));
    EXPECT_EQ(state.activity(), "Done.");
    EXPECT_EQ(state.gauge.progress(), 0);
    EXPECT_EQ(fs.closedSearches, 1);
    EXPECT_TRUE(state.stopRequested); // no walk clears it
}

TEST_F(DirectoryWalk, StopAlreadySetVisitsNothing)
{
    fs.addDir("X:\\A\\");
    state.stopRequested = true;
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.workList), Strings { "X:\\" });
    EXPECT_TRUE(state.passed.empty());
    EXPECT_EQ(fs.closedSearches, 0);
}

TEST_F(DirectoryWalk, ASecondWalkStartsFromEmptyLists)
{
    fs.addDir("X:\\A\\");
    engine.scanDirectoryStructure();
    state.failed.append("left over");
    engine.scanDirectoryStructure();
    EXPECT_EQ(list(state.workList), (Strings { "X:\\", "X:\\A\\" }));
    EXPECT_EQ(list(state.passed), Strings { "X:\\A\\" });
    EXPECT_TRUE(state.failed.empty());
}

} // namespace
} // namespace orbitest::test
