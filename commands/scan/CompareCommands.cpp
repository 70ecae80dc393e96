// The two compare commands: scan the disc below the reference directory's path, list the
// reference directory, and append to failed, below the marker line, every reference entry
// the scan recorded neither as passed nor as failed. The numbered comments are the steps
// every compare runs, also after a stop or a failed listing (a phase entered with
// stopRequested set does nothing).
#include "ScanCommands.h"

#include "CompareIndex.h"
#include "Summaries.h"
#include "commands/CommandTexts.h"

#include <algorithm>

namespace orbitest {

namespace {

std::string withBackslash(std::string path)
{
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path;
}

// The scan root moved to the reference directory's path below its drive: E:\ and C:\Data\Disc1
// give E:\Data\Disc1\; a drive root leaves the scan root as it is.
std::string extendedScanRoot(const std::string& scanRoot, const std::string& reference)
{
    return withBackslash(scanRoot + reference.substr(std::min<std::size_t>(3, reference.size())));
}

// Keeps the scan root to put back at step 12, and puts it back itself should a walk end the
// command with an exception before that. After step 12 it leaves scanRoot alone: the settings
// dialog may set a new drive while the summary box is open.
class ScanRootRestore {
public:
    ScanRootRestore(std::string& scanRoot, std::string saved)
        : m_scanRoot(scanRoot)
        , m_saved(std::move(saved))
    {
    }
    ~ScanRootRestore()
    {
        if (!m_restored)
            m_scanRoot = m_saved;
    }
    ScanRootRestore(const ScanRootRestore&) = delete;
    ScanRootRestore& operator=(const ScanRootRestore&) = delete;
    void restore()
    {
        m_scanRoot = m_saved;
        m_restored = true;
    }

private:
    std::string& m_scanRoot;
    std::string m_saved;
    bool m_restored = false;
};

} // namespace

bool ScanCommands::runFullCompare()
{
    return compare(true, FullCompareActivity);
}

bool ScanCommands::runSizeCompare()
{
    return compare(false, SizeCompareActivity);
}

bool ScanCommands::compare(bool fullRead, const char* activity)
{
    if (!canStartCompare())
        return false;
    ScanState& s = m_state;
    ScanRootRestore savedRoot(s.scanRoot, s.scanRoot); // 1
    s.scanRoot = extendedScanRoot(s.scanRoot, m_reference->currentDirectory()); // 2
    CommandFrame::Run run(m_frame); // 3
    m_engine.scanDirectoryStructure(); // 4
    const auto d = static_cast<long long>(s.workList.count()); // 5
    s.setActivity(activity); // 6
    const auto f0 = static_cast<long long>(s.failed.count()); // 7
    m_engine.scanFiles(fullRead); // 8
    s.setActivity(LoadingCompareActivity); // 9
    s.scanRoot = withBackslash(m_reference->currentDirectory()); // 10
    m_engine.listCompareTree(s.scanRoot); // 11
    savedRoot.restore(); // 12
    s.setActivity(ComparingActivity); // 13
    const std::size_t n = s.failed.count(); // 14
    s.failed.append(CompareMarker);
    m_outcome = {};
    m_outcome.compared = compareEntries(n); // 15
    m_outcome.stopped = s.stopRequested;
    const auto t = static_cast<long long>(s.passed.count()); // 16
    run.writeCounters(
        compareCounters({ .workList = d, .passed = t, .failed = static_cast<long long>(n), .failedInWalk = f0 }));
    m_outcome.summary = compareSummary({ .scannedDrive = scannedDrive(), // 17
        .referenceDrive = m_reference->currentDrive(),
        .totalBytes = s.totalBytes,
        .failedCount = static_cast<long long>(s.failed.count()),
        .failedInWalk = f0,
        .failedInScan = static_cast<long long>(n),
        .compared = m_outcome.compared,
        .unfinished = s.unfinished });
    run.showSummary(m_outcome.summary);
    s.gauge.setProgress(0); // 18
    run.clearStop();
    run.showEndActivity(m_outcome.stopped);
    run.finish();
    return true;
}

// Step 15: every reference entry in workList is looked up in passed, then among the scan's
// failures (failed ahead of the marker, positions 0..n-1); one found in neither is appended
// to failed. The lookups go through hash indexes built here once, which answer exactly what
// a linear search from the first entry would, so lists, order and results are the same while
// a large tree costs linear time instead of R * (T + N) comparisons. Returns true when every
// reference entry was looked up (no stop, no failed listing before or during the loop).
bool ScanCommands::compareEntries(std::size_t n)
{
    ScanState& s = m_state;
    if (s.stopRequested)
        return false;
    const CompareIndex passed(s.passed);
    const CompareIndex failed(s.failed, n);
    const std::size_t r = s.workList.count();
    std::size_t i = 0;
    for (; i < r && i < s.workList.count() && !s.stopRequested; ++i) {
        s.yield();
        const std::string entry(s.workList[i]);
        bool found = passed.contains(entry);
        s.yield();
        if (!found)
            found = failed.contains(entry);
        s.yield();
        if (!found) {
            s.fail(entry, { .kind = FailureKind::Unmatched });
            s.failed.selectLast();
        }
        s.gauge.setProgressOf(static_cast<std::int64_t>(i + 1), static_cast<std::int64_t>(r));
    }
    return i == r;
}

} // namespace orbitest
