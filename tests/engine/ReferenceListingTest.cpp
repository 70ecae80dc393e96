#include "EngineFixture.h"

namespace orbitest::test {
namespace {

class ReferenceListing : public EngineFixture {
protected:
    // R\ holds directories A and B and file f; A holds directory C and file g; C holds file h.
    void buildReference()
    {
        fs.addDir("X:\\R\\");
        fs.addDir("X:\\R\\A\\");
        fs.addDir("X:\\R\\B\\");
        fs.addFile("X:\\R\\f", 1);
        fs.addDir("X:\\R\\A\\C\\");
        fs.addFile("X:\\R\\A\\g", 1);
        fs.addFile("X:\\R\\A\\C\\h", 1);
    }
};

TEST_F(ReferenceListing, ListsDirectoriesBreadthFirstThenFilesByDirectory)
{
    buildReference();
    state.workList.append("whatever was there");
    state.setActivity("Loading files for compare ...");
    engine.listCompareTree("X:\\R\\");
    EXPECT_EQ(list(state.workList),
        (Strings { "X:\\R\\A\\", "X:\\R\\B\\", "X:\\R\\A\\C\\", "X:\\R\\f", "X:\\R\\A\\g", "X:\\R\\A\\C\\h" }));
    EXPECT_TRUE(boxes.plains.empty());
    EXPECT_FALSE(state.stopRequested);
    EXPECT_EQ(state.activity(), "Loading files for compare ...");
    // After the last directory: 4 directories (the root included) of 4 + 3 files.
    const auto& p = view.progress();
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[p.size() - 2], 57);
    EXPECT_EQ(p.back(), 0);
    EXPECT_EQ(state.gauge.color(), GaugeColor::Yellow);
    EXPECT_TRUE(state.passed.empty());
    EXPECT_TRUE(state.failed.empty());
}

TEST_F(ReferenceListing, ARootWithOnlyDotsGivesNothingButShowsThem)
{
    fs.addDir("X:\\R\\");
    engine.listCompareTree("X:\\R\\");
    EXPECT_TRUE(state.workList.empty());
    EXPECT_NE(std::find(view.activities.begin(), view.activities.end(), "Searching . ..."), view.activities.end());
    EXPECT_NE(std::find(view.activities.begin(), view.activities.end(), "Searching .. ..."), view.activities.end());
}

TEST_F(ReferenceListing, StopAlreadySetSearchesNothing)
{
    buildReference();
    state.setActivity("Loading files for compare ...");
    state.stopRequested = true;
    engine.listCompareTree("X:\\R\\");
    EXPECT_TRUE(state.workList.empty());
    EXPECT_EQ(fs.closedSearches, 0);
    EXPECT_EQ(state.activity(), "Loading files for compare ...");
    EXPECT_EQ(state.gauge.progress(), 0);
}

TEST_F(ReferenceListing, DirectoryNamesEndingInDotAreListedWithTheirTree)
{
    // As the directory walk walks them: a reference "draft." is compared like any directory.
    fs.addDir("X:\\R\\");
    fs.addDir("X:\\R\\x.\\");
    fs.addFile("X:\\R\\x.\\in", 1);
    fs.addFile("X:\\R\\y.", 1);
    engine.listCompareTree("X:\\R\\");
    EXPECT_EQ(list(state.workList), (Strings { "X:\\R\\x.\\", "X:\\R\\y.", "X:\\R\\x.\\in" }));
}

struct FailureCase {
    std::string name;
    std::string where; // the directory that fails
    bool atStart; // ListFirst fails, else ListNext after its first entries
    Strings listed; // workList afterwards
    std::string message; // the ending of the message's first line
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListingFailure : public ReferenceListing, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(ListingFailure, ShowsOneMessageNamingTheRootAndStops)
{
    const FailureCase& c = GetParam();
    buildReference();
    auto& faults = fs.at(c.where).faults;
    const auto inject = [&faults, atStart = c.atStart] {
        if (atStart)
            faults.listFirstError = 1117;
        else
            faults.listNextErrorAfter = 2; // "..", then its first real entry
    };
    // The root fails from the start; a deeper directory only once the file phase has begun,
    // so that the directory phase gets through it.
    if (c.where == "X:\\R\\")
        inject();
    else
        view.onYield = [&](int) {
            if (state.activity().rfind("Looking", 0) == 0)
                inject();
        };
    engine.listCompareTree("X:\\R\\");
    ASSERT_EQ(boxes.plains.size(), 1u);
    EXPECT_EQ(boxes.plains[0], "Something is wrong with X:\\R\\" + c.message + "\r\nTerminating current process .");
    EXPECT_TRUE(state.stopRequested);
    EXPECT_EQ(list(state.workList), c.listed);
    EXPECT_EQ(state.gauge.progress(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingFailure,
    ::testing::Values(FailureCase { "RootCannotStart", "X:\\R\\", true, {}, " ..." },
        FailureCase { "DirectoryErrorInPhaseOne", "X:\\R\\", false, { "X:\\R\\A\\" }, " ." },
        FailureCase { "FileListingCannotStart", "X:\\R\\A\\", true,
            { "X:\\R\\A\\", "X:\\R\\B\\", "X:\\R\\A\\C\\", "X:\\R\\f" }, " ." },
        FailureCase { "FileErrorKeepsFilesFetchedBefore", "X:\\R\\A\\C\\", false,
            { "X:\\R\\A\\", "X:\\R\\B\\", "X:\\R\\A\\C\\", "X:\\R\\f", "X:\\R\\A\\g", "X:\\R\\A\\C\\h" }, " ." }),
    [](const ::testing::TestParamInfo<FailureCase>& item) { return item.param.name; });

} // namespace
} // namespace orbitest::test
