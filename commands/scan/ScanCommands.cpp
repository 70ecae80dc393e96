// The directory-structure, size and full scans. Each follows the frame: "STOP!", the walks,
// stopRequested := false, the counters, the summary box, "Done.", "Scaning ...". A stopped
// command goes through all of it too, with the lists as they stand; its summary and activity
// say that it was stopped, so that it never reads as a clean pass.
#include "ScanCommands.h"

#include "Summaries.h"
#include "commands/CommandTexts.h"

namespace orbitest {

ScanCommands::ScanCommands(ScanState& state, ScanEngine& engine, MessageBoxes& boxes, ReferenceDirectory* reference)
    : m_state(state)
    , m_engine(engine)
    , m_reference(reference)
    , m_frame(state, boxes)
{
}

char ScanCommands::scannedDrive() const
{
    return m_frame.scannedDrive();
}

bool ScanCommands::runDirectoryScan()
{
    if (!canStart())
        return false;
    CommandFrame::Run run(m_frame);
    m_engine.scanDirectoryStructure();
    m_outcome = {};
    m_outcome.stopped = run.clearStop();
    const auto p = static_cast<long long>(m_state.workList.count());
    const auto f = static_cast<long long>(m_state.failed.count());
    run.writeCounters(directoryScanCounters({ .workList = p, .failed = f }));
    m_outcome.summary = directoryScanSummary(scannedDrive(), f, m_outcome.stopped);
    run.end(m_outcome.summary, m_outcome.stopped);
    return true;
}

bool ScanCommands::runSizeScan()
{
    return fileScan(false, SizeScanActivity);
}

bool ScanCommands::runFullScan()
{
    return fileScan(true, FullScanActivity);
}

bool ScanCommands::fileScan(bool fullRead, const char* activity)
{
    if (!canStart())
        return false;
    CommandFrame::Run run(m_frame);
    m_engine.scanDirectoryStructure();
    m_state.setActivity(activity);
    const auto directoryFailures = static_cast<long long>(m_state.failed.count());
    m_engine.scanFiles(fullRead);
    m_outcome = {};
    m_outcome.stopped = run.clearStop();
    const auto p = static_cast<long long>(m_state.workList.count());
    const auto t = static_cast<long long>(m_state.passed.count());
    const auto f = static_cast<long long>(m_state.failed.count());
    run.writeCounters(fileScanCounters({ .workList = p, .passed = t, .failed = f, .failedInWalk = directoryFailures }));
    m_outcome.summary = fileScanSummary({ .sizeScan = !fullRead,
        .scannedDrive = scannedDrive(),
        .totalBytes = m_state.totalBytes,
        .failed = f,
        .failedInWalk = directoryFailures,
        .stopped = m_outcome.stopped,
        .unfinished = m_state.unfinished });
    run.end(m_outcome.summary, m_outcome.stopped);
    return true;
}

} // namespace orbitest
