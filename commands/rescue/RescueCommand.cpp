#include "RescueCommand.h"

#include "RecordBook.h"
#include "TreeRescue.h"

namespace orbitest {

RescueRun RescueCommand::run(const RescueRequest& request, const RescueServices& services)
{
    TargetError error;
    std::unique_ptr<RecordBook> record = RecordBook::open(services.target, error);
    if (!record) {
        RescueRun run;
        run.end = RescueEnd::TargetFailed;
        run.error = error.text;
        return run;
    }
    RescueContext context { services.source, services.target, *record, services.clock, services.observer,
        request.options };
    RescueRun run = rescueTree(request.scanRoot, services.listing, context);
    if (const TargetError unsynced = record->flush(); unsynced.failed() && run.end != RescueEnd::TargetFailed) {
        run.end = RescueEnd::TargetFailed;
        run.error = unsynced.text;
    }
    record->tidy();
    return run;
}

ExitStatus rescueVerdict(const RescueRun& run)
{
    if (run.end == RescueEnd::TargetFailed || run.refused > 0)
        return ExitStatus::NotWritten;
    const bool everythingWhole = run.partial == 0 && run.skipped == 0 && run.failedListings.empty();
    return run.end == RescueEnd::Completed && everythingWhole ? ExitStatus::Passed : ExitStatus::Failed;
}

namespace {

const std::string LineBreak = "\r\n";

std::string number(long long n)
{
    return std::to_string(n);
}

} // namespace

std::string rescueSummary(const RescueRun& run, char drive, const std::string& target)
{
    std::string text = "On " + std::string(1, drive) + ": drive rescued " + number(run.bytesRead) + " Bytes to "
        + target + "." + LineBreak;
    if (run.partial == 0 && run.skipped == 0 && run.refused == 0)
        text += "All " + number(run.whole) + " files copied whole.";
    else
        text += number(run.whole) + " files copied whole, " + number(run.partial) + " rescued partly, "
            + number(run.skipped) + " not copied: " + number(run.bytesLost) + " Bytes lost !";
    if (run.refused > 0)
        text += LineBreak + number(run.refused) + " files the target folder refused: " + number(run.bytesNotWritten)
            + " Bytes not written !";
    if (run.notNeeded > 0)
        text += LineBreak + number(run.notNeeded) + " files read cleanly, not copied.";
    if (!run.failedListings.empty())
        text += LineBreak + "You have " + number(static_cast<long long>(run.failedListings.size()))
            + ". directory that could not be listed whole !";
    if (run.end == RescueEnd::Stopped)
        text += LineBreak + "Rescue was not completed!";
    else if (run.end == RescueEnd::TargetFailed)
        text += LineBreak + "Rescue stopped: " + run.error;
    return text;
}

} // namespace orbitest
