#include "SessionReport.h"

namespace orbitest {

namespace {

ContentReport contentReportOf(const ContentFindings& findings)
{
    ContentReport report;
    report.ok = findings.ok;
    report.mismatched = findings.mismatched;
    report.unreadable = findings.unreadable;
    report.missing = findings.missing;
    report.notCovered = findings.notCovered;
    report.zeroLength = findings.zeroLength;
    report.badLines = findings.badLines;
    report.checksumList = findings.checksumList;
    return report;
}

// The report without the pass list.
Report reportBesidesPassed(const ScanSession& session, std::vector<std::string> messages)
{
    const ScanState& state = session.state();
    const CommandOutcome& outcome = session.lastOutcome();
    Report report;
    report.command = commandRow(outcome.command).name;
    report.drive = state.settings.drive;
    report.scanRoot = state.scanRoot;
    report.failed = state.failed.texts();
    report.counters = session.commands().counters();
    report.totalBytes = state.totalBytes;
    report.unfinished = state.unfinished;
    report.failures = state.failures;
    report.loss = lossSummary(lossOf(state));
    report.profile = state.profile.points();
    report.summary = outcome.summary;
    report.messages = std::move(messages);
    report.rescue = outcome.rescue;
    report.surface = outcome.surface;
    if (outcome.content) {
        report.content = contentReportOf(*outcome.content);
        for (const std::size_t line : outcome.content->badLines)
            report.messages.push_back(badLineMessage(outcome.content->checksumList, line));
    }
    return report;
}

} // namespace

std::string badLineMessage(const std::string& list, std::size_t line)
{
    return list + ": line " + std::to_string(line) + " is not a checksum line";
}

Report reportOf(const ScanSession& session, std::vector<std::string> messages)
{
    Report report = reportBesidesPassed(session, std::move(messages));
    report.passed = session.state().passed.texts();
    return report;
}

Report takeReportOf(ScanSession& session, std::vector<std::string> messages)
{
    Report report = reportBesidesPassed(session, std::move(messages));
    report.passed = session.state().passed.takeTexts();
    return report;
}

} // namespace orbitest
