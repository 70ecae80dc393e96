// The progress line's cut to the terminal's width, and its note of a read that waits for the disc.
#include "cli/TerminalView.h"

#include <gtest/gtest.h>

namespace orbitest::cli {
namespace {

struct CutCase {
    std::string name;
    std::string line;
    std::size_t width;
    std::string expected;
    friend void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }
};

class ProgressLineCut : public ::testing::TestWithParam<CutCase> { };

// Never in the middle of a character: a cut one would show as a stray byte (U+FFFD) or eat the
// terminal's next output.
TEST_P(ProgressLineCut, EndsAfterTheLastWholeCharacterThatFits)
{
    EXPECT_EQ(fitToWidth(GetParam().line, GetParam().width), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ProgressLineCut,
    ::testing::Values(CutCase { "ShortLineKept", "[ 5%] a", 10, "[ 5%] a" },
        CutCase { "AsciiCutAtWidth", "abcdef", 4, "abcd" },
        CutCase { "TwoByteCharacterAcrossTheEdge", "ab\xC3\xA9", 3, "ab" },
        CutCase { "TwoByteCharacterThatFits", "ab\xC3\xA9z", 4, "ab\xC3\xA9" },
        CutCase { "ThreeByteCharacterAcrossTheEdge", "a\xE6\x97\xA5\xE6\x9C\xAC", 5, "a\xE6\x97\xA5" },
        CutCase { "FourByteCharacterAcrossTheEdge", "a\xF0\x9F\x92\xBF", 4, "a" },
        CutCase { "ReplacementCharactersStayWhole", "x\xEF\xBF\xBD\xEF\xBF\xBD", 6, "x\xEF\xBF\xBD" }),
    [](const auto& item) { return item.param.name; });

// A read that hangs on a damaged disc is named on the progress line from its first whole second,
// so that a run that seems to stand still says why.
TEST(ProgressLineWaitNote, NamesTheWholeSecondsOfAWaitFromTheFirst)
{
    constexpr std::int64_t Second = 1'000'000'000;
    EXPECT_EQ(waitNote(0), "");
    EXPECT_EQ(waitNote(Second - 1), "") << "a read shorter than a second is no wait";
    EXPECT_EQ(waitNote(Second), "(waiting for the disc: 1 s)");
    EXPECT_EQ(waitNote(61 * Second + Second / 2), "(waiting for the disc: 61 s)");
}

} // namespace
} // namespace orbitest::cli
