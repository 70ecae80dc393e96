#pragma once

// In-memory stand-ins for a surface scan: a medium with bad and slow sector ranges read on a
// fake clock, a mapper that gives a fixed layout, an observer that can stop, a mapfile in memory.

#include "commands/surface/SurfaceScan.h"
#include "commands/surface/VolumeLayout.h"
#include "sectors/SectorSource.h"
#include "support/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace orbitest {

inline void PrintTo(const SectorHit& hit, std::ostream* os)
{
    *os << hitKindName(hit.kind) << " \"" << hit.name << "\"" << (hit.detail.empty() ? "" : " (" + hit.detail + ")")
        << " x" << hit.sectors;
}

inline void PrintTo(const SectorRange& range, std::ostream* os)
{
    *os << "[" << range.start << " +" << range.count << "]";
}

} // namespace orbitest

namespace orbitest::test {

inline constexpr std::int64_t Sector = SectorSize;
inline constexpr int MediumEio = 5;

// A medium of size bytes; a read that touches a bad sector fails whole, as a direct read of a
// device does (or, with shortReads, delivers the bytes before it); a read that touches a slow
// range takes that range's time on the clock, every other read readNs.
class MemoryMedium final : public SectorReader {
public:
    struct Slow {
        SectorRange sectors;
        std::int64_t nanoseconds;
    };
    struct Read {
        std::int64_t offset;
        std::int64_t length;
        bool failed;
    };

    MemoryMedium(FakeClock& clock, std::int64_t size)
        : m_clock(clock)
        , m_size(size)
    {
    }

    std::vector<SectorRange> bad;
    std::vector<Slow> slow;
    bool shortReads = false;
    std::int64_t readNs = 1'000'000;
    std::vector<Read> reads;
    bool pastCache = false;

    std::int64_t size() const override { return m_size; }

    SectorRead read(std::int64_t offset, char* buffer, std::size_t length) override
    {
        const std::int64_t end = std::min(offset + static_cast<std::int64_t>(length), m_size);
        std::int64_t took = readNs;
        for (const Slow& s : slow) {
            if (s.sectors.start * Sector < end && offset < s.sectors.end() * Sector)
                took = std::max(took, s.nanoseconds);
        }
        m_clock.now += took;
        std::int64_t firstBad = end;
        for (const SectorRange& b : bad) {
            if (b.start * Sector < end && offset < b.end() * Sector)
                firstBad = std::min(firstBad, std::max(b.start * Sector, offset));
        }
        SectorRead result;
        if (firstBad == offset || (firstBad < end && !shortReads)) {
            result.error = MediumEio;
            result.errorText = "Input/output error";
            reads.push_back({ offset, static_cast<std::int64_t>(length), true });
            return result;
        }
        result.bytes = std::max<std::int64_t>(0, firstBad - offset);
        std::memset(buffer, 0x5a, static_cast<std::size_t>(result.bytes));
        reads.push_back({ offset, static_cast<std::int64_t>(length), false });
        return result;
    }

    void readPastCache() override { pastCache = true; }
    void dropCachedPages(std::int64_t, std::int64_t) override { }

private:
    FakeClock& m_clock;
    std::int64_t m_size;
};

// Stops before the read after `after` reads, when set.
class CountingObserver final : public SurfaceObserver {
public:
    long long stopAfter = -1;
    long long asked = 0;
    std::vector<SurfaceProgress> progress;

    bool stopRequested() override { return stopAfter >= 0 && asked++ >= stopAfter; }
    void progressed(const SurfaceProgress& p) override { progress.push_back(p); }
};

class MemoryMapOutput final : public SurfaceMapOutput {
public:
    std::vector<std::string> saves;
    std::string failWith;

    std::string save(const std::string& text) override
    {
        if (!failWith.empty())
            return failWith;
        saves.push_back(text);
        return {};
    }
};

class FixedMapper final : public VolumeMapper {
public:
    LayoutReading reading;
    std::string askedRoot;
    int calls = 0;

    std::vector<SectorRange> askedUnreadable;

    LayoutReading readLayout(const LayoutQuery& query, SurfaceObserver&) override
    {
        askedRoot = query.root;
        askedUnreadable = query.unreadable;
        ++calls;
        return reading;
    }
};

} // namespace orbitest::test
