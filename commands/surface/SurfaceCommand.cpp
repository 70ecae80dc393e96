#include "SurfaceCommand.h"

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

void mapRanges(const VolumeLayout& layout, SurfaceRun& run)
{
    const LayoutIndex index(layout);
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
            run.passed.push_back(entry);
            continue;
        }
        run.failed.push_back(entry);
        if (!entry.empty() && entry.back() == '\\')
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
    run.sectors = (size + SurfaceSectorSize - 1) / SurfaceSectorSize;
    run.mapFile = request.mapFile;

    SurfaceScanOutcome scan = scanSurface(services.medium, services.observer, services.clock, request.options,
        services.mapOutput, mapHeading(request.medium));
    run.end = scan.end == PassesEnd::Finished ? SurfaceEnd::Completed : SurfaceEnd::Stopped;
    run.takenOut = scan.takenOut;
    run.bytesRead = scan.map.bytesWith(SectorStatus::Read);
    for (const SectorRange& range : sectorRanges(scan.map, SectorStatus::Bad)) {
        run.badRanges.push_back({ range, {} });
        run.badSectors += range.count;
    }
    run.slowRanges = std::move(scan.slowRanges);
    for (const SlowRange& slow : run.slowRanges)
        run.slowSectors += slow.range.count;
    run.weakRanges = std::move(scan.weakRanges);
    for (const SlowRange& weak : run.weakRanges)
        run.weakSectors += weak.range.count;
    for (const SectorStatus unread : { SectorStatus::NotTried, SectorStatus::NotTrimmed, SectorStatus::NotScraped }) {
        for (const SectorRange& range : sectorRanges(scan.map, unread))
            run.notScanned.push_back(range);
    }
    std::sort(run.notScanned.begin(), run.notScanned.end(),
        [](const SectorRange& a, const SectorRange& b) { return a.start < b.start; });
    run.profile = std::move(scan.profile);
    if (services.mapOutput != nullptr)
        run.mapFileError = std::move(scan.mapError);

    if (run.end == SurfaceEnd::Stopped)
        run.unmapped = "the scan was stopped before the file system was read";
    else if (services.mapper == nullptr)
        run.unmapped = "no map of the file system was asked for";
    else {
        LayoutReading reading = services.mapper->readLayout(request.root);
        if (!reading.found) {
            run.unmapped = reading.why.empty() ? "no file system known here was found" : reading.why;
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

namespace {

std::string number(long long n)
{
    return std::to_string(n);
}

} // namespace

std::string surfaceSummary(const SurfaceRun& run, char drive)
{
    if (run.end == SurfaceEnd::Unreadable)
        return "Surface scan of " + run.medium + " failed: " + run.error;
    const std::string counted = number(run.sectors) + " sectors (" + number(run.bytes) + " Bytes)";
    std::string text;
    if (run.badSectors == 0) {
        text = "On " + (drive != '\0' ? "drive " + std::string(1, drive) + ":" : "image " + run.medium) + " scaned "
            + counted + " and it has no bad sectors.";
    } else {
        text = "On " + (drive != '\0' ? std::string(1, drive) + ": drive" : "image " + run.medium) + " scaned "
            + counted + "." + LineBreak + "You have " + number(run.badSectors) + ". bad sectors in "
            + number(static_cast<long long>(run.badRanges.size())) + ". areas: " + number(run.failedDirectories)
            + ". directory and " + number(run.failedFiles) + ". file(s) that are damaged !";
        if (!run.unmapped.empty())
            text += LineBreak + "The bad sectors could not be named: " + run.unmapped + ".";
        else if (run.badStructureSectors > 0 || run.badUnusedSectors > 0)
            text += LineBreak + number(run.badStructureSectors) + ". bad sectors lie in the volume's structures and "
                + number(run.badUnusedSectors) + ". in space no file uses.";
    }
    if (!run.slowRanges.empty())
        text += LineBreak + number(static_cast<long long>(run.slowRanges.size())) + ". areas read slowly.";
    if (!run.weakRanges.empty())
        text += LineBreak + number(static_cast<long long>(run.weakRanges.size()))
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
