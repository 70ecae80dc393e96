#pragma once

#include "RescueMap.h"
#include "engine/ReadTiming.h"

#include <cstdint>
#include <vector>

namespace orbitest {

// One read of the reading passes as the timing hook hears of it (PassSink::readTimed).
struct TimedRead {
    RescuePhase phase = RescuePhase::Copying; // the map's phase while it was read
    bool copying = true; // a large read of the copying passes; else a sector read (trimming,
                         // scraping, retrying, or a sector read again to find where the time went)
    std::int64_t pos = 0;
    std::int64_t length = 0;
    std::int64_t good = 0; // bytes that came from pos on
    bool failed = false;
    std::int64_t nanoseconds = 0;
};

// Bytes [pos, pos + length) of a file or medium whose reads were slow or weak, with how many
// reads of a sector (or large reads, where no sector alone showed the time) it holds and the
// slowest of them.
struct TimedRange {
    std::int64_t pos = 0;
    std::int64_t length = 0;
    std::int64_t reads = 0;
    std::int64_t slowestNs = 0;

    [[nodiscard]] std::int64_t end() const { return pos + length; }
    bool operator==(const TimedRange&) const = default;
};

// The slow and weak areas of a run's reads, by the one rule (ReadRule), exact to the sector: a
// large read that may be slow or weak is read again sector by sector by the passes, and the
// sectors that took the time are the area; where no sector alone took it, the large read is.
// The median is that of the run's large reads.
class SectorTimings {
public:
    explicit SectorTimings(ReadRule rule = {})
        : m_rule(rule)
    {
    }

    [[nodiscard]] const ReadRule& rule() const { return m_rule; }

    // Every read of the passes, in order; reads of separate files are told apart by start.
    void add(const TimedRead& read);
    // From now on the reads are of another file (positions start again at 0): what was kept
    // of the last one is set aside for takeFile.
    void startFile();

    // The median of the large reads so far.
    [[nodiscard]] std::int64_t medianNs() const { return m_times.median(); }

    // The areas of the reads since startFile, by the rule against medianNs: slower than the
    // limit, or weak. Ranges that touch merge.
    struct Areas {
        std::vector<TimedRange> slow;
        std::vector<TimedRange> weak;
    };
    [[nodiscard]] Areas areas(std::int64_t medianNs) const;

    // The raw timings of the reads since startFile, to be classified later against the run's
    // median (a rescue knows it only at its end).
    struct Timings {
        std::vector<TimedRange> large; // large reads that may be slow or weak, not found in sectors
        std::vector<TimedRange> sectors; // sector reads that may be slow or weak
    };
    [[nodiscard]] Timings timings() const;
    [[nodiscard]] static Areas classify(const Timings& timings, const ReadRule& rule, std::int64_t medianNs);

private:
    ReadRule m_rule;
    BlockTimes m_times;
    std::vector<TimedRange> m_large;
    std::vector<TimedRange> m_sectors;
};

} // namespace orbitest
