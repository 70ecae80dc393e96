#include "SessionReport.h"

namespace orbitest {

Report reportOf(const ScanSession& session, ScanCommand command)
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
    report.summary = session.commands().lastOutcome().summary;
    return report;
}

} // namespace orbitest
