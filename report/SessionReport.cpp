#include "SessionReport.h"

#include "engine/DriveLetters.h"

#include <optional>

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
    report.bag = findings.bag;
    return report;
}

// The report of the outcome's error, when the command could not run.
std::optional<Report> reportOfError(const ScanSession& session, std::vector<std::string>& messages)
{
    const CommandOutcome& outcome = session.lastOutcome();
    if (outcome.error.empty())
        return std::nullopt;
    Report report = errorReport(commandRow(outcome.command).name, session.state().settings.drive, outcome.error);
    report.messages = std::move(messages);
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

Report errorReport(std::string command, std::string drive, std::string error)
{
    Report report;
    report.command = std::move(command);
    report.scanRoot = drive.empty() ? std::string() : driveRoot(drive);
    report.drive = std::move(drive);
    report.error = std::move(error);
    return report;
}

std::string badLineMessage(const std::string& list, std::size_t line)
{
    return list + ": line " + std::to_string(line) + " is not a checksum line";
}

Report reportOf(const ScanSession& session, std::vector<std::string> messages)
{
    if (std::optional<Report> error = reportOfError(session, messages))
        return std::move(*error);
    Report report = reportBesidesPassed(session, std::move(messages));
    report.passed = session.state().passed.texts();
    return report;
}

Report takeReportOf(ScanSession& session, std::vector<std::string> messages)
{
    if (std::optional<Report> error = reportOfError(session, messages))
        return std::move(*error);
    Report report = reportBesidesPassed(session, std::move(messages));
    report.passed = session.state().passed.takeTexts();
    return report;
}

} // namespace orbitest
