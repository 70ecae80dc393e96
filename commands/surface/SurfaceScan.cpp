/*
 * Runs the reading passes over a medium and turns what they report into a map, a read profile and
 * lists of slow and weak sectors. scanSurface fills the pass options and hands the passes a
 * ScanSink, which forwards progress and stop requests, saves the map text and feeds read times to
 * a ProfileBuilder and a SectorTimings. The passes write their result straight into the outcome's
 * map. Flags for bad, slow and weak samples are set only after the passes end, and the profile is
 * moved out last.
 */
#include "SurfaceScan.h"

#include <algorithm>

namespace orbitest {

namespace {

constexpr std::int64_t Mebibyte = 1024 * 1024;

// Rounds up, so a partly covered sector counts whole: 0 bytes give 0, one byte gives 1, SectorSize
// + 1 bytes give 2.
std::int64_t sectorsOf(std::int64_t bytes)
{
    return (bytes + SectorSize - 1) / SectorSize;
}

// The read profile as the reads come: good bytes and time per sample.
class ProfileBuilder {
public:
    ProfileBuilder(std::int64_t size, std::size_t maxPoints)
        : m_size(size)
    {
        m_sampleBytes = Mebibyte;
        const auto limit = static_cast<std::int64_t>(std::max<std::size_t>(maxPoints, 1));
        // Doubles the sample until the points fit the limit. For 10 MiB and at most 4 points: 1
        // MiB needs 10, 2 MiB needs 5, 4 MiB needs 3, so 3 points result. A size of 0 gives no
        // points at all.
        while ((size + m_sampleBytes - 1) / m_sampleBytes > limit)
            m_sampleBytes *= 2;
        const std::int64_t points = (size + m_sampleBytes - 1) / m_sampleBytes;
        m_good.assign(static_cast<std::size_t>(points), 0);
        m_nanoseconds.assign(static_cast<std::size_t>(points), 0);
        m_slowest.assign(static_cast<std::size_t>(points), 0);
        m_profile.sampleBytes = m_sampleBytes;
        m_profile.points.resize(static_cast<std::size_t>(points));
        for (std::size_t i = 0; i < m_profile.points.size(); ++i)
            m_profile.points[i].offset = static_cast<std::int64_t>(i) * m_sampleBytes;
    }

    // A forward read of [pos, pos + length) that gave good bytes in nanoseconds: its time is
    // shared among the samples it covers by their part of it.
    void addRead(std::int64_t pos, std::int64_t length, std::int64_t good, std::int64_t nanoseconds)
    {
        // The last read may reach past the medium's end; cutting it here keeps the sample index
        // inside the vectors.
        const std::int64_t end = std::min(pos + length, m_size);
        for (std::int64_t at = pos; at < end;) {
            const std::int64_t sample = at / m_sampleBytes;
            const std::int64_t sampleEnd = std::min(end, (sample + 1) * m_sampleBytes);
            const std::int64_t part = sampleEnd - at;
            const auto i = static_cast<std::size_t>(sample);
            // Multiplying before dividing keeps the share exact to a nanosecond, rounded down. A
            // 128 KiB read of 10 ms that starts 64 KiB before a sample boundary adds 5 ms to each
            // side.
            m_nanoseconds[i] += nanoseconds * part / std::max<std::int64_t>(length, 1);
            // The whole time of the read, not the share: each sample touched by a slow read shows
            // how long that read took.
            m_slowest[i] = std::max(m_slowest[i], nanoseconds);
            // The good bytes are the front of the read, so they fill the earlier samples first.
            // With 96 KiB good in that 128 KiB read, the first sample gets 64 KiB and the second
            // 32 KiB.
            m_good[i] += std::clamp<std::int64_t>(pos + good - at, 0, part);
            at = sampleEnd;
        }
    }

    void markBad(std::int64_t pos, std::int64_t length) { mark(pos, length, &ProfilePoint::bad); }
    void markSlow(std::int64_t pos, std::int64_t length) { mark(pos, length, &ProfilePoint::slow); }
    void markWeak(std::int64_t pos, std::int64_t length) { mark(pos, length, &ProfilePoint::weak); }

    // Call once, after the last read and mark: the points are moved out, and marks made later
    // would be lost.
    ReadProfile take()
    {
        for (std::size_t i = 0; i < m_profile.points.size(); ++i) {
            m_profile.points[i].goodBytes = m_good[i];
            m_profile.points[i].nanoseconds = m_nanoseconds[i];
            m_profile.points[i].slowestNs = m_slowest[i];
            // A sample without forward read time keeps its default rate, which also avoids a
            // division by zero.
            if (m_nanoseconds[i] > 0)
                m_profile.points[i].bytesPerSecond
                    = static_cast<double>(m_good[i]) * 1e9 / static_cast<double>(m_nanoseconds[i]);
        }
        return std::move(m_profile);
    }

private:
    void mark(std::int64_t pos, std::int64_t length, bool ProfilePoint::*flag)
    {
        if (length <= 0 || m_profile.points.empty())
            return;
        // Uses the last byte, not the end, so a range that stops exactly on a sample boundary does
        // not flag the next sample.
        const std::int64_t last = std::min(pos + length - 1, m_size - 1) / m_sampleBytes;
        for (std::int64_t sample = pos / m_sampleBytes; sample <= last; ++sample)
            m_profile.points[static_cast<std::size_t>(sample)].*flag = true;
    }

    std::int64_t m_size;
    std::int64_t m_sampleBytes = Mebibyte;
    std::vector<std::int64_t> m_good;
    std::vector<std::int64_t> m_nanoseconds;
    std::vector<std::int64_t> m_slowest;
    ReadProfile m_profile;
};

// What the reading passes write and ask: nothing is copied; every read is timed.
class ScanSink final : public PassSink {
public:
    ScanSink(std::int64_t size, SurfaceObserver& observer, const SurfaceOptions& options, SurfaceMapOutput* output,
        const std::string& heading)
        : m_observer(observer)
        , m_output(output)
        , m_heading(heading)
        , m_profile(size, options.maxProfilePoints)
        , m_timings(options.rule)
    {
        m_progress.bytes = size;
    }

    TargetError write(std::int64_t, const char*, std::size_t) override { return {}; }

    // A failed save does not stop the scan. Only the first error is kept, and later saves are
    // still tried.
    void saveMap(const RescueMap& map) override
    {
        if (m_output == nullptr)
            return;
        std::string error = m_output->save(formatRescueMap(map, m_heading));
        if (!error.empty() && m_mapError.empty())
            m_mapError = std::move(error);
    }

    bool stopRequested() override { return m_observer.stopRequested(); }

    void progressed(std::int64_t readBytes) override
    {
        m_progress.bytesRead = readBytes;
        m_observer.progressed(m_progress);
    }

    void readTimed(const TimedRead& read) override
    {
        m_progress.position = read.pos;
        m_progress.phase = read.phase;
        // Only copying reads enter the profile, so rereads of an area do not add to its time
        // twice; the timings get every read.
        if (read.copying)
            m_profile.addRead(read.pos, read.length, read.good, read.nanoseconds);
        m_timings.add(read);
    }

    ProfileBuilder& profile() { return m_profile; }
    std::string& mapError() { return m_mapError; }

    // The slow and weak areas as sector ranges, marked in the profile.
    void takeAreas(SurfaceScanOutcome& outcome)
    {
        // The median depends on all the reads, so this must wait until the passes are over.
        const SectorTimings::Areas areas = m_timings.areas(m_timings.medianNs());
        outcome.slowRanges = sectorRangesOf(areas.slow);
        outcome.weakRanges = sectorRangesOf(areas.weak);
        for (const TimedRange& range : areas.slow)
            m_profile.markSlow(range.pos, range.length);
        for (const TimedRange& range : areas.weak)
            m_profile.markWeak(range.pos, range.length);
    }

private:
    static std::vector<SlowRange> sectorRangesOf(const std::vector<TimedRange>& areas)
    {
        std::vector<SlowRange> ranges;
        for (const TimedRange& area : areas) {
            SlowRange range;
            // The start rounds down and the end up: an area from inside sector 3 to inside sector
            // 5 becomes start 3, count 3.
            const std::int64_t start = area.pos / SectorSize;
            range.range = { start, sectorsOf(area.end()) - start };
            range.slowestNs = area.slowestNs;
            ranges.push_back(std::move(range));
        }
        return ranges;
    }

    SurfaceObserver& m_observer;
    SurfaceMapOutput* m_output;
    // A reference, not a copy: the heading must outlive the sink, as scanSurface's parameter does.
    const std::string& m_heading;
    ProfileBuilder m_profile;
    SurfaceProgress m_progress;
    SectorTimings m_timings;
    std::string m_mapError;
};

} // namespace

std::vector<SectorRange> sectorRanges(const RescueMap& map, SectorStatus status)
{
    std::vector<SectorRange> ranges;
    for (const MapBlock& block : map.blocksWith(status)) {
        const std::int64_t start = block.pos / SectorSize;
        const std::int64_t end = sectorsOf(block.end());
        // Two blocks can share a sector when one ends and the next begins inside it; merging keeps
        // it from being listed twice. Only the last range is compared, which relies on blocks
        // coming in order of position.
        if (!ranges.empty() && start <= ranges.back().end())
            ranges.back().count = std::max(ranges.back().end(), end) - ranges.back().start;
        else
            ranges.push_back({ start, end - start });
    }
    return ranges;
}

SurfaceScanOutcome scanSurface(SectorReader& medium, SurfaceObserver& observer, Clock& clock,
    const SurfaceOptions& options, SurfaceMapOutput* output, const std::string& heading)
{
    // A negative size is treated as an empty medium.
    const std::int64_t size = std::max<std::int64_t>(medium.size(), 0);
    SurfaceScanOutcome outcome;
    outcome.map = RescueMap(size);
    ScanSink sink(size, observer, options, output, heading);

    PassOptions passes;
    passes.clusterSize = options.clusterSize;
    passes.initialSkip = options.clusterSize;
    passes.maxSkip = options.maxSkip;
    // The same limit that the sink's timings get through options.rule, so skipping and the slow
    // ranges agree on what is slow.
    passes.slowReadNs = options.rule.limitNs;
    passes.retries = 0;
    passes.maxTimeNs = 0;
    passes.mapSaveIntervalNs = options.mapSaveIntervalNs;

    // Must come before the passes, or early reads could be answered from the cache and their times
    // would say nothing of the medium.
    medium.readPastCache();
    const PassesOutcome passed = runReadingPasses(medium, outcome.map, sink, clock, passes);
    // Any end other than Finished is reported as Stopped; takenOut keeps the one distinction
    // callers need.
    outcome.end = passed.end == PassesEnd::Finished ? PassesEnd::Finished : PassesEnd::Stopped;
    outcome.takenOut = passed.end == PassesEnd::TakenOut;
    // Saves the final state whatever the interval, also after a stop. It precedes the reading of
    // mapError below, so a failure here is still reported.
    sink.saveMap(outcome.map);

    for (const MapBlock& bad : outcome.map.blocksWith(SectorStatus::Bad))
        sink.profile().markBad(bad.pos, bad.size);
    sink.takeAreas(outcome);
    outcome.profile = sink.profile().take();
    outcome.mapError = std::move(sink.mapError());
    return outcome;
}

} // namespace orbitest
