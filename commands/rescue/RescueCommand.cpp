/*
 * Runs one rescue from opening the record to sorting its reads by speed, then turns the result
 * into an exit status and a text for the user. The closing steps follow the tree's rescue however
 * it ended: flush the record, tidy it, finish the bag, classify the timings. The first target
 * failure sets the run's error, and later ones don't replace it.
 */
#include "RescueCommand.h"

#include "RecordBook.h"
#include "TreeRescue.h"
#include "commands/Words.h"

#include <limits>
#include <optional>

namespace orbitest {

RescueRun RescueCommand::run(const RescueRequest& request, const RescueServices& services)
{
    // Declared ahead of the record, which keeps a reference to the target, so the bag is destroyed
    // after it.
    std::optional<RescueBag> bag;
    if (request.bag)
        bag.emplace(services.target, *request.bag);
    RescueTarget& target = bag ? *bag : services.target;
    TargetError error;
    std::unique_ptr<RecordBook> record = RecordBook::open(target, error);
    // Returns before any drive file is read; the run then holds only its end and the error text.
    if (!record) {
        RescueRun run;
        run.end = RescueEnd::TargetFailed;
        run.error = error.text;
        return run;
    }
    // Without a limit no read is slow (a rescue that never skips ahead for time).
    const std::int64_t limit = request.options.passes.slowReadNs;
    SectorTimings timings(ReadRule { 0, limit > 0 ? limit : std::numeric_limits<std::int64_t>::max() });
    RescueContext context { services.source, target, *record, services.clock, services.observer, request.options,
        timings };
    RescueRun run = rescueTree(request.scanRoot, services.listing, context);
    // Flushed after a stop too, or the copies still gathered would stay partial in the record. A
    // failure here turns even a completed run into TargetFailed.
    if (const TargetError unsynced = record->flush(); unsynced.failed() && run.end != RescueEnd::TargetFailed) {
        run.end = RescueEnd::TargetFailed;
        run.error = unsynced.text;
    }
    // Must follow the flush, whose lines can make older ones stale.
    record->tidy();
    if (bag)
        if (const TargetError unbagged = bag->finish(run, request.scanRoot);
            unbagged.failed() && run.end != RescueEnd::TargetFailed) {
            run.end = RescueEnd::TargetFailed;
            run.error = "the bag's files cannot be written: " + unbagged.text;
        }
    // The slow and weak areas of every file, now that the run's median read is known.
    const std::int64_t median = timings.medianNs();
    run.files.classifyTimings(
        [&](const SectorTimings::Timings& reads) { return SectorTimings::classify(reads, timings.rule(), median); });
    return run;
}

ExitStatus rescueVerdict(const RescueRun& run)
{
    // Trouble with the target outranks trouble with the disc: one refused file beside three
    // partial ones gives NotWritten, not Failed. Files left uncopied because they read cleanly
    // don't count against the run, while a stopped run fails even if each file it reached is
    // whole.
    if (run.end == RescueEnd::TargetFailed || run.refused > 0)
        return ExitStatus::NotWritten;
    const bool everythingWhole = run.partial == 0 && run.skipped == 0 && run.failedListings.empty();
    return run.end == RescueEnd::Completed && everythingWhole ? ExitStatus::Passed : ExitStatus::Failed;
}

namespace {

const std::string LineBreak = "\r\n";

} // namespace

std::string rescueSummary(const RescueRun& run, char drive, const std::string& target)
{
    std::string text = "On " + std::string(1, drive) + ": drive rescued " + summaryNumber(run.bytesRead) + " Bytes to "
        + target + "." + LineBreak;
    // A refused file alone also selects the longer form: 5 whole and 1 refused reads "5 files
    // copied whole, 0 rescued partly, 0 not copied: 0 Bytes lost !", with the refusal on its own
    // line below.
    if (run.partial == 0 && run.skipped == 0 && run.refused == 0)
        text += "All " + summaryNumber(run.whole) + " files copied whole.";
    else
        text += summaryNumber(run.whole) + " files copied whole, " + summaryNumber(run.partial) + " rescued partly, "
            + summaryNumber(run.skipped) + " not copied: " + summaryNumber(run.bytesLost) + " Bytes lost !";
    if (run.refused > 0)
        text += LineBreak + summaryNumber(run.refused)
            + " files the target folder refused: " + summaryNumber(run.bytesNotWritten) + " Bytes not written !";
    if (run.notNeeded > 0)
        text += LineBreak + summaryNumber(run.notNeeded) + " files read cleanly, not copied.";
    if (!run.failedListings.empty())
        text += LineBreak + "You have " + summaryNumber(static_cast<long long>(run.failedListings.size()))
            + ". directory that could not be listed whole !";
    if (run.end == RescueEnd::Stopped)
        text += LineBreak + "Rescue was not completed!";
    else if (run.end == RescueEnd::TargetFailed)
        text += LineBreak + "Rescue stopped: " + run.error;
    return text;
}

} // namespace orbitest
