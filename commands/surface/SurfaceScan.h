#pragma once

#include "SurfaceResults.h"
#include "engine/FileSystem.h"
#include "sectors/ReadingPasses.h"
#include "sectors/RescueMap.h"
#include "sectors/SectorSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orbitest {

// How a surface scan reads.
struct SurfaceOptions {
    std::int64_t clusterSize = 64 * 1024; // the reads of the forward passes (a multiple of a sector)
    ReadRule rule; // the one rule of slowness, of the wait setting
    std::int64_t maxSkip = 0; // the largest skip ahead; 0: a hundredth of the medium
    std::size_t maxProfilePoints = RateProfile::MaxPoints; // the read profile holds at most this many points
    std::int64_t mapSaveIntervalNs = 30'000'000'000; // how often a long scan saves its mapfile
};

// How far a scan has come.
struct SurfaceProgress {
    std::int64_t bytes = 0; // the medium's size
    std::int64_t position = 0; // where the last read began
    std::int64_t bytesRead = 0; // bytes that read cleanly so far
    RescuePhase phase = RescuePhase::Copying; // Copying: the forward passes; Trimming, Scraping: the bad areas
};

// Whom a surface scan tells how it goes, and asks whether to go on. Called on the scan's thread.
class SurfaceObserver {
public:
    virtual ~SurfaceObserver() = default;
    // True when the user asked to stop; asked before every read.
    [[nodiscard]] virtual bool stopRequested() = 0;
    // After every read.
    virtual void progressed(const SurfaceProgress& progress) = 0;
};

// An observer that never stops and wants to hear nothing.
class QuietSurfaceObserver final : public SurfaceObserver {
public:
    bool stopRequested() override { return false; }
    void progressed(const SurfaceProgress&) override { }
};

// Where the scan's GNU ddrescue mapfile goes (platform/sectors/SurfaceMapFile.h writes it to a file).
class SurfaceMapOutput {
public:
    virtual ~SurfaceMapOutput() = default;
    // Replaces the mapfile by text as one step. Returns why that failed; empty when it did not.
    [[nodiscard]] virtual std::string save(const std::string& text) = 0;
};

// What the reading of the whole medium gave, before any map of the file system.
struct SurfaceScanOutcome {
    RescueMap map; // every byte of the medium: Read, Bad, or NotTried where a stop left it
    PassesEnd end = PassesEnd::Finished; // Finished or Stopped
    bool takenOut = false; // with Stopped: a read found no medium, the disc was taken out
    std::vector<SlowRange> slowRanges; // in sector order, without hits
    std::vector<SlowRange> weakRanges; // the same of the weak reads
    ReadProfile profile;
    std::string mapError; // the first failure to save the mapfile; empty when none
};

// Reads every sector of medium (size: medium.size() bytes) with the reading passes of a rescue
// (ReadingPasses.h), copying nothing:
// 1. the medium is switched to reads past the page cache (readPastCache), so that every read
//    reaches the medium and one bad sector costs only itself;
// 2. forward in reads of clusterSize; after a read that fails or is slow (options.rule) the
//    scan skips ahead, the skip doubling up to maxSkip while reads keep failing, and comes back
//    for what it skipped in a second forward pass;
// 3. every area a failed read left is trimmed sector by sector from both edges, and what lies
//    between is read once a sector (scraped): every bad sector is found exactly;
// 4. every forward read that may be slow or weak is read again sector by sector; the slow ranges
//    (reads slower than the limit that gave their bytes) and weak ones (ReadRule::weak against
//    the median forward read) are the sectors that took the time (SectorTimings); the read
//    profile holds the forward passes' reads, by offset.
// Before every read the observer is asked whether to stop; a stop leaves the rest NotTried.
// With output, the mapfile is saved every mapSaveIntervalNs and at the end (heading: comment
// lines at its top), so a crash or a stop leaves a true map; only sectors that read cleanly are
// ever called read ('+').
[[nodiscard]] SurfaceScanOutcome scanSurface(SectorReader& medium, SurfaceObserver& observer, Clock& clock,
    const SurfaceOptions& options, SurfaceMapOutput* output = nullptr, const std::string& heading = {});

// The sectors of blocks of map with status, merged where they touch, in order.
[[nodiscard]] std::vector<SectorRange> sectorRanges(const RescueMap& map, SectorStatus status);

} // namespace orbitest
