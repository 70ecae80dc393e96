#include "SurfaceInFrame.h"

#include "commands/CommandTexts.h"
#include "commands/Counters.h"
#include "commands/InFrameObserver.h"
#include "engine/DriveLetters.h"

#include <algorithm>
#include <map>

namespace orbitest {

namespace {

// Tells the scan state how far the reads have come, as the walks tell it what they do.
class StateObserver final : public InFrameObserver<SurfaceObserver> {
public:
    using InFrameObserver::InFrameObserver;

    void progressed(const SurfaceProgress& progress) override
    {
        m_state.bytesRead.store(progress.bytesRead, std::memory_order_relaxed);
        // The forward passes move over the medium once; the bad areas are read again after them.
        const bool trimming = progress.phase != RescuePhase::Copying;
        // The activity text is set on a change of phase, not on each report.
        if (trimming != m_trimming) {
            m_trimming = trimming;
            m_state.setActivity(trimming ? SurfaceTrimActivity : SurfaceActivity);
        }
        // The divisor is at least 1, so a medium size of 0 cannot cause a division by zero.
        const long long percent = roundPercent(
            static_cast<double>(progress.position), static_cast<double>(std::max<std::int64_t>(progress.bytes, 1)));
        // The gauge is touched when the rounded percentage changes. m_percent starts at -1, so the
        // first report gets through even at 0 percent.
        if (percent != m_percent) {
            m_percent = percent;
            m_state.gauge.setProgress(percent);
        }
    }

private:
    bool m_trimming = false;
    long long m_percent = -1;
};

// Every entry a bad range hits, with its bad sectors and the first of them.
struct Damage {
    std::int64_t sectors = 0;
    std::int64_t first = -1;
};

// Adds up the sectors per name over the bad ranges. These come in sector order, so the first range
// that names an entry is its lowest, and first is set once; -1 means not set yet.
std::map<std::string, Damage> damageOf(const SurfaceRun& run)
{
    std::map<std::string, Damage> damage;
    for (const BadRange& bad : run.badRanges) {
        for (const SectorHit& hit : bad.hits) {
            if (hit.kind != HitKind::File && hit.kind != HitKind::Directory)
                continue;
            Damage& d = damage[hit.name];
            d.sectors += hit.sectors;
            if (d.first < 0)
                d.first = bad.range.start;
        }
    }
    return damage;
}

// The lists, in the order of the map; the counters over them.
CounterCaptions fillLists(ScanState& state, const SurfaceRun& run)
{
    const std::map<std::string, Damage> damage = damageOf(run);
    long long directoriesPassed = 0;
    long long filesPassed = 0;
    for (const std::string& entry : run.passed) {
        state.passed.append(entry);
        ++(isDirectoryEntry(entry) ? directoriesPassed : filesPassed);
    }
    if (!run.passed.empty())
        state.passed.selectLast();
    for (const std::string& entry : run.failed) {
        Failure failure { .kind = FailureKind::BadSectors };
        if (const auto found = damage.find(entry); found != damage.end()) {
            failure.size = found->second.sectors * run.sectorSize;
            failure.offset = found->second.first * run.sectorSize;
        }
        state.fail(entry, failure);
    }
    if (!run.failed.empty())
        state.failed.selectLast();
    const long long directories = directoriesPassed + run.failedDirectories;
    const long long files = filesPassed + run.failedFiles;
    return { directoryCaption(directoriesPassed, directories), filesCaption(filesPassed, files),
        directoryCaption(run.failedDirectories, directories), filesCaption(run.failedFiles, files) };
}

} // namespace

std::vector<RateSample> rateSamplesOf(const ReadProfile& profile, std::int64_t mediumBytes)
{
    std::vector<RateSample> samples;
    samples.reserve(profile.points.size());
    for (const ProfilePoint& point : profile.points) {
        RateSample sample;
        sample.end = std::min(point.offset + profile.sampleBytes, mediumBytes);
        sample.bytes = point.goodBytes;
        sample.nanoseconds = point.nanoseconds;
        sample.slowestNs = point.slowestNs;
        sample.failed = point.bad;
        sample.weak = point.weak;
        sample.slow = point.slow;
        samples.push_back(sample);
    }
    return samples;
}

FramedSurface surfaceInFrame(CommandFrame& frame, ScanState& state, Clock& clock, const SurfaceInput& input)
{
    FramedSurface framed;
    if (!frame.canStart() || input.medium == nullptr)
        return framed;
    framed.ran = true;
    CommandFrame::Run run(frame); // 1
    clearReadingRun(state);
    state.setActivity(SurfaceActivity);
    state.gauge.setProgress(0);
    state.yield();
    const char drive = input.image ? '\0' : driveOfRoot(state.scanRoot);
    SurfaceRequest request;
    request.medium = input.mediumName;
    request.root = input.image ? std::string("\\") : std::string(1, drive) + ":\\";
    request.mapFile = input.mapFile;
    // A read slower than the wait setting is slow and skipped past, as the full scan fails a block for it.
    request.options.rule = ReadRule::ofWait(state.settings.waitSeconds);
    StateObserver observer(state);
    framed.run = SurfaceCommand::run(request, { *input.medium, input.mapper, input.mapOutput, clock, observer }); // 2
    state.totalBytes = framed.run.bytes;
    state.bytesRead.store(framed.run.bytesRead, std::memory_order_relaxed);
    state.profile.assign(rateSamplesOf(framed.run.profile, framed.run.bytes));
    const CounterCaptions counters = fillLists(state, framed.run); // 3
    // The lists and the profile are the scan state's now: the run the report keeps holds no copy.
    framed.run.passed = {};
    framed.run.failed = {};
    framed.run.profile = {};
    if (framed.run.takenOut)
        state.takeOut({}); // the sectors not read are named in notScanned
    framed.stopped = run.clearStop() || (framed.run.end == SurfaceEnd::Stopped && !framed.run.takenOut); // 4
    run.writeCounters(counters);
    framed.summary = surfaceSummary(framed.run, drive); // 5
    run.end(framed.summary, framed.stopped, CommandFrame::Run::Gauge::Emptied);
    return framed;
}

} // namespace orbitest
