/*
 * Runs tables of raw byte strings through jsonString and printable and compares the exact bytes
 * that come back; printableLines is checked directly at the end. Both tables share one replacement
 * string and much of the same input, so the places where the two functions differ show up: JSON
 * escapes a control character where printable replaces it, and the two count a cut-off sequence
 * differently. Each case's name becomes the suffix of its test's name, so it must be unique in its
 * table and hold only letters, digits or underscores.
 */
#include "report/Json.h"
#include "report/Printable.h"

#include <gtest/gtest.h>

namespace orbitest::cli {
namespace {

struct JsonCase {
    std::string name;
    std::string input;
    std::string expected;
    // GoogleTest finds this by argument-dependent lookup and prints the name instead of dumping
    // the struct, whose strings may hold invalid UTF-8.
    friend void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.name; }
};

class JsonStrings : public ::testing::TestWithParam<JsonCase> { };

TEST_P(JsonStrings, KeepValidUtf8AndReplaceTheRest)
{
    EXPECT_EQ(jsonString(GetParam().input), GetParam().expected);
}

// U+FFFD in UTF-8. It is a std::string so that + can join it to the literals beside it.
const std::string fffd = "\xEF\xBF\xBD";

// A sequence cut short gives one replacement: E2 82 at the end becomes a single U+FFFD. Where the
// second byte is already out of range, as in ED A0 80, each byte gets its own, hence three. EF 81
// 9C is U+F05C, whose low byte is 5C, the backslash; it must pass unescaped. Its literal is split
// because \x9C would otherwise take the following b as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, JsonStrings,
    ::testing::Values(JsonCase { "Plain", "E:\\Data\\a.txt", "\"E:\\\\Data\\\\a.txt\"" },
        JsonCase { "Quote", "a\"b", "\"a\\\"b\"" }, JsonCase { "CrLf", "a\r\nb", "\"a\\r\\nb\"" },
        JsonCase { "Control", std::string("a\x01") + '\0' + "\x7f", "\"a\\u0001\\u0000\\u007f\"" },
        JsonCase { "TwoByte", "caf\xC3\xA9", "\"caf\xC3\xA9\"" },
        JsonCase { "C1Controls", "a\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0", "\"a\\u0080\\u009b\\u009f\xC2\xA0\"" },
        JsonCase { "FourByte", "\xF0\x9F\x92\xBF", "\"\xF0\x9F\x92\xBF\"" },
        JsonCase { "Latin1Byte", "caf\xE9", "\"caf" + fffd + "\"" },
        JsonCase { "StrayContinuation", "\x80x", "\"" + fffd + "x\"" },
        JsonCase { "Overlong", "\xC0\xAF", "\"" + fffd + fffd + "\"" },
        JsonCase { "Surrogate", "\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\"" },
        JsonCase { "TruncatedAtEnd", "a\xE2\x82", "\"a" + fffd + "\"" },
        JsonCase { "TruncatedBeforeAscii", "\xF0\x9F\x92z", "\"" + fffd + "z\"" },
        JsonCase { "AboveUnicode", "\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\"" },
        JsonCase { "PrivateUseBackslash",
            "a\xEF\x81\x9C"
            "b",
            "\"a\xEF\x81\x9C"
            "b\"" }),
    [](const auto& item) { return item.param.name; });

struct PrintableCase {
    std::string name;
    std::string input;
    std::string expected;
    friend void PrintTo(const PrintableCase& c, std::ostream* out) { *out << c.name; }
};

class PrintableText : public ::testing::TestWithParam<PrintableCase> { };

// Text output for people and terminals: every control character and every byte that is not
// UTF-8 shows as U+FFFD, so no name can move the cursor, recolour the screen or forge a line,
// and no two different names print alike because of it.
TEST_P(PrintableText, ShowsControlsAndInvalidBytesAsReplacementCharacters)
{
    EXPECT_EQ(printable(GetParam().input), GetParam().expected);
}

// Here each byte of a cut-off sequence is replaced: E2 82 gives two U+FFFD, where jsonString gives
// one. NUL is appended as a char because a std::string built from a literal stops at the first
// NUL.
INSTANTIATE_TEST_SUITE_P(Cases, PrintableText,
    ::testing::Values(
        PrintableCase { "Plain", "E:\\Data\\caf\xC3\xA9 \xF0\x9F\x92\xBF", "E:\\Data\\caf\xC3\xA9 \xF0\x9F\x92\xBF" },
        PrintableCase { "LineBreak", "X:\\a\nPASS X:\\b", "X:\\a" + fffd + "PASS X:\\b" },
        PrintableCase { "Escape", "\x1b[31mred", fffd + "[31mred" },
        PrintableCase { "TabIsNotAQuestionMark", "tab\tname", "tab" + fffd + "name" },
        PrintableCase { "QuestionMarkStays", "tab?name", "tab?name" },
        PrintableCase { "NulAndDelete", std::string("a") + '\0' + "\x7f", "a" + fffd + fffd },
        // C1 controls: CSI (U+009B) alone starts an escape sequence on many terminals.
        PrintableCase { "C1Csi",
            "\xC2\x9B"
            "2K"
            "FAIL",
            fffd + "2KFAIL" },
        PrintableCase { "C1Edges", "\xC2\x80\xC2\x9F\xC2\xA0", fffd + fffd + "\xC2\xA0" },
        PrintableCase { "Latin1Byte", "caf\xE9", "caf" + fffd },
        PrintableCase { "EveryInvalidByte", "\xC0\xAF\xFF", fffd + fffd + fffd },
        PrintableCase { "TruncatedAtEnd", "a\xE2\x82", "a" + fffd + fffd },
        PrintableCase { "Surrogate", "\xED\xA0\x80", fffd + fffd + fffd }),
    [](const auto& item) { return item.param.name; });

TEST(PrintableLines, BreakOnlyWhereTheTextDoes)
{
    // CR LF collapses to a single LF, but the final CR has no LF after it and is replaced like the
    // BEL before it, so the text ends in two U+FFFD.
    EXPECT_EQ(printableLines("one\r\ntwo\nthree\x07\r"), "one\ntwo\nthree" + fffd + fffd);
    // C2 85 is U+0085, the C1 next-line control: it is replaced, not taken as a line break.
    EXPECT_EQ(printableLines("\xC2\x85next line"), fffd + "next line");
}

} // namespace
} // namespace orbitest::cli
