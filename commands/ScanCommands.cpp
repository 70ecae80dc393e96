// The directory-structure, size and full scans. Each follows the frame: "STOP!", the walks,
// StopRequested := false, the counters, the summary box, "Done.", "Scaning ...". A stopped
// command goes through all of it too, with the lists as they stand.
#include "ScanCommands.h"

#include "CommandTexts.h"
#include "Summaries.h"

namespace orbitest {

ScanCommands::ScanCommands(ScanState& state, ScanEngine& engine, MessageBoxes& boxes, ReferenceDirectory* reference)
    : m_state(state)
    , m_engine(engine)
    , m_reference(reference)
    , m_frame(state, boxes)
{
}

bool ScanCommands::canStart(ScanCommand command) const
{
    const bool isCompare = command == ScanCommand::FullCompare || command == ScanCommand::SizeCompare;
    return isCompare ? canStartCompare() : canStart();
}

bool ScanCommands::run(ScanCommand command)
{
    switch (command) {
    case ScanCommand::DirectoryStructure:
        return FSODS1Click();
    case ScanCommand::SizeScan:
        return FSOFS1Click();
    case ScanCommand::FullScan:
        return FSWC1Click();
    case ScanCommand::FullCompare:
        return SACWSD1Click();
    case ScanCommand::SizeCompare:
        return SACSO1Click();
    }
    return false;
}

char ScanCommands::scannedDrive() const
{
    // The guard saw a root when the command started; the settings dialog can only set another
    // drive's root during a run, never an empty one. Still, never read past an empty string.
    return m_state.ScanRoot.empty() ? ' ' : m_state.ScanRoot.front();
}

bool ScanCommands::FSODS1Click()
{
    if (!canStart())
        return false;
    CommandFrame::Run run(m_frame);
    m_engine.ScanDirectoryStructure();
    m_outcome = {};
    m_outcome.stopped = run.clearStop();
    const auto p = static_cast<long long>(m_state.PathBox.count());
    const auto f = static_cast<long long>(m_state.Netested.count());
    run.writeCounters(directoryScanCounters(p, f));
    m_outcome.summary = directoryScanSummary(scannedDrive(), f);
    run.showSummary(m_outcome.summary);
    // The walk has just written "Done." itself.
    run.finish();
    return true;
}

bool ScanCommands::FSOFS1Click()
{
    return fileScan(false, SizeScanActivity);
}

bool ScanCommands::FSWC1Click()
{
    return fileScan(true, FullScanActivity);
}

bool ScanCommands::fileScan(bool fullRead, const char* activity)
{
    if (!canStart())
        return false;
    CommandFrame::Run run(m_frame);
    m_engine.ScanDirectoryStructure();
    m_state.setActivity(activity);
    const auto directoryFailures = static_cast<long long>(m_state.Netested.count());
    m_engine.ScanFiles(fullRead);
    m_outcome = {};
    m_outcome.stopped = run.clearStop();
    const auto p = static_cast<long long>(m_state.PathBox.count());
    const auto t = static_cast<long long>(m_state.Tested.count());
    const auto f = static_cast<long long>(m_state.Netested.count());
    run.writeCounters(fileScanCounters(p, t, f, directoryFailures));
    m_outcome.summary = fileScanSummary(!fullRead, scannedDrive(), m_state.TotalBytes, f, directoryFailures);
    run.showSummary(m_outcome.summary);
    m_state.setActivity(DoneActivity);
    run.finish();
    return true;
}

} // namespace orbitest
