#pragma once

#include "FailureRecord.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// When a block that reads is a sign of a weak area of the disc: it took at least TimesMedian
// times the run's median block time and more than MinimumNs. The rule lives here alone.
struct SlowAreaRule {
    static constexpr std::int64_t MinimumNs = 250'000'000; // 0.25 s
    static constexpr std::int64_t TimesMedian = 10;

    // True for a block time past the median rule; the caller has checked MinimumNs.
    [[nodiscard]] static constexpr bool farAbove(std::int64_t ns, std::int64_t medianNs)
    {
        return ns >= TimesMedian * medianNs;
    }
};

// How long the block reads of a run took, kept as a histogram of four buckets an octave (each
// bucket's values lie within 19% of each other), so that adding a block costs two shifts and an
// increment and the run's median is known without keeping every time.
class BlockTimes {
public:
    void add(std::int64_t ns) { ++m_counts[bucket(ns)]; }
    void clear() { m_counts.fill(0); }
    // The upper bound of the bucket that holds the median block time (at most 19% above the true
    // median); 0 before any block.
    [[nodiscard]] std::int64_t median() const;

private:
    static std::size_t bucket(std::int64_t ns)
    {
        if (ns < 4)
            return ns < 0 ? 0 : static_cast<std::size_t>(ns);
        const auto width = static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(ns)));
        return width * 4 + static_cast<std::size_t>((ns >> (width - 3)) & 3);
    }
    static std::int64_t upperBound(std::size_t bucket);

    std::array<std::uint64_t, 64 * 4 + 4> m_counts {};
};

// An optical medium's base speed, the "1x" its drive speeds are told in.
struct MediumSpeed {
    std::string_view name; // "CD", "DVD", "BD"
    std::int64_t bytesPerSecond = 0;
};

inline constexpr MediumSpeed CdSpeed { "CD", 153'600 };
inline constexpr MediumSpeed DvdSpeed { "DVD", 1'385'000 };
inline constexpr MediumSpeed BdSpeed { "BD", 4'500'000 };

// The medium of a disc of capacity bytes: a CD up to 900 MB, a DVD up to 8.6 GB (the
// double-layer disc), a BD beyond.
[[nodiscard]] MediumSpeed mediumOfCapacity(std::int64_t capacity);

// What a run's reads are measured against: the bytes the drive holds (its file system's used
// bytes; a disc's whole size), and the medium's speed on an optical drive.
struct ReadGoal {
    std::int64_t usedBytes = 0; // 0: not known, no time to go
    std::optional<MediumSpeed> medium = std::nullopt; // set for an optical drive
    bool approximate = false; // usedBytes is an estimate: the time to go is "about"
};

// One sample of the read profile: a stretch of the run's reads.
struct RateSample {
    std::int64_t end = 0; // the bytes the run had read at the end of the stretch
    std::int64_t bytes = 0; // read in the stretch
    std::int64_t nanoseconds = 0; // the read calls of the stretch took
    bool failed = false; // a file's read failed in it
    bool slow = false; // a block of a weak area lies in it
};

// The read rate over a run: a sample each time the reads reach another Step bytes (so many small
// files share one), at most MaxPoints samples: past that, neighbours merge in pairs and the step
// doubles, so a disc of any size gives a few thousand points.
class RateProfile {
public:
    static constexpr std::int64_t FirstStep = 1 << 20; // 1 MiB
    static constexpr std::size_t MaxPoints = 4096;

    void clear();
    // A block of bytes whose read call took ns.
    void add(std::int64_t bytes, std::int64_t ns)
    {
        m_open.bytes += bytes;
        m_open.nanoseconds += ns;
        m_open.end += bytes;
        if (m_open.bytes >= m_step)
            closeSample();
    }
    // A file's read failed here (in the stretch being read now).
    void markFailure() { m_open.failed = true; }
    // A block of a weak area ended at runOffset (bytes of the run).
    void markSlow(std::int64_t runOffset);
    // Closes the last stretch; the points are complete.
    void finish();
    // The points are those of a profile made elsewhere (a surface scan's, by the medium's
    // offsets); what is added next goes on after the last of them.
    void assign(std::vector<RateSample> points);
    [[nodiscard]] const std::vector<RateSample>& points() const { return m_points; }
    [[nodiscard]] std::int64_t bytesRead() const { return m_open.end; }

private:
    void closeSample();

    std::vector<RateSample> m_points;
    RateSample m_open;
    std::int64_t m_step = FirstStep;
};

// The blocks of one file that took longer than SlowAreaRule::MinimumNs but not longer than the
// wait setting: the weak-area candidates of the file, decided once the run's median is known.
struct SlowBlock {
    std::int64_t offset = 0; // in the file
    std::int64_t runOffset = 0; // in the run's reads, where the block ended
    std::int64_t nanoseconds = 0;
};

struct SlowFile {
    std::string entry;
    std::int64_t size = 0;
    std::vector<SlowBlock> blocks;
};

// The warning a file's candidates give against the run's median: a SlowArea failure with the count
// of blocks that pass the rule, the slowest (nanoseconds) and where it lies (offset); nullopt when
// none passes.
[[nodiscard]] std::optional<Failure> slowAreaOf(const SlowFile& file, std::int64_t medianNs);

} // namespace orbitest
