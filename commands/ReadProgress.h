#pragma once

#include "engine/ReadTiming.h"
#include "engine/ScanState.h"

#include <cstdint>
#include <deque>
#include <string>

namespace orbitest {

// The read rate as the front end sees it: bytes read over its own clock, averaged over the last
// few seconds so that the figure neither jumps from block to block nor lags for minutes.
class ReadRate {
public:
    // The reads stood at bytesRead at nowNs. A count below the last one starts anew (a new run).
    void sample(std::int64_t bytesRead, std::int64_t nowNs);
    // Bytes per second over the window; 0 until two samples a moment apart.
    [[nodiscard]] double bytesPerSecond() const { return m_rate; }
    [[nodiscard]] std::int64_t bytesRead() const { return m_bytes; }

    static constexpr std::int64_t WindowNs = 5'000'000'000; // how far back the average reaches

private:
    struct Sample {
        std::int64_t ns;
        std::int64_t bytes;
    };
    std::deque<Sample> m_samples; // the last WindowNs of them, and the one before
    std::int64_t m_bytes = -1;
    double m_rate = 0;
};

// The reads in words, for the progress line and the status bar: "1.2 GB read, 10.4 MB/s (7.5x
// DVD), 3 min 10 s to go". The speed is left out while none is known, the "x" away from an
// optical drive, the time to go without a goal or once the reads have passed it; an approximate
// goal's time to go reads "about 3 min 10 s to go".
[[nodiscard]] std::string readProgressText(std::int64_t bytesRead, double bytesPerSecond, const ReadGoal& goal);

// The reads of the running command in parts, for a front end that shows them apart: "1.2 GB
// read"; "10.4 MB/s (7.5x DVD)" (empty while no rate is known); "3 min 10 s to go" or "about
// ..." (empty without a goal).
struct ReadProgressParts {
    std::string bytesRead;
    std::string rate;
    std::string timeToGo;
};
[[nodiscard]] ReadProgressParts readProgressParts(std::int64_t bytesRead, double bytesPerSecond, const ReadGoal& goal);

// What the reads of a run are measured against: drive (the drive's own goal, readGoalOf) where
// it knows the used bytes of its file system, a disc or a mounted image. Elsewhere (a folder, a
// file system that does not tell its own use) the bytes the walks have found: the files the file
// pass has measured, and the files the directory walk listed but the pass has not reached yet at
// their average size; approximate until every listed file has been measured. No goal before the
// pass has measured a file.
[[nodiscard]] ReadGoal runGoal(const ReadGoal& drive, const ScanState::WalkProgress& walked);

// Bytes in decimal units with three figures: "950 kB", "1.23 GB" ("512 B" below a kilobyte).
[[nodiscard]] std::string byteAmountText(double bytes);

// A duration in words: "45 s", "3 min 10 s", "2 h 05 min".
[[nodiscard]] std::string durationText(std::int64_t seconds);

} // namespace orbitest
