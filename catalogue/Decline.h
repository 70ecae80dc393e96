#pragma once

// Whether a disc is going: the latest scan of a physical copy against its earlier ones, the way
// smartd warns when a count has grown between two checks. Qt-free.

#include "ScanRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitest {

// What the rules need of one recorded scan.
struct ScanForDecline {
    std::string date;
    std::string command;
    std::string driveModel;
    bool stopped = false;
    std::vector<std::string> failedEntries; // the failure records' entries (no warnings)
    std::int64_t badSectors = 0;
    std::vector<PositionRange> badRanges;
    RecordedProfile profile;
};

// One sign of decline and where it lies.
struct DeclineFinding {
    // "entry-failed", "weak-area-new", "weak-area-grown", "bad-sectors-grown", "rate-fallen"
    std::string rule;
    std::string what; // in words: "E:\DATA\A.BIN failed and passed on 2027-01-04T10:00:00Z"
    std::string where; // in words: "E:\DATA\A.BIN", "sectors 300-309 (0.6-0.6 MB)"
    std::string entry; // entry-failed: the entry; else empty
    std::string positions; // else: MediumPositions or WalkPositions
    std::int64_t start = -1; // else: the stretch of positions, in bytes
    std::int64_t length = 0;
};

// The signs of decline of latest against earlier (the same copy's scans before it, oldest first),
// in the order of the rules:
// 1. entry-failed: an entry fails now that an earlier scan read no less thoroughly (the same kind
//    of command, or one that reads more: a full scan for a size scan) passed, the scan not
//    stopped; entries are compared without their drive letter.
// 2. weak-area-new / weak-area-grown: a stretch of profile bins marked weak or slow now, where the
//    last earlier scan of the same positions marked none of them, or fewer.
// 3. bad-sectors-grown: more bad sectors than the last earlier scan of the same positions; where:
//    the bad ranges it did not have.
// 4. rate-fallen: a stretch of bins read at less than half the median of the earlier scans' rates
//    there, counting only scans by a drive of the same model.
[[nodiscard]] std::vector<DeclineFinding> declineOf(
    const ScanForDecline& latest, const std::vector<ScanForDecline>& earlier);

// A stretch of positions in words: "sectors 300-309 (0.6-0.6 MB)" on the medium, "600.0-612.0 MB
// of the reads" in walk order.
[[nodiscard]] std::string positionText(const std::string& positions, std::int64_t start, std::int64_t length);

} // namespace orbitest
