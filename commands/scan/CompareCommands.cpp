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

// Where the compare walks the disc: the reference directory's path below the scan root's drive:
// E:\ and C:\Data\Disc1 give E:\Data\Disc1\; a drive root gives the scan root itself.
std::string extendedScanRoot(const std::string& scanRoot, const std::string& reference)
{
    return withBackslash(scanRoot + reference.substr(std::min<std::size_t>(3, reference.size())));
}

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
    // scanRoot stays as it is throughout: each walk is given its root. The reference directory
    // is read where each walk starts, as the tree stays usable during the run.
    const std::string discRoot = extendedScanRoot(s.scanRoot, m_reference->currentDirectory()); // 1, 2
    CommandFrame::Run run(m_frame); // 3
    m_engine.scanDirectoryStructure(discRoot); // 4
    const auto d = static_cast<long long>(s.workList.count()); // 5
    s.setActivity(activity); // 6
    const auto f0 = static_cast<long long>(s.failed.count()); // 7
    m_engine.scanFiles(fullRead); // 8
    s.setActivity(LoadingCompareActivity); // 9
    m_engine.listCompareTree(withBackslash(m_reference->currentDirectory())); // 10, 11, 12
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
    run.end(m_outcome.summary, m_outcome.stopped, CommandFrame::Run::Gauge::Emptied); // 18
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
