// The one rule for printable text: a well-formed UTF-8 character that is no control character.
// Entry names are refused by it and reports replace what it rejects, so a sequence it wrongly
// took as printable would reach a terminal or a JSON report as it is.
#include "engine/PrintableText.h"
#include "engine/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace orbitest::test {
namespace {

struct Utf8Case {
    const char* name;
    std::string_view bytes;
    std::size_t sequence; // utf8SequenceLength at 0
    std::size_t printable; // printableCharacterLength at 0

    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class PrintableText : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(PrintableText, TakesOnlyWellFormedCharactersThatAreNoControls)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(utf8SequenceLength(c.bytes, 0), c.sequence);
    EXPECT_EQ(printableCharacterLength(c.bytes, 0), c.printable);
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(Engine, PrintableText,
    ::testing::Values(Utf8Case { "Letter", "A"sv, 1, 1 }, Utf8Case { "Space", " "sv, 1, 1 },
        Utf8Case { "Nul", "\0"sv, 1, 0 }, Utf8Case { "Escape", "\x1b[2J"sv, 1, 0 },
        Utf8Case { "Delete", "\x7f"sv, 1, 0 }, Utf8Case { "LatinSmallEAcute", "\xC3\xA9"sv, 2, 2 },
        Utf8Case { "C1Control", "\xC2\x9B"sv, 2, 0 }, Utf8Case { "NoBreakSpace", "\xC2\xA0"sv, 2, 2 },
        Utf8Case { "OverlongSlash", "\xC0\xAF"sv, 0, 0 }, Utf8Case { "OverlongThreeBytes", "\xE0\x80\xAF"sv, 0, 0 },
        Utf8Case { "Surrogate", "\xED\xA0\x80"sv, 0, 0 }, Utf8Case { "Euro", "\xE2\x82\xAC"sv, 3, 3 },
        Utf8Case { "CutOff", "\xE2\x82"sv, 0, 0 }, Utf8Case { "Emoji", "\xF0\x9F\x98\x80"sv, 4, 4 },
        Utf8Case { "AboveUnicode", "\xF4\x90\x80\x80"sv, 0, 0 }, Utf8Case { "LoneContinuation", "\x80"sv, 0, 0 },
        Utf8Case { "LeadByteFF", "\xFF"sv, 0, 0 }),
    [](const auto& item) { return std::string(item.param.name); });

} // namespace
} // namespace orbitest::test
