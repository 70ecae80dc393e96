#pragma once

#include "RescueMap.h"
#include "SectorSource.h"
#include "SectorTimings.h"
#include "TargetError.h"
#include "engine/FileSystem.h"

#include <cstdint>

namespace orbitest {

// How the reading passes go about one file.
struct PassOptions {
    std::int64_t clusterSize = 64 * 1024; // the large reads of the copying passes (a multiple of a sector)
    std::int64_t initialSkip = 64 * 1024; // the first skip after an error or a slow read
    std::int64_t maxSkip = 0; // the largest skip; 0: a hundredth of the file, at least initialSkip
    std::int64_t slowReadNs = 0; // the limit (ReadRule::limitNs): a large read that takes longer is slow
                                 // (skipped past); 0: none is, and no read is read again for its time
    int retries = 0; // passes over the bad sectors after scraping
    std::int64_t maxTimeNs = 0; // the file's time budget; 0: none
    // The timing pass (5) takes at most as long as the passes before it took: a rescue, whose
    // copy is made before, is not held up for long by naming slow sectors exactly (a slow area
    // read again a sector at a time costs its slowness a sector); what is not read again is named
    // by its large read.
    bool boundedTiming = false;
    std::int64_t mapSaveIntervalNs = 30'000'000'000; // how often a long rescue saves its map
};

// Where the passes put what they read, and whom they ask whether to go on.
class PassSink {
public:
    virtual ~PassSink() = default;
    // Writes the bytes read at pos into the copy. A failure ends the passes; those bytes stay
    // unread in the map.
    [[nodiscard]] virtual TargetError write(std::int64_t pos, const char* data, std::size_t length) = 0;
    // Saves the map as it is now (every byte it calls Read is written); called now and then
    // during a long rescue, so that a crash loses little.
    virtual void saveMap(const RescueMap& map) = 0;
    // True when the user asked to stop; asked before every read.
    [[nodiscard]] virtual bool stopRequested() = 0;
    // After every read: how many bytes of the file the copy holds now.
    virtual void progressed(std::int64_t rescuedBytes) = 0;
    // After every read, before progressed: what it read and how long it took (SectorTimings
    // keeps what the rule makes of it).
    virtual void readTimed(const TimedRead& read) { (void)read; }
};

enum class PassesEnd {
    Finished, // every pass ran to its end (bad sectors may remain)
    Stopped, // the user stopped
    OutOfTime, // the file's time budget ran out
    WriteFailed, // the copy could not be written
    TakenOut, // a read found no medium: the disc was taken out
};

struct PassesOutcome {
    PassesEnd end = PassesEnd::Finished;
    TargetError writeError; // for WriteFailed
    std::int64_t bytesRead = 0; // bytes read and written in this run
    bool readFailed = false; // at least one read failed
};

// Reads what map does not hold yet, the way GNU ddrescue's manual describes it, in this order:
// 1. copying, pass 1: forward over the NotTried areas in reads of clusterSize. After a read that
//    fails the part not read becomes NotTrimmed; after a read that fails or is slow the next
//    skip bytes are left NotTried and the skip doubles (up to maxSkip); a read that is good
//    and fast sets the skip back to initialSkip;
// 2. copying, pass 2: forward over what pass 1 skipped, in the same large reads, without skipping;
// 3. trimming: each NotTrimmed area is read sector by sector from its leading edge forward until
//    a sector fails, then from its trailing edge backward until one fails (an edge next to a Bad
//    sector is not trimmed); the failed sectors become Bad and what lies between NotScraped;
// 4. scraping: every NotScraped sector is read once; the failing ones become Bad;
// 5. timing (with slowReadNs set): every large read of the copying passes that gave its bytes but
//    may be slow or weak (ReadRule) is read again sector by sector, so the hook hears which sectors
//    took the time; nothing is written or marked by it;
// 6. retries: options.retries passes over the Bad sectors, forward first, then alternating.
// Every read but those of the copying passes is of an area read before: its cached pages are
// dropped first. After the first failed read the reader reads past the cache.
// A read that finds no medium (SectorRead::noMedium) ends the passes at once: TakenOut, the area
// it tried left as it was. Stop and time budget are checked before every read; they end the passes at once and leave
// the map saying what was not tried. Only bytes written to the copy are ever marked Read.
[[nodiscard]] PassesOutcome runReadingPasses(
    SectorReader& reader, RescueMap& map, PassSink& sink, Clock& clock, const PassOptions& options);

enum class ProbeVerdict {
    Clean, // every byte came, every read in time
    Damaged, // a read failed, ended early or was slow
    Stopped, // the user stopped before the end
    TakenOut, // a read found no medium: the disc was taken out
};

// Reads the whole file forward in reads of clusterSize, writing nothing, until the end or the
// first read that fails, ends before the file's size or takes longer than slowReadNs: whether a
// rescue that copies only the damaged files has to copy it.
[[nodiscard]] ProbeVerdict probeFile(SectorReader& reader, PassSink& sink, Clock& clock, const PassOptions& options);

} // namespace orbitest
