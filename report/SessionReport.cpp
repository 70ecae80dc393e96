#include "SessionReport.h"

namespace orbitest {

namespace {

// What every report of run says first: the command, the drive and scan root it started with,
// the boxes' texts, whether it was stopped and when it ended.
Report headingOf(const RunRecord& run)
{
    Report report;
    report.command = commandRow(run.command).name;
    report.drive = run.drive;
    report.scanRoot = run.scanRoot;
    report.messages = run.messages;
    report.stopped = run.stopped;
    report.date = run.date;
    return report;
}

// The report without the pass list.
Report reportBesidesPassed(const ScanSession& session, const RunRecord& run)
{
    const ScanState& state = session.state();
    const CommandOutcome& outcome = run.outcome;
    Report report = headingOf(run);
    report.failed = state.failed.texts();
    report.counters = session.commands().counters();
    report.totalBytes = state.totalBytes;
    report.unfinished = state.unfinished;
    report.takenOut = outcome.takenOut;
    report.notChecked = state.notChecked;
    report.failures = state.failures;
    report.loss = lossSummary(lossOf(state));
    report.profile = state.profile.points();
    report.summary = outcome.summary;
    report.rescue = outcome.rescue;
    report.surface = outcome.surface;
    if (outcome.content) {
        report.content = outcome.content;
        for (const std::size_t line : outcome.content->badLines)
            report.messages.push_back(badLineMessage(outcome.content->checksumList, line));
    }
    return report;
}

} // namespace

Report errorReport(const RunRecord& run)
{
    Report report = headingOf(run);
    report.error = run.error;
    return report;
}

std::string badLineMessage(const std::string& list, std::size_t line)
{
    return list + ": line " + std::to_string(line) + " is not a checksum line";
}

namespace {

// The report of session's last run, its pass list copied or (take) moved out of the state.
Report reportOfLastRun(const ScanSession& session, StringList* take)
{
    const RunRecord& run = *session.lastRun();
    if (!run.error.empty())
        return errorReport(run);
    Report report = reportBesidesPassed(session, run);
    report.passed = take ? take->takeTexts() : session.state().passed.texts();
    return report;
}

} // namespace

Report reportOf(const ScanSession& session)
{
    return reportOfLastRun(session, nullptr);
}

Report takeReportOf(ScanSession& session)
{
    return reportOfLastRun(session, &session.state().passed);
}

} // namespace orbitest
