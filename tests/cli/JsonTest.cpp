/*
 * Compares text made into JSON string literals, and into printable output, with exact expected
 * bytes, the JSON cases coming from one table of named inputs.
 */
#include "report/Json.h"
#include "report/Printable.h"

#include <gtest/gtest.h>

namespace orbitest::cli {
namespace {

struct JsonCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    std::string name;
    std::string input;
    std::string expected;
};

class JsonStrings : public ::testing::TestWithParam<JsonCase> { };

TEST_P(JsonStrings, KeepValidUtf8AndReplaceTheRest)
{
    EXPECT_EQ(jsonString(GetParam().input), GetParam().expected);
}

const std::string fffd = "\xEF\xBF\xBD";

// Each broken sequence gives one mark per longest valid beginning: E2 82 cut short gives one, but
// ED A0 80 gives three, since A0 cannot follow ED. The split literal stops \x9C from taking in the
// b as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, JsonStrings,
    ::testing::Values(JsonCase { "Plain", "E:\\Data\\a.txt", "\"E:\\\\Data\\\\a.txt\"" },
        JsonCase { "Quote", "a\"b", "\"a\\\"b\"" }, JsonCase { "CrLf", "a\r\nb", "\"a\\r\\nb\"" },
        JsonCase { "Control", std::string("a\x01") + '\0' + "\x7f", "\"a\\u0001\\u0000\\u007f\"" },
        JsonCase { "TwoByte", "caf\xC3\xA9", "\"caf\xC3\xA9\"" },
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
    [](const auto& info) { return info.param.name; });

TEST(Printable, KeepsEveryEntryOnOneLine)
{
    // Left as it is, the line break would show one name as two entries.
    EXPECT_EQ(printable("X:\\a\nPASS X:\\b"), "X:\\a?PASS X:\\b");
    EXPECT_EQ(printable("\x1b[31mred\xC3\xA9"), "?[31mred\xC3\xA9");
    // Here \n stays as the separator and the \r before it is dropped.
    EXPECT_EQ(printableLines("one\r\ntwo\nthree\x07"), "one\ntwo\nthree?");
}

} // namespace
} // namespace orbitest::cli
