/*
 * Copies a file from a reader to a sink in several passes that share one map. Copying, trimming,
 * scraping and retrying find their work in the map's statuses and go through readArea, which
 * reads, writes to the sink, marks and reports; the timing pass works from the large reads listed
 * in m_timed and changes no status. The outcome's end steers them all: Finished stands both for
 * still going and for done, and a pass returns false once it finds anything else there. mayRead
 * must be asked before each read. probeFile stands apart and only reads, with neither map nor
 * copy.
 */
#include "ReadingPasses.h"

#include <algorithm>
#include <memory>
#include <new>

namespace orbitest {

namespace {

constexpr std::size_t BufferAlignment = 4096;

// Memory from the aligned operator new[] must go back through operator delete[] with the same
// alignment, which unique_ptr's default deleter would not do.
struct AlignedDelete {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t(BufferAlignment)); }
};

using AlignedBuffer = std::unique_ptr<char[], AlignedDelete>;

AlignedBuffer alignedBuffer(std::int64_t size)
{
    return AlignedBuffer(
        static_cast<char*>(::operator new[](static_cast<std::size_t>(size), std::align_val_t(BufferAlignment))));
}

std::int64_t roundDownToSector(std::int64_t bytes)
{
    return bytes - bytes % SectorSize;
}

class ReadingPasses {
public:
    ReadingPasses(SectorReader& reader, RescueMap& map, PassSink& sink, Clock& clock, const PassOptions& options)
        : m_reader(reader)
        , m_map(map)
        , m_sink(sink)
        , m_clock(clock)
        , m_options(options)
        , m_cluster(std::max(SectorSize, roundDownToSector(options.clusterSize)))
        , m_buffer(alignedBuffer(m_cluster))
    {
        const std::int64_t initial = std::max(SectorSize, roundDownToSector(options.initialSkip));
        m_initialSkip = initial;
        // A maxSkip of 0 takes a hundredth of the file: 1,000,000,000 bytes give 10,000,000, then
        // rounded down to whole sectors. The result never falls below the first skip, so small
        // files still skip.
        m_maxSkip = options.maxSkip > 0 ? options.maxSkip : map.size() / 100;
        m_maxSkip = std::max(initial, roundDownToSector(m_maxSkip));
        // Bytes an earlier run already read count from the start, so progress covers the whole
        // file, while bytesRead counts this run alone.
        m_rescued = map.bytesWith(SectorStatus::Read);
    }

    PassesOutcome run()
    {
        m_start = m_clock.nowNanoseconds();
        m_lastSave = m_start;
        // The statuses decide what is left to do, not the phase stored in the map: a map without
        // NotTried areas goes through both copying passes without a read. The first pass to return
        // false keeps the later ones from running.
        copy(true) && copy(false) && trim() && scrape() && timeAgain() && retry();
        if (m_outcome.end == PassesEnd::Finished) {
            m_map.phase = RescuePhase::Finished;
            m_map.pass = 1;
            m_map.currentPos = m_map.size();
        }
        return m_outcome;
    }

private:
    struct AreaRead {
        std::int64_t good = 0; // bytes read and written from the area's start
        bool failed = false;
        std::int64_t nanoseconds = 0;
    };

    // False, with the outcome set, when the passes must end before the next read.
    bool mayRead()
    {
        if (m_outcome.end != PassesEnd::Finished)
            return false;
        if (m_sink.stopRequested()) {
            m_outcome.end = PassesEnd::Stopped;
            return false;
        }
        if (m_options.maxTimeNs > 0 && m_clock.nowNanoseconds() - m_start >= m_options.maxTimeNs) {
            m_outcome.end = PassesEnd::OutOfTime;
            return false;
        }
        return true;
    }

    void enter(RescuePhase phase, int pass)
    {
        m_map.phase = phase;
        m_map.pass = pass;
    }

    // Reads [pos, pos + length) (length at most a cluster), writes the sectors that came and
    // marks them Read. A read that ends early or fails leaves the rest to the caller.
    // Reads [pos, pos + length) into the buffer, repeating a read that ends early: the bytes that
    // came before one failed. A read that finds no medium ends the passes (TakenOut).
    struct Got {
        std::int64_t bytes = 0;
        bool failed = false;
    };
    Got readInto(std::int64_t pos, std::int64_t length)
    {
        Got got;
        while (got.bytes < length) {
            const SectorRead read = m_reader.read(
                pos + got.bytes, m_buffer.get() + got.bytes, static_cast<std::size_t>(length - got.bytes));
            if (read.noMedium) {
                m_outcome.end = PassesEnd::TakenOut;
                // Bytes that came earlier in this loop are given up too, so the area keeps the
                // status it had.
                return { 0, true };
            }
            // A read of zero bytes counts as a failure; repeated, it might never end the loop.
            if (read.error != 0 || read.bytes <= 0) {
                got.failed = true;
                break;
            }
            got.bytes += std::min(read.bytes, length - got.bytes);
        }
        return got;
    }

    // Reads [pos, pos + length) (length at most a cluster), writes the sectors that came and
    // marks them Read. A read that ends early or fails leaves the rest to the caller.
    AreaRead readArea(std::int64_t pos, std::int64_t length, bool readBefore)
    {
        m_map.currentPos = pos;
        if (readBefore)
            m_reader.dropCachedPages(pos, length);
        AreaRead area;
        const std::int64_t started = m_clock.nowNanoseconds();
        const Got got = readInto(pos, length);
        // The clock stops before the sink writes, so a slow target does not make the source look
        // slow.
        area.nanoseconds = m_clock.nowNanoseconds() - started;
        area.failed = got.failed;
        // Only whole sectors of a failed read are kept: 5000 bytes with 2048-byte sectors keep
        // 4096. A read that succeeded is not rounded, or the file's short last sector would be
        // lost.
        area.good = area.failed ? roundDownToSector(got.bytes) : got.bytes;
        if (area.failed && m_outcome.end != PassesEnd::TakenOut)
            noteFailedRead();
        // After a failed write the area counts as not read at all; the callers look at the
        // outcome's end before they mark anything.
        if (area.good > 0 && !keep(pos, area.good)) {
            area.good = 0;
            area.failed = true;
        }
        m_sink.readTimed({ m_map.phase, m_map.phase == RescuePhase::Copying, pos, length, area.good, area.failed,
            area.nanoseconds });
        afterRead();
        return area;
    }

    // A sector read again for its time alone: nothing is written, nothing marked.
    void timeSector(std::int64_t pos)
    {
        const std::int64_t length = std::min(SectorSize, m_map.size() - pos);
        m_reader.dropCachedPages(pos, length);
        const std::int64_t started = m_clock.nowNanoseconds();
        const Got got = readInto(pos, length);
        const std::int64_t nanoseconds = m_clock.nowNanoseconds() - started;
        m_sink.readTimed({ m_map.phase, false, pos, length, got.failed ? 0 : got.bytes, got.failed, nanoseconds });
        afterRead();
    }

    void noteFailedRead()
    {
        if (!m_outcome.readFailed)
            m_reader.readPastCache();
        m_outcome.readFailed = true;
    }

    // Writes bytes read into the copy, and only then calls them Read.
    bool keep(std::int64_t pos, std::int64_t length)
    {
        const TargetError error = m_sink.write(pos, m_buffer.get(), static_cast<std::size_t>(length));
        if (error.failed()) {
            m_outcome.end = PassesEnd::WriteFailed;
            m_outcome.writeError = error;
            return false;
        }
        m_map.mark(pos, length, SectorStatus::Read);
        m_outcome.bytesRead += length;
        m_rescued += length;
        return true;
    }

    void afterRead()
    {
        m_sink.progressed(m_rescued);
        const std::int64_t now = m_clock.nowNanoseconds();
        if (m_outcome.end == PassesEnd::Finished && now - m_lastSave >= m_options.mapSaveIntervalNs) {
            m_sink.saveMap(m_map);
            m_lastSave = now;
        }
    }

    // One copying pass over the NotTried areas; skipping only in the first.
    bool copy(bool skipping)
    {
        enter(RescuePhase::Copying, skipping ? 1 : 2);
        // blocksWith returns a copy, so marking areas inside the loop does not disturb it. In the
        // second pass the copy holds what the first one skipped.
        for (const MapBlock& block : m_map.blocksWith(SectorStatus::NotTried)) {
            std::int64_t skip = m_initialSkip;
            for (std::int64_t pos = block.pos; pos < block.end();) {
                if (!mayRead())
                    return false;
                const std::int64_t length = std::min(m_cluster, block.end() - pos);
                const AreaRead area = readArea(pos, length, false);
                // Comes before the marking: when the disc was taken out or the write failed, the
                // area must stay NotTried for a later run.
                if (m_outcome.end != PassesEnd::Finished)
                    return false;
                if (area.failed)
                    m_map.mark(pos + area.good, length - area.good, SectorStatus::NotTrimmed);
                const bool slow = m_options.slowReadNs > 0 && area.nanoseconds > m_options.slowReadNs;
                // Kept for timeAgain: a large read that succeeded but took longer than the weak
                // minimum. A single sector needs no second read, as its time is already its own.
                if (!area.failed && m_options.slowReadNs > 0 && length > SectorSize
                    && area.nanoseconds > ReadRule::WeakMinimumNs)
                    m_timed.push_back({ pos, length });
                pos += length;
                if (!skipping)
                    continue;
                if (area.failed || slow) {
                    // With a first skip of 64 KiB and a high enough limit, a failure at 0 moves on
                    // to 128 KiB, and a failure there to 320 KiB: that read ends at 192 KiB and
                    // the skip has doubled to 128.
                    pos = std::min(block.end(), pos + skip);
                    skip = std::min(skip * 2, m_maxSkip);
                } else {
                    skip = m_initialSkip;
                }
            }
        }
        return true;
    }

    // The sector of the file that ends at end (the last one may be short).
    std::int64_t sectorBefore(std::int64_t end) const { return roundDownToSector(end - 1); }

    // Reads the sector at pos once: Read or Bad. False when it failed.
    bool readSector(std::int64_t pos)
    {
        const std::int64_t length = std::min(SectorSize, m_map.size() - pos);
        const AreaRead area = readArea(pos, length, true);
        // A failure that ended the passes says nothing about the sector, so it keeps its status;
        // false is returned all the same.
        if (area.failed && m_outcome.end == PassesEnd::Finished)
            m_map.mark(pos, length, SectorStatus::Bad);
        return !area.failed;
    }

    bool badAt(std::int64_t pos) const
    {
        // Positions outside the file are not bad, so areas at the file's start and end are trimmed
        // there too.
        return pos >= 0 && pos < m_map.size() && m_map.statusAt(pos) == SectorStatus::Bad;
    }

    bool trim()
    {
        enter(RescuePhase::Trimming, 1);
        // Take NotTrimmed sectors 0 to 9, where 2 and 8 fail: 0, 1 and 2 are read forward, 9 and 8
        // backward; 2 and 8 become Bad and 3 to 7 NotScraped. A run ended midway leaves the
        // sectors not reached NotTrimmed.
        for (const MapBlock& block : m_map.blocksWith(SectorStatus::NotTrimmed)) {
            std::int64_t begin = block.pos;
            std::int64_t end = block.end();
            if (!badAt(begin - 1)) {
                while (begin < end) {
                    if (!mayRead())
                        return false;
                    const bool good = readSector(begin);
                    begin = std::min(end, begin + SectorSize);
                    if (!good)
                        break;
                }
            }
            if (!badAt(end)) {
                while (end > begin) {
                    if (!mayRead())
                        return false;
                    const std::int64_t sector = sectorBefore(end);
                    const bool good = readSector(sector);
                    end = sector;
                    if (!good)
                        break;
                }
            }
            // The last sector read may have ended the passes; the remaining range must then not be
            // called NotScraped.
            if (m_outcome.end != PassesEnd::Finished)
                return false;
            m_map.mark(begin, end - begin, SectorStatus::NotScraped);
        }
        return true;
    }

    bool scrape()
    {
        enter(RescuePhase::Scraping, 1);
        for (const MapBlock& block : m_map.blocksWith(SectorStatus::NotScraped)) {
            for (std::int64_t pos = block.pos; pos < block.end(); pos += SectorSize) {
                if (!mayRead())
                    return false;
                readSector(pos);
            }
        }
        return m_outcome.end == PassesEnd::Finished;
    }

    // Every large read that may have been slow or weak, again a sector at a time.
    bool timeAgain()
    {
        const std::int64_t started = m_clock.nowNanoseconds();
        // The passes so far set the limit: forty minutes of them allow about forty minutes here.
        // The map's phase stays Scraping, since no new one is entered.
        const std::int64_t budget = started - m_start;
        for (const Area& area : m_timed) {
            for (std::int64_t pos = area.pos; pos < area.pos + area.size; pos += SectorSize) {
                if (!mayRead())
                    return false;
                // Running out of this limit returns true, so the retries still take place.
                if (m_options.boundedTiming && m_clock.nowNanoseconds() - started >= budget)
                    return true;
                timeSector(pos);
            }
            if (m_outcome.end != PassesEnd::Finished)
                return false;
        }
        return true;
    }

    bool retry()
    {
        for (int pass = 1; pass <= m_options.retries; ++pass) {
            enter(RescuePhase::Retrying, pass);
            // Fetched anew for each pass, so a sector recovered by one pass is not read by the
            // next.
            std::vector<MapBlock> bad = m_map.blocksWith(SectorStatus::Bad);
            const bool forward = pass % 2 == 1;
            if (!forward)
                std::reverse(bad.begin(), bad.end());
            for (const MapBlock& block : bad) {
                if (!(forward ? retryForward(block) : retryBackward(block)))
                    return false;
            }
        }
        return true;
    }

    bool retryForward(const MapBlock& block)
    {
        for (std::int64_t pos = block.pos; pos < block.end(); pos += SectorSize) {
            if (!mayRead())
                return false;
            readSector(pos);
        }
        // Catches an end set by the block's last read, after which this loop asks mayRead no more.
        return m_outcome.end == PassesEnd::Finished;
    }

    bool retryBackward(const MapBlock& block)
    {
        for (std::int64_t end = block.end(); end > block.pos;) {
            if (!mayRead())
                return false;
            const std::int64_t sector = sectorBefore(end);
            readSector(sector);
            end = sector;
        }
        return m_outcome.end == PassesEnd::Finished;
    }

    SectorReader& m_reader;
    RescueMap& m_map;
    PassSink& m_sink;
    Clock& m_clock;
    const PassOptions& m_options;
    // Must stay declared before m_buffer, whose size is taken from it during construction.
    const std::int64_t m_cluster;
    AlignedBuffer m_buffer;
    std::int64_t m_initialSkip = 0;
    std::int64_t m_maxSkip = 0;
    std::int64_t m_rescued = 0;
    std::int64_t m_start = 0;
    std::int64_t m_lastSave = 0;
    struct Area {
        std::int64_t pos;
        std::int64_t size;
    };
    std::vector<Area> m_timed; // large reads to be read again sector by sector
    PassesOutcome m_outcome;
};

} // namespace

ProbeVerdict probeFile(SectorReader& reader, PassSink& sink, Clock& clock, const PassOptions& options)
{
    const std::int64_t cluster = std::max(SectorSize, roundDownToSector(options.clusterSize));
    const AlignedBuffer buffer = alignedBuffer(cluster);
    const std::int64_t size = reader.size();
    for (std::int64_t pos = 0; pos < size;) {
        if (sink.stopRequested())
            return ProbeVerdict::Stopped;
        const std::int64_t started = clock.nowNanoseconds();
        const SectorRead read = reader.read(pos, buffer.get(), static_cast<std::size_t>(std::min(cluster, size - pos)));
        // Asked before the error, so a removed disc is not reported as damage.
        if (read.noMedium)
            return ProbeVerdict::TakenOut;
        if (read.error != 0 || read.bytes <= 0)
            return ProbeVerdict::Damaged;
        if (options.slowReadNs > 0 && clock.nowNanoseconds() - started > options.slowReadNs)
            return ProbeVerdict::Damaged;
        // A short read that gave bytes is continued from where it stopped. An empty file is Clean
        // without a read.
        pos += read.bytes;
    }
    return ProbeVerdict::Clean;
}

PassesOutcome runReadingPasses(
    SectorReader& reader, RescueMap& map, PassSink& sink, Clock& clock, const PassOptions& options)
{
    return ReadingPasses(reader, map, sink, clock, options).run();
}

} // namespace orbitest
