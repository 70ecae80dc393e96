#pragma once

// The one adapter from what a front end has when a run ends (its report, and what it knows of the
// run, the drive and the disc) to the catalogue's record of the run.

#include "ScanRecord.h"

#include "commands/Command.h"
#include "engine/ReadTiming.h"
#include "engine/ScanState.h"
#include "report/Report.h"

#include <string>
#include <vector>

namespace orbitest {

// What the report does not say.
struct RunFacts {
    std::string version;
    double seconds = 0;
    int exitStatus = 0;
    ScanSettings settings;
    RecordedDrive drive;
    DiscEdition edition;
    std::string copyLabel;
};

// Whether runs of command go into the catalogue: those of every command that reads the disc, so
// all but info, which only says what the system knows of the drive.
[[nodiscard]] bool isCatalogued(Command command);

// The record of the run report tells of: date (now, when the report has none), this host, the
// counters as numbers, bytes read and lost, every failure record and warning, the surface scan's
// bad and slow ranges in bytes of the medium, the profile in equal bins by position with the weak
// areas it marks.
[[nodiscard]] ScanRecord scanRecordOf(const Report& report, const RunFacts& facts);

// "Directory: a/b" -> {a, b}; {0, 0} for a caption that is not one.
[[nodiscard]] std::pair<long long, long long> counterNumbers(const std::string& caption);

// The read profile's samples (each ending at a position, its bytes read over the stretch since
// the one before) laid out in at most about a thousand equal bins of positions: each bin's rate
// is that of the reads over it, its marks those of the samples that touch it.
[[nodiscard]] RecordedProfile profileOfSamples(const std::vector<RateSample>& samples, const char* positions);

// Sets mark on the bins of profile that range touches.
void markPositions(RecordedProfile& profile, const PositionRange& range, bool ProfileBin::*mark);

// Marks the bins of run's profile that its bad and slow ranges touch (failed, slow).
void markRanges(ScanRecord& run);

// The stretches of profile's bins marked weak or slow, in bytes of positions.
[[nodiscard]] std::vector<PositionRange> markedStretches(const RecordedProfile& profile);

// The JSON object of settings the catalogue keeps.
[[nodiscard]] std::string settingsJson(const ScanSettings& settings);

} // namespace orbitest
