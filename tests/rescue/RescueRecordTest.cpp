/*
 * Checks the text record of a rescue: lines made by fileLine and mapLine come back through parse,
 * later ones replacing earlier ones, and a malformed line fails the reading with its number.
 */
#include "commands/rescue/RescueRecord.h"

#include <gtest/gtest.h>

namespace orbitest {
namespace {

TEST(RescueRecord, KeepsNamesOfAnyBytes)
{
    RescueRecord record;
    // Holds what could break a format of lines: a space, the percent sign that starts an escape, a
    // line break and bytes outside printable ASCII.
    const std::string odd = "DIR\\a b%c\nd\x7F\xC3\xA9.txt";
    const std::string text = RescueRecord::heading() + RescueRecord::fileLine(odd, { false, 10 })
        + RescueRecord::fileLine("PLAIN", { true, 5 }) + RescueRecord::mapLine(odd + ".ddrescue-map")
        + RescueRecord::fileLine(odd, { true, 10 });
    const auto reading = RescueRecord::parse(text);
    ASSERT_TRUE(reading.ok) << reading.error;
    ASSERT_NE(reading.record.file(odd), nullptr);
    EXPECT_TRUE(reading.record.file(odd)->whole); // the later line wins
    EXPECT_EQ(reading.record.file("PLAIN")->size, 5);
    EXPECT_TRUE(reading.record.isMap(odd + ".ddrescue-map"));
    EXPECT_TRUE(reading.record.hasStaleLines());
    // format writes one line for each file, so the replaced line of odd is gone.
    const auto again = RescueRecord::parse(reading.record.format());
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.record.fileCount(), 2u);
    EXPECT_FALSE(again.record.hasStaleLines());
}

TEST(RescueRecord, IgnoresALastLineCutOff)
{
    // The line of B has no line break, as after an interrupted append, and is dropped without an
    // error.
    const auto reading = RescueRecord::parse("whole 5 A\npartial 7 B");
    ASSERT_TRUE(reading.ok) << reading.error;
    EXPECT_NE(reading.record.file("A"), nullptr);
    EXPECT_EQ(reading.record.file("B"), nullptr);
}

TEST(RescueRecord, RefusesLinesItDoesNotWrite)
{
    for (const char* text : { "copied 5 A\n", "whole -5 A\n", "whole 5\n", "whole x A\n", "map \n", "map A%G1\n",
             "whole 5 A%4\n", "partial 5 A\tB\n" }) {
        const auto reading = RescueRecord::parse(text);
        EXPECT_FALSE(reading.ok) << text;
        EXPECT_NE(reading.error.find("line 1"), std::string::npos) << reading.error;
    }
}

} // namespace
} // namespace orbitest
