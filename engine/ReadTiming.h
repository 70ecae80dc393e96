#pragma once

#include "FailureRecord.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// The one rule of slowness every command that reads applies to its reads (the file pass of the
// scans and content commands, the rescue, the surface scan); it lives here alone.
// - slow: a read that took longer than the limit, the wait setting (at least one second). The
//   file pass fails the file; the rescue's and the surface scan's passes skip ahead and read the
//   area again sector by sector, so a slow range is exact to the sector.
// - weak: a read that succeeded within the limit but took at least TimesMedian times the run's
//   median read and more than WeakMinimumNs: a warning of the file or the sectors it lies in.
struct ReadRule {
    static constexpr std::int64_t WeakMinimumNs = 250'000'000; // 0.25 s
    static constexpr std::int64_t TimesMedian = 10;

    std::int32_t limitSeconds = 1; // the wait setting as the reads are held to it
    std::int64_t limitNs = 1'000'000'000;

    // The rule of a wait setting; a stored wait below 1 counts as one second. The one place the
    // setting becomes nanoseconds.
    [[nodiscard]] static constexpr ReadRule ofWait(std::int32_t waitSeconds)
    {
        const std::int32_t seconds = waitSeconds < 1 ? 1 : waitSeconds;
        return { seconds, std::int64_t { seconds } * 1'000'000'000 };
    }

    [[nodiscard]] constexpr bool slow(std::int64_t ns) const { return ns > limitNs; }
    // A read within the limit that may be weak, once the run's median is known.
    [[nodiscard]] constexpr bool mayBeWeak(std::int64_t ns) const { return ns > WeakMinimumNs && !slow(ns); }
    // True for a read that may be weak and took at least TimesMedian times medianNs.
    [[nodiscard]] constexpr bool weak(std::int64_t ns, std::int64_t medianNs) const
    {
        return mayBeWeak(ns) && ns >= TimesMedian * medianNs;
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
    std::int64_t slowestNs = 0; // the slowest read call of the stretch
    bool failed = false; // a read failed in it
    bool weak = false; // a weak read (ReadRule::weak) lies in it
    bool slow = false; // a read slower than the limit (ReadRule::slow) lies in it
};

// The read profile of a run by position: bins of Step bytes of the run's reads in walk order (so
// many small files share one), bin i holding bytes [i * step, (i + 1) * step); a block that
// crosses a bin's end is shared between the two by its bytes. At most MaxPoints bins: past that,
// neighbours merge in pairs and the step doubles, so a disc of any size gives between MaxPoints / 2
// and MaxPoints bins (fewer for a disc under a GiB), and two scans of one disc give bins at the
// same positions, to be laid over each other.
class RateProfile {
public:
    static constexpr std::int64_t FirstStep = 1 << 20; // 1 MiB
    static constexpr std::size_t MaxPoints = 1024;

    void clear();
    // A block of bytes whose read call took ns.
    void add(std::int64_t bytes, std::int64_t ns)
    {
        if (m_open.end + bytes < m_binEnd) {
            m_open.bytes += bytes;
            m_open.nanoseconds += ns;
            m_open.slowestNs = std::max(m_open.slowestNs, ns);
            m_open.end += bytes;
            return;
        }
        addAcross(bytes, ns);
    }
    // The bytes of a bin (its step).
    [[nodiscard]] std::int64_t step() const { return m_step; }
    // A file's read failed here (in the stretch being read now).
    void markFailure() { m_open.failed = true; }
    // A weak block ended at runOffset (bytes of the run).
    void markWeak(std::int64_t runOffset) { mark(runOffset, &RateSample::weak); }
    // A block slower than the limit ended at runOffset.
    void markSlow(std::int64_t runOffset) { mark(runOffset, &RateSample::slow); }
    // Closes the last stretch; the points are complete.
    void finish();
    // The points are those of a profile made elsewhere (a surface scan's, by the medium's
    // offsets); what is added next goes on after the last of them.
    void assign(std::vector<RateSample> points);
    [[nodiscard]] const std::vector<RateSample>& points() const { return m_points; }
    [[nodiscard]] std::int64_t bytesRead() const { return m_open.end; }

private:
    void addAcross(std::int64_t bytes, std::int64_t ns);
    void closeSample();
    void mark(std::int64_t runOffset, bool RateSample::*flag);

    std::vector<RateSample> m_points;
    RateSample m_open;
    std::int64_t m_step = FirstStep;
    std::int64_t m_binEnd = FirstStep; // where the open bin ends
};

// The blocks of one file that may be weak (ReadRule::mayBeWeak): the weak-area candidates of the
// file, decided once the run's median is known.
struct SlowBlock {
    std::int64_t offset = 0; // in the file
    std::int64_t runOffset = 0; // in the run's reads, where the block ended
    std::int64_t nanoseconds = 0;
};

struct SlowFile {
    std::string entry;
    std::int64_t size = 0;
    ReadRule rule; // the rule of the wait setting its read was held to
    std::vector<SlowBlock> blocks;
};

// The warning a file's candidates give against the run's median: a SlowArea failure with the count
// of blocks that pass the rule, the slowest (nanoseconds) and where it lies (offset); nullopt when
// none passes.
[[nodiscard]] std::optional<Failure> slowAreaOf(const SlowFile& file, const ReadRule& rule, std::int64_t medianNs);

} // namespace orbitest
