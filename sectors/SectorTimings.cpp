/*
 * Collects the timed reads of one file and turns those that may be slow or weak into merged areas.
 * Large reads and sector reads are kept apart until timings sorts them and leaves out each large
 * read that a kept sector already explains; classify then judges the rest against a median. The
 * kept reads last until startFile, while the times behind the median run on across files.
 */
#include "SectorTimings.h"

#include <algorithm>

namespace orbitest {

namespace {

bool inside(const TimedRange& sector, const TimedRange& large)
{
    return sector.pos >= large.pos && sector.end() <= large.end();
}

// Adds range to ranges (in order of pos), merged with the last where they touch.
void append(std::vector<TimedRange>& ranges, const TimedRange& range)
{
    // Relies on ranges arriving in order of pos, which the sort in classify gives. Equality counts
    // as touching: 0 to 2048 and 2048 to 4096 become one range of 4096 bytes with the reads of
    // both.
    if (!ranges.empty() && range.pos <= ranges.back().end()) {
        TimedRange& last = ranges.back();
        last.length = std::max(last.end(), range.end()) - last.pos;
        last.reads += range.reads;
        last.slowestNs = std::max(last.slowestNs, range.slowestNs);
        return;
    }
    ranges.push_back(range);
}

} // namespace

void SectorTimings::add(const TimedRead& read)
{
    if (read.copying)
        m_times.add(read.nanoseconds);
    // A failed or short read of the copying passes has added its time to the median above, but
    // never becomes a range.
    if (read.failed || read.good < read.length
        || !(m_rule.slow(read.nanoseconds) || m_rule.mayBeWeak(read.nanoseconds)))
        return;
    (read.copying ? m_large : m_sectors).push_back({ read.pos, read.length, 1, read.nanoseconds });
}

void SectorTimings::startFile()
{
    m_large.clear();
    m_sectors.clear();
}

SectorTimings::Timings SectorTimings::timings() const
{
    Timings timings;
    timings.sectors = m_sectors;
    std::sort(timings.sectors.begin(), timings.sectors.end(),
        [](const TimedRange& a, const TimedRange& b) { return a.pos < b.pos; });
    // A large read whose time a sector read of it showed again is told by its sectors.
    for (const TimedRange& large : m_large) {
        const bool found = std::any_of(timings.sectors.begin(), timings.sectors.end(),
            [&](const TimedRange& sector) { return inside(sector, large); });
        if (!found)
            timings.large.push_back(large);
    }
    std::sort(timings.large.begin(), timings.large.end(),
        [](const TimedRange& a, const TimedRange& b) { return a.pos < b.pos; });
    return timings;
}

SectorTimings::Areas SectorTimings::classify(const Timings& timings, const ReadRule& rule, std::int64_t medianNs)
{
    std::vector<TimedRange> all = timings.sectors;
    all.insert(all.end(), timings.large.begin(), timings.large.end());
    std::sort(all.begin(), all.end(), [](const TimedRange& a, const TimedRange& b) { return a.pos < b.pos; });
    Areas areas;
    for (const TimedRange& range : all) {
        // Slow is asked first, so a range that meets both rules is listed only as slow.
        if (rule.slow(range.slowestNs))
            append(areas.slow, range);
        else if (rule.weak(range.slowestNs, medianNs))
            append(areas.weak, range);
    }
    return areas;
}

SectorTimings::Areas SectorTimings::areas(std::int64_t medianNs) const
{
    return classify(timings(), m_rule, medianNs);
}

} // namespace orbitest
