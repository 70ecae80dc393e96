#include "SessionReport.h"

namespace orbitest {

namespace {

ContentReport contentReportOf(const ContentOutcome& outcome)
{
    ContentReport report;
    report.ok = outcome.ok;
    report.mismatched = outcome.mismatched;
    report.unreadable = outcome.unreadable;
    report.missing = outcome.missing;
    report.notCovered = outcome.notCovered;
    report.badLines = outcome.badLines;
    report.checksumList = outcome.checksumList;
    return report;
}

} // namespace

const char* commandName(SessionCommand command)
{
    return std::visit([](auto each) { return commandName(each); }, command);
}

Report reportOf(const ScanSession& session, SessionCommand command)
{
    const ScanState& state = session.state();
    Report report;
    report.command = commandName(command);
    report.drive = state.settings.drive;
    report.scanRoot = state.scanRoot;
    report.passed = state.passed.items();
    report.failed = state.failed.items();
    report.counters = session.commands().counters();
    report.totalBytes = state.totalBytes;
    report.failures = state.failures;
    report.loss = lossSummary(lossOf(state));
    report.profile = state.profile.points();
    if (std::holds_alternative<ContentCommand>(command) && session.content()) {
        const ContentOutcome& outcome = session.content()->lastOutcome();
        report.summary = outcome.summary;
        report.content = contentReportOf(outcome);
    } else {
        report.summary = session.commands().lastOutcome().summary;
    }
    return report;
}

} // namespace orbitest
