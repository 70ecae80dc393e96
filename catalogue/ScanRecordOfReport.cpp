/*
 * Turns a finished run's Report, with the facts the front end adds, into a ScanRecord.
 * scanRecordOf copies the plain fields, spreads the read samples over equal bins with
 * profileOfSamples, and for a surface scan replaces the bins' marks with those of the scan's
 * ranges; markedStretches then reads the weak ranges back out of the bins. Marking therefore has
 * to come after the profile is built and before the stretches are taken. The helpers outside the
 * unnamed namespace also serve the import of saved reports, so a change to them alters both ways
 * in.
 */
#include "ScanRecordOfReport.h"

#include <QDateTime>
#include <QString>
#include <QSysInfo>

#include <algorithm>
#include <cstdio>

namespace orbitest {
namespace {

constexpr std::int64_t BinsWanted = 1000;
constexpr std::int64_t Sector = 2048;

// Sums what lies from each failure's offset to the end of its entry: size 10000 at offset 4096
// adds 5904. Warnings and records with a negative size add nothing, and a negative offset counts
// as 0.
std::int64_t lostOfRecords(const Report& report)
{
    std::int64_t lost = 0;
    for (const FailureRecord& record : report.failures.records())
        if (record.size >= 0 && !isWarning(record.kind))
            lost += std::max<std::int64_t>(record.size - std::max<std::int64_t>(record.offset, 0), 0);
    return lost;
}

void addFailures(const Report& report, ScanRecord& run)
{
    for (const FailureRecord& record : report.failures.records()) {
        // The record holds an index into report.failed; one without an entry there has no name to
        // give and is left out.
        if (record.entry >= report.failed.size())
            continue;
        run.failures.push_back({ std::string(report.failed[record.entry]), std::string(kindName(record.kind)),
            record.offset, std::string(report.failures.errorText(record)), false });
    }
    for (const Warning& warning : report.failures.warnings())
        run.failures.push_back({ warning.entry, std::string(kindName(warning.details.kind)), warning.details.offset,
            warning.details.error, true });
}

// Converts sectors to bytes, the unit of every position in the record. The profile must exist by
// now, and bytesLost is overwritten with the size of the bad sectors.
void addSurface(const SurfaceRun& surface, ScanRecord& run)
{
    const std::int64_t size = surface.sectorSize > 0 ? surface.sectorSize : Sector;
    run.badSectors = surface.badSectors;
    run.bytesLost = surface.badSectors * size;
    for (const BadRange& bad : surface.badRanges)
        run.badRanges.push_back({ bad.range.start * size, bad.range.count * size, 0 });
    for (const SlowRange& slow : surface.slowRanges)
        run.slowRanges.push_back({ slow.range.start * size, slow.range.count * size, slow.slowestNs });
    // The scan's ranges are exact to the sector, its samples as wide as a MiB: the bins take their
    // marks from the ranges alone, so that an area grown within one sample shows as grown.
    for (ProfileBin& bin : run.profile.bins)
        bin.failed = bin.weak = bin.slow = false;
    markRanges(run);
    // Weak ranges are only marked, not stored: scanRecordOf fills run.weakRanges from the marks,
    // so those ranges are as coarse as the bins.
    for (const SlowRange& weak : surface.weakRanges)
        markPositions(
            run.profile, { weak.range.start * size, weak.range.count * size, weak.slowestNs }, &ProfileBin::weak);
}

} // namespace

// Sets one mark, chosen by the member pointer, on each bin that the range touches, even by a
// single byte. The range's slowest time is not passed on to the bins.
void markPositions(RecordedProfile& profile, const PositionRange& range, bool ProfileBin::*mark)
{
    // An empty profile has binBytes 0, which would be divided by below.
    if (profile.binBytes <= 0 || range.length <= 0)
        return;
    const auto first = static_cast<std::size_t>(range.start / profile.binBytes);
    // The last byte inside the range decides: with bins of 4096, start 4096 and length 4096 end at
    // byte 8191, so only bin 1 is marked and not bin 2.
    const auto last = static_cast<std::size_t>((range.end() - 1) / profile.binBytes);
    for (std::size_t i = first; i <= last && i < profile.bins.size(); ++i)
        profile.bins[i].*mark = true;
}

void markRanges(ScanRecord& run)
{
    for (const PositionRange& range : run.badRanges)
        markPositions(run.profile, range, &ProfileBin::failed);
    for (const PositionRange& range : run.slowRanges)
        markPositions(run.profile, range, &ProfileBin::slow);
}

// Decided by exclusion: a command added later is catalogued unless it is named here.
bool isCatalogued(Command command)
{
    return command != Command::Info;
}

// "Files: 12/340" gives 12 and 340. The word before the colon is not looked at, and a caption
// without two numbers gives 0 and 0.
std::pair<long long, long long> counterNumbers(const std::string& caption)
{
    long long a = 0;
    long long b = 0;
    const auto colon = caption.find(':');
    if (colon == std::string::npos || std::sscanf(caption.c_str() + colon + 1, " %lld/%lld", &a, &b) != 2)
        return { 0, 0 };
    return { a, b };
}

// Samples must come in order of position, each reaching from the previous one's end to its own;
// the last end is the length of the whole profile.
RecordedProfile profileOfSamples(const std::vector<RateSample>& samples, const char* positions)
{
    RecordedProfile profile;
    profile.positions = positions;
    const std::int64_t total = samples.empty() ? 0 : samples.back().end;
    if (total <= 0)
        return profile;
    // Bins are whole sectors: 10,000,000 bytes give 10,000 a bin, rounded up to 10,240, and so 977
    // bins. The count cannot pass 1001, below MaxStoredBins, so encodeProfile stores such a
    // profile unmerged. The lower bound matters under 1000 bytes, where the formula gives 0.
    profile.binBytes = std::max(Sector, (total / BinsWanted + Sector - 1) / Sector * Sector);
    const auto count = static_cast<std::size_t>((total + profile.binBytes - 1) / profile.binBytes);
    std::vector<double> bytes(count, 0);
    std::vector<double> seconds(count, 0);
    profile.bins.resize(count);
    std::int64_t start = 0;
    for (const RateSample& sample : samples) {
        // Capped so that no index runs past the last bin, should an earlier sample end beyond the
        // final one.
        const std::int64_t end = std::min(sample.end, total);
        const std::int64_t span = std::max<std::int64_t>(end - start, 1);
        for (std::int64_t at = start; at < end;) {
            const auto index = static_cast<std::size_t>(at / profile.binBytes);
            const std::int64_t binEnd
                = std::min<std::int64_t>(static_cast<std::int64_t>(index + 1) * profile.binBytes, end);
            // A sample is split by the part of its span in each bin: one over 0 to 30,720 with
            // bins of 10,240 gives each of three bins a third of its bytes and time. Marks and
            // slowest time are not split; each bin touched gets them whole.
            const double share = static_cast<double>(binEnd - at) / static_cast<double>(span);
            bytes[index] += share * static_cast<double>(sample.bytes);
            seconds[index] += share * static_cast<double>(sample.nanoseconds) / 1e9;
            ProfileBin& bin = profile.bins[index];
            bin.failed = bin.failed || sample.failed;
            bin.weak = bin.weak || sample.weak;
            bin.slow = bin.slow || sample.slow;
            bin.slowestNs = std::max(bin.slowestNs, sample.slowestNs);
            at = binEnd;
        }
        // Never moves back, so a sample that ends before its predecessor covers nothing and the
        // next one does not count those positions twice.
        start = std::max(start, end);
    }
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] > 0)
            // A stretch read faster than the clock can tell counts as a nanosecond.
            profile.bins[i].bytesPerSecond = bytes[i] / std::max(seconds[i], 1e-9);
    return profile;
}

// Joins neighbouring weak or slow bins: with bins of 10,240, marks on bins 3, 4 and 7 give one
// range at 30,720 of length 20,480 and one at 71,680 of length 10,240. A bin marked failed alone
// is passed over and ends a stretch.
std::vector<PositionRange> markedStretches(const RecordedProfile& profile)
{
    std::vector<PositionRange> ranges;
    for (std::size_t i = 0; i < profile.bins.size(); ++i) {
        const ProfileBin& bin = profile.bins[i];
        if (!bin.weak && !bin.slow)
            continue;
        const std::int64_t start = static_cast<std::int64_t>(i) * profile.binBytes;
        if (!ranges.empty() && ranges.back().end() == start) {
            ranges.back().length += profile.binBytes;
            ranges.back().slowestNs = std::max(ranges.back().slowestNs, bin.slowestNs);
        } else {
            ranges.push_back({ start, profile.binBytes, bin.slowestNs });
        }
    }
    return ranges;
}

std::string settingsJson(const ScanSettings& settings)
{
    // Built by hand because numbers and booleans need no escaping; a text setting would.
    return "{\"turns\":" + std::to_string(settings.turns) + ",\"wait\":" + std::to_string(settings.waitSeconds)
        + ",\"markZero\":" + (settings.markZeroLength ? "true" : "false") + "}";
}

ScanRecord scanRecordOf(const Report& report, const RunFacts& facts)
{
    ScanRecord run;
    run.date = report.date.empty() ? QDateTime::currentDateTime().toOffsetFromUtc(0).toString(Qt::ISODate).toStdString()
                                   : report.date;
    run.version = facts.version;
    run.host = QSysInfo::machineHostName().toStdString();
    run.command = report.command;
    run.settings = settingsJson(facts.settings);
    run.drive = facts.drive;
    // The letter from the facts comes first, the report's only fills a gap.
    if (run.drive.letter.empty())
        run.drive.letter = report.drive;
    run.edition = facts.edition;
    run.copyLabel = facts.copyLabel;
    const auto [passedDirectories, directories] = counterNumbers(report.counters.passedDirectories);
    const auto [passedFiles, files] = counterNumbers(report.counters.passedFiles);
    run.counts = { passedDirectories, passedFiles, counterNumbers(report.counters.failedDirectories).first,
        counterNumbers(report.counters.failedFiles).first, directories, files };
    run.seconds = facts.seconds;
    run.stopped = report.stopped;
    run.exitStatus = facts.exitStatus;
    addFailures(report, run);
    const bool surface = report.surface.has_value();
    run.profile = profileOfSamples(report.profile, surface ? MediumPositions : WalkPositions);
    run.bytesRead = surface ? report.surface->bytesRead : report.profile.empty() ? 0 : report.profile.back().end;
    // A rescue knows its own loss, otherwise the failure records give it; for a surface scan
    // addSurface then replaces either figure.
    if (report.rescue)
        run.bytesLost = report.rescue->bytesLost;
    else
        run.bytesLost = lostOfRecords(report);
    if (surface)
        addSurface(*report.surface, run);
    run.weakRanges = markedStretches(run.profile);
    return run;
}

} // namespace orbitest
