#include "SurfaceCommand.h"
#include "commands/Words.h"
#include "engine/DriveLetters.h"

#include <algorithm>
#include <set>

namespace orbitest {

namespace {

const std::string LineBreak = "\r\n";

// The mapfile's heading: a ddrescue mapfile says of '+' that the bytes are in the image beside
// it; this one was written by a scan that copied nothing.
std::string mapHeading(const std::string& medium)
{
    return "Mapfile of a surface scan of " + medium
        + " by Orbitest.\n'+' read cleanly, '-' bad, '?' '*' '/' not read to the end; no data was copied.";
}

// The bad areas in sector order: every sector that failed when read alone and, after a stop,
// every area a read failed over that the stop came to before it was read sector by sector. Those
// hold bad sectors all the same, so they are counted and named as bad, never left as merely not
// scanned. Areas that touch are one range.
void collectBadRanges(const RescueMap& map, SurfaceRun& run)
{
    std::vector<BadRange> parts;
    for (const SectorRange& range : sectorRanges(map, SectorStatus::Bad))
        parts.push_back({ range, {}, 0 });
    for (const SectorStatus failedOver : { SectorStatus::NotTrimmed, SectorStatus::NotScraped }) {
        for (const SectorRange& range : sectorRanges(map, failedOver))
            parts.push_back({ range, {}, range.count });
    }
    std::sort(
        parts.begin(), parts.end(), [](const BadRange& a, const BadRange& b) { return a.range.start < b.range.start; });
    for (BadRange& part : parts) {
        run.badSectors += part.range.count;
        run.badSectorsNotReadAlone += part.notReadAlone;
        if (!run.badRanges.empty() && part.range.start <= run.badRanges.back().range.end()) {
            BadRange& last = run.badRanges.back();
            last.range.count = std::max(last.range.end(), part.range.end()) - last.range.start;
            last.notReadAlone += part.notReadAlone;
            continue;
        }
        run.badRanges.push_back(std::move(part));
    }
}

void mapRanges(const VolumeLayout& layout, SurfaceRun& run)
{
    const LayoutIndex index(layout);
    // An entry a stop left partly unread has not passed, whatever the sectors that were read say.
    std::set<std::string> unread;
    for (const SectorRange& range : run.notScanned) {
        for (const SectorHit& h : index.hitsIn(range)) {
            if (h.kind == HitKind::File || h.kind == HitKind::Directory)
                unread.insert(h.name);
        }
    }
    std::set<std::string> hit;
    for (BadRange& bad : run.badRanges) {
        bad.hits = index.hitsIn(bad.range);
        for (const SectorHit& h : bad.hits) {
            if (h.kind == HitKind::File || h.kind == HitKind::Directory)
                hit.insert(h.name);
            else if (h.kind == HitKind::VolumeStructure)
                run.badStructureSectors += h.sectors;
            else
                run.badUnusedSectors += h.sectors;
        }
    }
    for (SlowRange& slow : run.slowRanges)
        slow.hits = index.hitsIn(slow.range);
    for (SlowRange& weak : run.weakRanges)
        weak.hits = index.hitsIn(weak.range);
    for (const std::string& entry : layout.entries) {
        if (hit.count(entry) == 0) {
            if (unread.count(entry) == 0)
                run.passed.push_back(entry);
            continue;
        }
        run.failed.push_back(entry);
        if (isDirectoryEntry(entry))
            ++run.failedDirectories;
        else
            ++run.failedFiles;
    }
    // A structure or an unused area hit twice over (a volume structure named twice) counts once:
    // the sums above count a sector once a name, so they are capped by the bad sectors.
    run.badStructureSectors = std::min(run.badStructureSectors, run.badSectors);
    run.badUnusedSectors = std::min(run.badUnusedSectors, run.badSectors);
}

} // namespace

SurfaceRun unreadableSurface(const std::string& medium, const std::string& error)
{
    SurfaceRun run;
    run.medium = medium;
    run.end = SurfaceEnd::Unreadable;
    run.error = error;
    return run;
}

SurfaceRun SurfaceCommand::run(const SurfaceRequest& request, const SurfaceServices& services)
{
    const std::int64_t size = services.medium.size();
    if (size <= 0)
        return unreadableSurface(request.medium, "the medium holds no data (no disc in the drive?)");

    SurfaceRun run;
    run.medium = request.medium;
    run.bytes = size;
    run.sectors = (size + SectorSize - 1) / SectorSize;
    run.mapFile = request.mapFile;

    SurfaceScanOutcome scan = scanSurface(services.medium, services.observer, services.clock, request.options,
        services.mapOutput, mapHeading(request.medium));
    run.end = scan.end == PassesEnd::Finished ? SurfaceEnd::Completed : SurfaceEnd::Stopped;
    run.takenOut = scan.takenOut;
    run.bytesRead = scan.map.bytesWith(SectorStatus::Read);
    collectBadRanges(scan.map, run);
    run.slowRanges = std::move(scan.slowRanges);
    for (const SlowRange& slow : run.slowRanges)
        run.slowSectors += slow.range.count;
    run.weakRanges = std::move(scan.weakRanges);
    for (const SlowRange& weak : run.weakRanges)
        run.weakSectors += weak.range.count;
    run.notScanned = sectorRanges(scan.map, SectorStatus::NotTried);
    run.profile = std::move(scan.profile);
    if (services.mapOutput != nullptr)
        run.mapFileError = std::move(scan.mapError);

    // After a stop the drive is given back at once, unless bad sectors were met: what they hit is
    // worth the short read of the file system that names it.
    if (run.end == SurfaceEnd::Stopped && run.badRanges.empty())
        run.unmapped = "the scan was stopped before the file system was read";
    else if (services.mapper == nullptr)
        run.unmapped = "no map of the file system was asked for";
    else {
        LayoutReading reading = services.mapper->readLayout(
            { request.root, sectorRanges(scan.map, SectorStatus::Bad) }, services.observer);
        if (reading.stopped) {
            run.end = SurfaceEnd::Stopped;
            run.unmapped = "the scan was stopped before the file system was read";
        } else if (!reading.found) {
            run.unmapped = reading.why.empty() ? "no file system known here was found" : reading.why;
            run.mapWarnings = std::move(reading.warnings);
        } else {
            run.fileSystem = reading.layout.fileSystem;
            run.mapWarnings = reading.layout.warnings;
            mapRanges(reading.layout, run);
        }
    }
    return run;
}

ExitStatus surfaceVerdict(const SurfaceRun& run)
{
    if (run.end == SurfaceEnd::Unreadable)
        return ExitStatus::Failed;
    if (!run.mapFileError.empty())
        return ExitStatus::NotWritten;
    return run.end == SurfaceEnd::Completed && run.badSectors == 0 ? ExitStatus::Passed : ExitStatus::Failed;
}

std::string surfaceSummary(const SurfaceRun& run, char drive)
{
    if (run.end == SurfaceEnd::Unreadable)
        return "Surface scan of " + run.medium + " failed: " + run.error;
    const std::string counted = summaryNumber(run.sectors) + " sectors (" + summaryNumber(run.bytes) + " Bytes)";
    std::string text;
    if (run.badSectors == 0) {
        text = "On " + (drive != '\0' ? "drive " + std::string(1, drive) + ":" : "image " + run.medium) + " scaned "
            + counted + " and it has no bad sectors.";
    } else {
        text = "On " + (drive != '\0' ? std::string(1, drive) + ": drive" : "image " + run.medium) + " scaned "
            + counted + "." + LineBreak + "You have " + summaryNumber(run.badSectors) + ". bad sectors in "
            + summaryNumber(static_cast<long long>(run.badRanges.size()))
            + ". areas: " + summaryNumber(run.failedDirectories) + ". directory and " + summaryNumber(run.failedFiles)
            + ". file(s) that are damaged !";
        if (run.badSectorsNotReadAlone > 0)
            text += LineBreak + summaryNumber(run.badSectorsNotReadAlone)
                + ". of them lie where a read failed and were not read one by one before the stop.";
        if (!run.unmapped.empty())
            text += LineBreak + "The bad sectors could not be named: " + run.unmapped + ".";
        else if (run.badStructureSectors > 0 || run.badUnusedSectors > 0)
            text += LineBreak + summaryNumber(run.badStructureSectors)
                + ". bad sectors lie in the volume's structures and " + summaryNumber(run.badUnusedSectors)
                + ". in space no file uses.";
    }
    if (!run.slowRanges.empty())
        text += LineBreak + summaryNumber(static_cast<long long>(run.slowRanges.size())) + ". areas read slowly.";
    if (!run.weakRanges.empty())
        text += LineBreak + summaryNumber(static_cast<long long>(run.weakRanges.size()))
            + ". weak areas read far slower than the rest.";
    if (!run.mapFile.empty()) {
        if (run.mapFileError.empty())
            text += LineBreak + "Map file " + run.mapFile + " written.";
        else
            text += LineBreak + "Map file " + run.mapFile + " not written: " + run.mapFileError;
    }
    if (run.end == SurfaceEnd::Stopped)
        text += LineBreak + "Surface scan was not completed!";
    return text;
}

} // namespace orbitest
