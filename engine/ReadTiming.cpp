/*
 * Turns the read times of a run into a median from histogram counts, a profile of samples along
 * the bytes read, and a warning for a file's weak blocks. Blocks enter the profile in order, each
 * full bin is closed into m_points, and finish closes the last, partial one. slowAreaOf needs the
 * median, so a file's candidates are judged after the times have been counted.
 */
#include "ReadTiming.h"

#include <algorithm>
#include <utility>

namespace orbitest {

MediumSpeed mediumOfCapacity(std::int64_t capacity)
{
    if (capacity <= 900'000'000)
        return CdSpeed;
    if (capacity <= 8'600'000'000)
        return DvdSpeed;
    return BdSpeed;
}

std::int64_t BlockTimes::upperBound(std::size_t bucket)
{
    if (bucket < 4)
        return static_cast<std::int64_t>(bucket);
    // Undoes bucket(): a time of 100 has width 7 and quarter 2, so it counts in bucket 30, whose
    // bound is (7 << 4) - 1 = 111. Buckets 4 to 11 stay empty because a time of 4 or more has a
    // width of at least 3, so median() never picks one for which width - 3 would wrap.
    const std::size_t width = bucket / 4;
    const std::size_t quarter = bucket % 4;
    // The values of width bits whose two bits after the leading one are quarter.
    return static_cast<std::int64_t>(((5 + quarter) << (width - 3)) - 1);
}

std::int64_t BlockTimes::median() const
{
    std::uint64_t total = 0;
    for (const std::uint64_t count : m_counts)
        total += count;
    if (total == 0)
        return 0;
    // The lower middle for an even count: of 4 reads the 2nd, of 5 the 3rd. It is at least 1 here,
    // so the loop stops at a bucket that holds a count.
    const std::uint64_t half = (total + 1) / 2;
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < m_counts.size(); ++i) {
        seen += m_counts[i];
        if (seen >= half)
            return upperBound(i);
    }
    return upperBound(m_counts.size() - 1);
}

void RateProfile::clear()
{
    m_points.clear();
    m_open = {};
    m_step = FirstStep;
    m_binEnd = FirstStep;
}

void RateProfile::addAcross(std::int64_t bytes, std::int64_t ns)
{
    m_open.slowestNs = std::max(m_open.slowestNs, ns);
    std::int64_t left = bytes;
    std::int64_t leftNs = ns;
    // The part up to the bin's end closes it; the rest opens the next (each part takes the time
    // of its bytes).
    while (m_open.end + left >= m_binEnd) {
        // With the bin's end at 1048576 and 1000000 bytes read so far, a block of 65536 gives
        // 48576 bytes to this bin and 16960 to the next. Time lost to rounding stays in leftNs, so
        // the parts add up to ns.
        const std::int64_t part = m_binEnd - m_open.end;
        const std::int64_t partNs = left > 0 ? leftNs * part / left : 0;
        m_open.bytes += part;
        m_open.nanoseconds += partNs;
        m_open.end = m_binEnd;
        left -= part;
        leftNs -= partNs;
        closeSample();
        if (left > 0 || leftNs > 0)
            m_open.slowestNs = ns;
    }
    m_open.bytes += left;
    m_open.nanoseconds += leftNs;
    m_open.end += left;
}

void RateProfile::closeSample()
{
    m_points.push_back(m_open);
    // m_open.end is not reset: it is the run's running total, which bytesRead() returns.
    m_open.bytes = 0;
    m_open.nanoseconds = 0;
    m_open.slowestNs = 0;
    m_open.failed = false;
    m_open.weak = false;
    m_open.slow = false;
    m_binEnd += m_step;
    if (m_points.size() < MaxPoints)
        return;
    // Neighbours merge in pairs: half the points, each over twice the stretch.
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 1 < m_points.size(); i += 2) {
        // The later neighbour supplies the merged end. kept never passes i, so no point is
        // overwritten before it is read.
        RateSample merged = m_points[i + 1];
        merged.bytes += m_points[i].bytes;
        merged.nanoseconds += m_points[i].nanoseconds;
        merged.slowestNs = std::max(merged.slowestNs, m_points[i].slowestNs);
        merged.failed = merged.failed || m_points[i].failed;
        merged.weak = merged.weak || m_points[i].weak;
        merged.slow = merged.slow || m_points[i].slow;
        m_points[kept++] = merged;
    }
    m_points.resize(kept);
    m_step *= 2;
    m_binEnd = static_cast<std::int64_t>(m_points.size() + 1) * m_step;
}

void RateProfile::mark(std::int64_t runOffset, bool RateSample::*flag)
{
    // The offset is where the block ended, so one equal to a bin's end marks that bin; one past
    // the last closed bin marks the open one.
    const auto at = std::lower_bound(m_points.begin(), m_points.end(), runOffset,
        [](const RateSample& point, std::int64_t offset) { return point.end < offset; });
    if (at != m_points.end())
        (*at).*flag = true;
    else
        m_open.*flag = true;
}

void RateProfile::assign(std::vector<RateSample> points)
{
    clear();
    m_points = std::move(points);
    if (!m_points.empty())
        m_open.end = m_points.back().end;
    m_binEnd = m_open.end + m_step;
}

void RateProfile::finish()
{
    if (m_open.bytes > 0 || m_open.nanoseconds > 0 || m_open.failed || m_open.weak || m_open.slow)
        closeSample();
}

std::optional<Failure> slowAreaOf(const SlowFile& file, const ReadRule& rule, std::int64_t medianNs)
{
    Failure warning { .kind = FailureKind::SlowArea, .size = file.size, .nanoseconds = -1, .count = 0 };
    for (const SlowBlock& block : file.blocks) {
        // With a median of 30 ms a block must take at least 300 ms; one of 260 ms passes the fixed
        // minimum but not this.
        if (!rule.weak(block.nanoseconds, medianNs))
            continue;
        ++warning.count;
        // The start value of -1 lets the first weak block in, and the strict comparison keeps the
        // earliest of equally slow ones.
        if (block.nanoseconds > warning.nanoseconds) {
            warning.nanoseconds = block.nanoseconds;
            warning.offset = block.offset;
        }
    }
    if (warning.count == 0)
        return std::nullopt;
    return warning;
}

} // namespace orbitest
