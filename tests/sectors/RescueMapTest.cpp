/*
 * Checks the map of a rescue's progress in three ways: how marked ranges divide and join its
 * blocks, how it is written as text and read back, and which texts the parser refuses. The map
 * tests compare the whole block list, so order, edges and statuses all count. The parser takes the
 * text with a file size, and its result carries a flag, an error message and the map. The refused
 * texts run through one parameterized test, which looks for a phrase of the message.
 */
#include "sectors/RescueMap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orbitest {

// Google Test finds this by argument-dependent lookup, which does not look into an unnamed
// namespace, so it has to stay outside the one below.
void PrintTo(const MapBlock& block, std::ostream* os)
{
    *os << "{" << block.pos << ", " << block.size << ", '" << static_cast<char>(block.status) << "'}";
}

namespace {

TEST(RescueMap, MarksSplitAndMergeBlocks)
{
    RescueMap map(10 * SectorSize);
    // The middle is marked first, so the later marks must put a block before it and one after it,
    // and the list must still come out in order of position.
    map.mark(2 * SectorSize, 3 * SectorSize, SectorStatus::Bad);
    map.mark(0, 2 * SectorSize, SectorStatus::Read);
    map.mark(5 * SectorSize, 5 * SectorSize, SectorStatus::Read);
    EXPECT_EQ(map.blocks(),
        (std::vector<MapBlock> { { 0, 2 * SectorSize, SectorStatus::Read },
            { 2 * SectorSize, 3 * SectorSize, SectorStatus::Bad },
            { 5 * SectorSize, 5 * SectorSize, SectorStatus::Read } }));
    // Sectors 2 to 4 turn from Bad to Read between two Read blocks, and all three must join into
    // one.
    map.mark(2 * SectorSize, 3 * SectorSize, SectorStatus::Read);
    EXPECT_TRUE(map.finished());
    EXPECT_EQ(map.blocks().size(), 1u);
}

TEST(RescueMap, WritesWhatItReads)
{
    // The extra 100 bytes give the file a last sector that is not full; it and sector 4 are left
    // unmarked.
    RescueMap map(5 * SectorSize + 100);
    map.mark(0, SectorSize, SectorStatus::Read);
    map.mark(SectorSize, SectorSize, SectorStatus::Bad);
    map.mark(2 * SectorSize, SectorSize, SectorStatus::NotScraped);
    map.mark(3 * SectorSize, SectorSize, SectorStatus::NotTrimmed);
    map.currentPos = 3 * SectorSize;
    map.phase = RescuePhase::Trimming;
    map.pass = 1;
    const std::string text = formatRescueMap(map, "Mapfile. Created by Orbitest\nRescue of X:\\A");
    // A search backwards from position 0 can match only there, so this tests the beginning of the
    // text. Both lines of the two-line comment need their own "# ".
    EXPECT_EQ(text.rfind("# Mapfile. Created by Orbitest\n# Rescue of X:\\A\n", 0), 0u) << text;
    const MapReading reading = parseRescueMap(text, map.size());
    ASSERT_TRUE(reading.ok) << reading.error;
    EXPECT_EQ(reading.map, map);
}

// The example of GNU ddrescue's manual, which reads with any file of its size.
TEST(RescueMap, ReadsGnuDdrescuesExample)
{
    const std::string text = "# Mapfile. Created by GNU ddrescue version 1.27\n"
                             "# Command line: ddrescue -d -c18 /dev/fd0 fdimage mapfile\n"
                             "# current_pos  current_status  current_pass\n"
                             "0x00120000     ?               1\n"
                             "#      pos        size  status\n"
                             "0x00000000  0x00117000  +\n"
                             "0x00117000  0x00000200  -\n"
                             "0x00117200  0x00001000  /\n"
                             "0x00118200  0x00007E00  *\n"
                             "0x00120000  0x00048000  ?\n";
    // 0x168000 is where the last block ends: 0x120000 + 0x48000. The sector at 0x118000 is
    // non-scraped for 512 bytes and non-trimmed after them, so it becomes NotTrimmed.
    const MapReading reading = parseRescueMap(text, 0x168000);
    ASSERT_TRUE(reading.ok) << reading.error;
    // The block edges inside 2048-byte sectors widen the unread areas, each such sector taking
    // the least advanced status in it: the bad 512 bytes at 0x117000 and the non-scraped ones
    // after them make a non-scraped sector.
    EXPECT_EQ(reading.map.blocks(),
        (std::vector<MapBlock> { { 0, 0x117000, SectorStatus::Read }, { 0x117000, 0x1000, SectorStatus::NotScraped },
            { 0x118000, 0x8000, SectorStatus::NotTrimmed }, { 0x120000, 0x48000, SectorStatus::NotTried } }));
    EXPECT_EQ(reading.map.currentPos, 0x120000);
    EXPECT_EQ(reading.map.phase, RescuePhase::Copying);
}

TEST(RescueMap, ReadsDecimalOctalAndNoPass)
{
    // Octal 04000 and hexadecimal 0x800 are both 2048, so the second block starts where the first
    // ends and reaches 4096. Taken as decimal, 4000 would leave a gap.
    const MapReading reading = parseRescueMap("0 +\n0 2048 +\n04000 0x800 -  # bad\n", 4096);
    ASSERT_TRUE(reading.ok) << reading.error;
    EXPECT_EQ(reading.map.bytesWith(SectorStatus::Bad), 2048);
    EXPECT_EQ(reading.map.pass, 1);
}

struct RefusedMap {
    const char* name;
    // A std::string, since one case holds a NUL byte, at which a C string would end.
    std::string text;
    std::int64_t fileSize;
    const char* says; // part of the message

    friend void PrintTo(const RefusedMap& c, std::ostream* os) { *os << c.name; }
};

class RefusedMaps : public ::testing::TestWithParam<RefusedMap> { };

TEST_P(RefusedMaps, AreRefusedWithAReason)
{
    const RefusedMap& c = GetParam();
    const MapReading reading = parseRescueMap(c.text, c.fileSize);
    EXPECT_FALSE(reading.ok);
    EXPECT_NE(reading.error.find(c.says), std::string::npos) << reading.error;
}

// A status line that parses, so a case built on it is refused for its block lines.
const std::string Status = "0 + 1\n";

// NulByte gives the length 10 because the string constructor would otherwise stop at the NUL. In
// Overflow, adding the second size to its start would exceed a signed 64-bit integer.
INSTANTIATE_TEST_SUITE_P(RescueMap, RefusedMaps,
    ::testing::Values(RefusedMap { "Empty", "", 4096, "no status line" },
        RefusedMap { "OnlyComments", "# nothing\n", 4096, "no status line" },
        RefusedMap { "GarbageStatusLine", "hello world\n", 4096, "status line" },
        RefusedMap { "UnknownPhase", "0 x 1\n0 4096 +\n", 4096, "status line" },
        RefusedMap { "PassZero", "0 + 0\n0 4096 +\n", 4096, "status line" },
        RefusedMap { "Gap", Status + "0 2048 +\n4096 0 +\n", 8192, "does not start where" },
        RefusedMap { "Overlap", Status + "0 4096 +\n2048 4096 -\n", 8192, "does not start where" },
        RefusedMap { "NotFromZero", Status + "2048 2048 +\n", 4096, "does not start where" },
        RefusedMap { "PastTheEnd", Status + "0 8192 +\n", 4096, "after the file's end" },
        RefusedMap { "ShortOfTheEnd", Status + "0 2048 +\n", 4096, "cover 2048 bytes" },
        RefusedMap { "Negative", Status + "0 -4096 +\n", 4096, "block line" },
        RefusedMap {
            "Overflow", Status + "0 0x7FFFFFFFFFFFFFFF +\n0x7FFFFFFFFFFFFFFF 0x10 +\n", 4096, "after the file's end" },
        RefusedMap { "TooLarge", Status + "0 99999999999999999999999 +\n", 4096, "block line" },
        RefusedMap { "UnknownStatus", Status + "0 4096 x\n", 4096, "block line" },
        RefusedMap { "ExtraWord", Status + "0 4096 + more\n", 4096, "block line" },
        RefusedMap { "MissingStatus", Status + "0 4096\n", 4096, "block line" },
        RefusedMap { "BadDigit", Status + "0 0x10G0 +\n", 4096, "block line" },
        RefusedMap { "NulByte", Status + std::string("0 4096 +\0\n", 10), 4096, "NUL" }),
    [](const auto& item) { return std::string(item.param.name); });

} // namespace
} // namespace orbitest
