/*
 * Checks the rounding of percentages, the gauge, the observed string list and the entry name check
 * by calling each directly, mostly with tables of inputs and expected results. The last two tests
 * drive the engine through the fixture instead: they make a directory's listing fail and compare
 * the work, pass and fail lists afterwards. There the order of calls matters, since scanFiles
 * works on what scanDirectoryStructure left in the lists, and a fault set between the two calls
 * hits the file pass alone.
 */
#include "EngineFixture.h"

namespace orbitest::test {
namespace {

struct RoundCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest allows there.
    const char* name;
    double part, whole;
    long long expected;
    friend void PrintTo(const RoundCase& c, std::ostream* out) { *out << c.part << '/' << c.whole; }
};

class RoundPercent : public ::testing::TestWithParam<RoundCase> { };

TEST_P(RoundPercent, RoundsHalfToEven)
{
    EXPECT_EQ(roundPercent(GetParam().part, GetParam().whole), GetParam().expected);
}

// Eighths are exact in binary, so these are true halves: 1/8 is 12.5 and goes down to 12, 3/8 is
// 37.5 and goes up to 38. Thirds show ordinary rounding, and 5/4 shows that the result is not
// capped at 100.
INSTANTIATE_TEST_SUITE_P(Cases, RoundPercent,
    ::testing::Values(RoundCase { .name = "OneEighth", .part = 1, .whole = 8, .expected = 12 },
        RoundCase { .name = "ThreeEighths", .part = 3, .whole = 8, .expected = 38 },
        RoundCase { .name = "Whole", .part = 8, .whole = 8, .expected = 100 },
        RoundCase { .name = "FiveEighths", .part = 5, .whole = 8, .expected = 62 },
        RoundCase { .name = "SevenEighths", .part = 7, .whole = 8, .expected = 88 },
        RoundCase { .name = "OneThirdDown", .part = 1, .whole = 3, .expected = 33 },
        RoundCase { .name = "TwoThirdsUp", .part = 2, .whole = 3, .expected = 67 },
        RoundCase { .name = "MoreThanWhole", .part = 5, .whole = 4, .expected = 125 },
        RoundCase { .name = "Nothing", .part = 0, .whole = 7, .expected = 0 }),
    [](const auto& item) { return std::string(item.param.name); });

TEST(RoundHalfEven, RoundsBothSignsToTheNearestAndHalvesToEven)
{
    // Only an exact half goes to the even neighbour: 2.5 gives 2, but 2.5001 gives 3. Below zero
    // the rule is the same, so -2.5 gives -2 and -2.6 gives -3.
    for (const auto& [x, expected] :
        std::vector<std::pair<double, long long>> { { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 2.4999, 2 }, { 2.5001, 3 },
            { -0.5, 0 }, { -1.5, -2 }, { -2.5, -2 }, { -2.6, -3 }, { -3.0, -3 }, { 7.0, 7 } })
        EXPECT_EQ(roundHalfEven(x), expected) << x;
}

TEST(Gauge, ClampsToZeroAndHundred)
{
    Gauge g;
    g.setProgress(250);
    EXPECT_EQ(g.progress(), 100);
    g.setProgress(-3);
    EXPECT_EQ(g.progress(), 0);
    g.setProgress(42);
    EXPECT_EQ(g.progress(), 42);
}

// The file pass works the gauge out again only where the percentage can change: that place must
// never lie past the first part that changes it (a step of the gauge would be missed), and not
// far before it either.
TEST(NextPercentAt, NeverPassesTheFirstPartThatChangesThePercentage)
{
    for (const std::int64_t whole :
        std::vector<std::int64_t> { 1, 3, 7, 8, 200, 2047, 5000, 100'003, 3LL << 30, (1LL << 50) + 12'345 }) {
        const auto percentOf = [whole](std::int64_t part) {
            return roundPercent(static_cast<double>(part), static_cast<double>(whole));
        };
        // Each round jumps to the percentage the found part gives, not to percent + 1, because
        // small wholes skip values: a whole of 3 goes 0, 33, 67, 100.
        for (long long percent = 0; percent < 100;) {
            // The first part past the percentage, by bisection (the percentage only grows).
            std::int64_t low = 0;
            // The whole itself gives 100, which is above every percent the loop tries, so the
            // search range always holds an answer.
            std::int64_t high = whole;
            while (low < high) {
                const std::int64_t mid = low + (high - low) / 2;
                if (percentOf(mid) > percent)
                    high = mid;
                else
                    low = mid + 1;
            }
            const std::int64_t at = nextPercentAt(percent, whole);
            EXPECT_LE(at, low) << percent << " of " << whole;
            // The slack is 3 parts plus a share that grows with the whole: 3 for 3 << 30, but 2048
            // + 3 = 2051 for the largest whole here.
            EXPECT_GE(at, low - 3 - whole / (1LL << 39)) << percent << " of " << whole;
            percent = percentOf(low);
        }
    }
}

// Writes each notification as a letter, with the index where there is one, so that a single string
// comparison checks kind, position and order together.
struct ListEvents final : ListObserver {
    void appended(std::size_t i) override { log += "a" + std::to_string(i); }
    void removed(std::size_t i) override { log += "r" + std::to_string(i); }
    void cleared() override { log += "c"; }
    void lastSelected() override { log += "s"; }
    std::string log;
};

TEST(StringList, TellsItsObserverEveryChange)
{
    StringList l;
    ListEvents events;
    l.setObserver(&events);
    l.append("a");
    l.append("b");
    l.append("a");
    l.selectLast();
    l.removeAt(0);
    l.removeAt(7); // outside the list: nothing happens
    l.clear();
    // The second "a" is reported at its own index 2, and removeAt(7) leaves no trace between r0
    // and c.
    EXPECT_EQ(events.log, "a0a1a2sr0c");
}

TEST(StringList, IndexOfFindsTheFirstEqualEntryBelowTheLimit)
{
    StringList l;
    for (const char* s : { "X:\\A\\", "X:\\a\\", "X:\\A\\" })
        l.append(s);
    EXPECT_EQ(l.indexOf("X:\\A\\"), 0);
    EXPECT_EQ(l.indexOf("X:\\a\\"), 1);
    // The limit is exclusive: with 1 only index 0 is searched, so the entry at index 1 is not
    // found. The comparison also tells upper from lower case.
    EXPECT_EQ(l.indexOf("X:\\a\\", 1), -1);
    EXPECT_EQ(l.indexOf("X:\\B\\"), -1);
}

struct NameCase {
    const char* title;
    std::string path;
    std::string checked; // "_?_" when refused
};

void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.title;
}

class NameCheck : public ::testing::TestWithParam<NameCase> { };

TEST_P(NameCheck, AcceptsPrintableUtf8AndUpperCasesAsciiOnly)
{
    EXPECT_EQ(checkEntryName(GetParam().path), GetParam().checked);
}

// Some literals are split because a hex escape takes in every hex digit after it: "\xb7a" would be
// read as one escape, not as a byte and the letter a. In "\xbcller" the l already ends the escape.
INSTANTIATE_TEST_SUITE_P(Names, NameCheck,
    ::testing::Values(NameCase { "Ascii", "e:\\data\\Draft.", "E:\\DATA\\DRAFT." },
        NameCase { "AsciiPunctuation", " !~{}", " !~{}" }, NameCase { "Empty", "", "" },
        NameCase { "Latin", "X:\\Fotos M\xc3\xbcller", "X:\\FOTOS M\xc3\xbcLLER" },
        NameCase { "ThreeAndFourBytes",
            "X:\\\xe5\x86\x99\xf0\x9f\x93\xb7"
            "a",
            "X:\\\xe5\x86\x99\xf0\x9f\x93\xb7"
            "A" },
        NameCase { "PrivateUseBackslash",
            "X:\\a\xef\x81\x9c"
            "b",
            "X:\\A\xef\x81\x9c"
            "B" },
        NameCase { "NoBreakSpace",
            "X:\\a\xc2\xa0"
            "b",
            "X:\\A\xc2\xa0"
            "B" },
        NameCase { "Tab", "X:\\a\tb", RefusedName }, NameCase { "Escape", "X:\\a\x1b[31m", RefusedName },
        NameCase { "Delete", "X:\\a\x7f", RefusedName }, NameCase { "C1Control", "X:\\a\xc2\x85", RefusedName },
        NameCase { "Latin1Byte", "X:\\M\xfcller", RefusedName },
        NameCase { "CutOffAtTheEnd", "X:\\a\xe5\x86", RefusedName },
        NameCase { "Overlong", "X:\\a\xc0\xaf", RefusedName },
        NameCase { "Surrogate", "X:\\a\xed\xa0\x80", RefusedName },
        NameCase { "BeyondUnicode", "X:\\a\xf4\x90\x80\x80", RefusedName }),
    [](const auto& item) { return std::string(item.param.title); });

// A directory that fails leaves the lists it stood in for the fail list; the scan root, which
// never stands in the pass list, stays at the head of the work list.
class FailedDirectory : public EngineFixture { };

TEST_F(FailedDirectory, TheRootGoesToTheFailListAndStaysInTheWorkList)
{
    for (bool afterAWalk : { false, true }) {
        SCOPED_TRACE(afterAWalk ? "in the file pass" : "in the directory walk");
        // Both rounds share one fixture, so the first round's fault must be lifted before the
        // second can walk the root. The fail list then holds the root once, not twice, as the new
        // walk starts the lists afresh.
        fs.at("X:\\").faults.listFirstError = 0;
        if (afterAWalk) {
            fs.addDir("X:\\A\\");
            engine.scanDirectoryStructure();
        }
        fs.at("X:\\").faults.listFirstError = 1117; // an I/O error (not ready after a walk is a disc taken out)
        if (afterAWalk)
            engine.scanFiles(false);
        else
            engine.scanDirectoryStructure();
        EXPECT_EQ(list(state.failed), Strings { "X:\\" });
        EXPECT_EQ(state.workList[0], "X:\\");
        EXPECT_EQ(list(state.passed), afterAWalk ? Strings { "X:\\A\\" } : Strings {});
    }
}

TEST_F(FailedDirectory, ALaterDirectoryLeavesThePassAndWorkListsAndTheWalkGoesOn)
{
    for (const char* d : { "X:\\A\\", "X:\\B\\", "X:\\C\\" })
        fs.addDir(d);
    fs.addFile("X:\\A\\file", 1);
    fs.addFile("X:\\C\\file", 1);
    engine.scanDirectoryStructure();
    fs.at("X:\\B\\").faults.listFirstError = 1117;
    engine.scanFiles(false);
    EXPECT_EQ(list(state.workList), (Strings { "X:\\", "X:\\A\\", "X:\\C\\" }));
    EXPECT_EQ(list(state.passed), (Strings { "X:\\A\\", "X:\\C\\", "X:\\A\\file", "X:\\C\\file" }));
    EXPECT_EQ(list(state.failed), Strings { "X:\\B\\" });
}

} // namespace
} // namespace orbitest::test
