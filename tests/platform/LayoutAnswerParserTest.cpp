// The answer of the disc layout helper is untrusted: what a hostile or broken helper could send
// is clipped, made printable or refused, never believed.
#include "platform/sectors/LayoutAnswerParser.h"
#include "platform/disclayout/LayoutStream.h"

#include <gtest/gtest.h>

namespace orbitest {
namespace {

using disclayout::encodeField;

// parse() puts this line before each body, so the bodies in the tests start with their first
// record.
const std::string Heading = "orbitest-disc-layout 1\n";
// U+FFFD in UTF-8, the mark shown in place of what cannot be printed.
const std::string fffd = "\xEF\xBF\xBD";

// Feeds the text until the parser refuses a piece. finish() is called only once the end record was
// seen; otherwise the result carries the parser's error, or "not ended" when it has none.
LayoutReading parse(const std::string& body, std::int64_t sectors = 100, AnswerLimits limits = {})
{
    LayoutAnswerParser parser("X:\\", sectors, limits);
    // In pieces that cut lines, as a socket gives them.
    const std::string text = Heading + body;
    bool ok = true;
    for (std::size_t i = 0; i < text.size() && ok; i += 7)
        ok = parser.feed(std::string_view(text).substr(i, 7));
    if (!ok || !parser.ended()) {
        LayoutReading refused;
        refused.why = parser.error().empty() ? "not ended" : parser.error();
        return refused;
    }
    return parser.finish();
}

// The number after d or f is the depth: 0 is the root, and "f 2" lies in the last directory of
// depth 1, Docs. The first number of an owned record is instead the index of an entry.
TEST(LayoutAnswerParser, NamesEntriesBelowTheRootAndClipsExtentsToTheMedium)
{
    const LayoutReading reading = parse("entry d 0 =\nextent 19 1 =directory%20record\n"
                                        "entry f 1 =a.txt\nextent 90 50 =\nextent 200 5 =\nextent -3 2 =\n"
                                        "entry d 1 =Docs\nentry f 2 =b\\c\nowned 0 20 1 =continuation\n"
                                        "structure 0 16 =system%20area =\nfilesystem =ISO%209660\nend\n");
    ASSERT_TRUE(reading.found) << reading.why;
    // The backslash inside the name b\c comes back as U+F05C, so it cannot pass for a separator.
    // The literal is split because the c would otherwise be read as part of the hex escape.
    EXPECT_EQ(reading.layout.entries,
        (std::vector<std::string> { "X:\\", "X:\\a.txt", "X:\\Docs\\",
            "X:\\Docs\\b\xEF\x81\x9C"
            "c" }));
    // One area each for the root, a.txt, the owned record and the structure. The extents at 200
    // and at -3 lie wholly off the 100 sectors and leave none.
    ASSERT_EQ(reading.layout.areas.size(), 4u);
    EXPECT_EQ(reading.layout.areas[1].range, (SectorRange { 90, 10 })); // clipped at the end
    EXPECT_EQ(reading.layout.areas[2].name, "X:\\"); // owned by entry 0
    EXPECT_EQ(reading.layout.areas[2].kind, HitKind::Directory);
    EXPECT_EQ(reading.layout.areas[3].kind, HitKind::VolumeStructure);
    EXPECT_TRUE(reading.layout.complete);
}

TEST(LayoutAnswerParser, MakesNamesPrintable)
{
    // The NUL is added as a char because inside the literal it would cut the string short. The
    // five bytes after "[2J" give four marks: C2 85 is one control character, while C0, 80 and FF
    // are not valid UTF-8.
    const std::string hostile = std::string("a") + '\0' + "b/c\x1b[2J\xC2\x85\xC0\x80\xFF";
    const LayoutReading reading
        = parse("entry d 0 =\nentry d 1 " + encodeField(hostile) + "\nentry f 2 =x\nfilesystem =UDF\nend\n");
    ASSERT_TRUE(reading.found) << reading.why;
    const std::string shown = "a" + fffd + "b" + fffd + "c" + fffd + "[2J" + fffd + fffd + fffd + fffd;
    EXPECT_EQ(
        reading.layout.entries, (std::vector<std::string> { "X:\\", "X:\\" + shown + "\\", "X:\\" + shown + "\\x" }));
}

struct Refusal {
    const char* name;
    std::string body;
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }
};

class RefusedAnswers : public ::testing::TestWithParam<Refusal> { };

TEST_P(RefusedAnswers, AreNotBelieved)
{
    // Small limits keep the bodies short: the root with a and b makes three entries, so c is one
    // too many, and 300 letters overrun a line of 200 bytes.
    AnswerLimits limits;
    limits.entries = 3;
    limits.lineBytes = 200;
    const LayoutReading reading = parse(GetParam().body, 100, limits);
    EXPECT_FALSE(reading.found);
    EXPECT_FALSE(reading.why.empty());
}

// Each body breaks one rule and is otherwise well formed, so a refusal points to that rule.
INSTANTIATE_TEST_SUITE_P(Answers, RefusedAnswers,
    ::testing::Values(Refusal { "NoEnd", "entry d 0 =\nfilesystem =UDF\n" },
        Refusal { "AfterTheEnd", "entry d 0 =\nfilesystem =UDF\nend\nentry f 1 =x\n" },
        Refusal { "EntryWithoutItsDirectory", "entry d 0 =\nentry f 3 =x\nfilesystem =UDF\nend\n" },
        Refusal { "ExtentBeforeAnyEntry", "extent 1 1 =\nfilesystem =UDF\nend\n" },
        Refusal { "OwnedByNoEntry", "entry d 0 =\nowned 5 1 1 =\nfilesystem =UDF\nend\n" },
        Refusal { "RootTwice", "entry d 0 =\nentry d 0 =\nfilesystem =UDF\nend\n" },
        Refusal { "TooManyEntries", "entry d 0 =\nentry f 1 =a\nentry f 1 =b\nentry f 1 =c\nfilesystem =UDF\nend\n" },
        Refusal { "LineTooLong", "entry d 0 =\nwarning =" + std::string(300, 'w') + "\nfilesystem =UDF\nend\n" },
        Refusal { "BadEscape", "entry d 0 =\nentry f 1 =a%zz\nfilesystem =UDF\nend\n" },
        Refusal { "UnknownRecord", "entry d 0 =\nexecute =rm\nfilesystem =UDF\nend\n" }),
    [](const auto& item) { return std::string(item.param.name); });

} // namespace
} // namespace orbitest
