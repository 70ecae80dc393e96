#include "RunRecord.h"

#include "engine/DriveLetters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace orbitest {

RunRecord runNotStarted(Command command, std::string drive, std::string error, bool stopped)
{
    RunRecord run;
    run.command = command;
    run.scanRoot = drive.empty() ? std::string() : driveRoot(drive);
    run.drive = std::move(drive);
    run.stopped = stopped;
    run.date = runDate();
    run.error = std::move(error);
    run.outcome = CommandOutcome(command);
    return run;
}

std::string runDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    std::string date = text;
    // ISO 8601's offset: "Z" for UTC itself, else +HH:MM or -HH:MM.
    const long offset = local.tm_gmtoff;
    if (offset == 0)
        return date + 'Z';
    const long minutes = std::labs(offset) / 60;
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return date + text;
}

ExitStatus exitStatusOf(const RunRecord& run, const FailureLog& failures, bool failOnSlow)
{
    if (!run.error.empty())
        return run.stopped ? ExitStatus::Stopped : ExitStatus::Failed;
    // A disc taken out is a drive not ready, not a damaged disc.
    if (run.outcome.takenOut)
        return ExitStatus::Usage;
    if (run.stopped)
        return ExitStatus::Stopped;
    // A weak area anywhere, or a slow one the rescue or the surface scan read on past.
    const std::vector<Warning>& warnings = failures.warnings();
    const std::optional<SurfaceRun>& surface = run.outcome.surface;
    const bool readSlowly = (surface && (!surface->slowRanges.empty() || !surface->weakRanges.empty()))
        || std::any_of(
            warnings.begin(), warnings.end(), [](const Warning& w) { return w.details.kind == FailureKind::SlowArea; });
    if (failOnSlow && readSlowly)
        return ExitStatus::Failed;
    return run.outcome.verdict;
}

} // namespace orbitest
