#pragma once

#include "RescueFakes.h"
#include "commands/rescue/RescueCommand.h"
#include "sectors/RescueMap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orbitest {

inline void PrintTo(const ByteRange& range, std::ostream* os)
{
    *os << "[" << range.pos << ", +" << range.size << ")";
}

} // namespace orbitest

namespace orbitest::test {

inline constexpr std::int64_t KiB = 1024;

// The sectors that hold any byte of ranges, merged, clipped to size.
inline std::vector<ByteRange> sectorsOf(const std::vector<ByteRange>& ranges, std::int64_t size)
{
    std::vector<ByteRange> sectors;
    for (const ByteRange& range : ranges) {
        const std::int64_t begin = range.pos - range.pos % SectorSize;
        const std::int64_t last = range.pos + range.size - 1;
        const std::int64_t end = std::min(size, last - last % SectorSize + SectorSize);
        if (!sectors.empty() && sectors.back().pos + sectors.back().size >= begin)
            sectors.back().size = std::max(sectors.back().pos + sectors.back().size, end) - sectors.back().pos;
        else
            sectors.push_back(ByteRange { begin, end - begin });
    }
    return sectors;
}

// content with every byte of ranges set to zero.
inline std::string zeroed(std::string content, const std::vector<ByteRange>& ranges)
{
    for (const ByteRange& range : ranges)
        std::fill_n(content.begin() + range.pos, range.size, '\0');
    return content;
}

// The blocks of a map of one status, as byte ranges.
inline std::vector<ByteRange> rangesWith(const RescueMap& map, SectorStatus status)
{
    std::vector<ByteRange> ranges;
    for (const MapBlock& block : map.blocksWith(status))
        ranges.push_back(ByteRange { block.pos, block.size });
    return ranges;
}

// A drive X: listed through the memory file system and read through the memory disc, a memory
// target folder, and a rescue of X:\ into it.
class RescueFixture : public ::testing::Test {
protected:
    RescueFixture() { listing.addRoot("X:\\"); }

    DiscFile& file(const std::string& path, std::string content)
    {
        listing.addFile(path, static_cast<std::int64_t>(content.size()));
        return disc.add(path, std::move(content));
    }
    void directory(const std::string& path) { listing.addDir(path); }

    RescueRun rescue()
    {
        const RescueServices services { listing, disc, target, clock, observer };
        return RescueCommand::run(request, services);
    }

    // The map the rescue left beside the copy of relative, read back.
    RescueMap mapOf(const std::string& relative, std::int64_t size)
    {
        const std::string path = relative + RescueMapSuffix;
        EXPECT_TRUE(target.has(path)) << path;
        if (!target.has(path))
            return RescueMap(size);
        MapReading reading = parseRescueMap(target.data(path), size);
        EXPECT_TRUE(reading.ok) << reading.error;
        return reading.map;
    }

    FakeClock clock;
    MemoryFileSystem listing { &clock };
    MemoryDisc disc { clock };
    MemoryTarget target;
    CountingObserver observer;
    RescueRequest request { "X:\\", {} };
};

} // namespace orbitest::test
