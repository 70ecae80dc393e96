#include "Counters.h"

#include "CommandTexts.h"

namespace orbitest {

const std::string& CounterCaptions::operator[](Counter item) const
{
    switch (item) {
    case Counter::PassedDirectories:
        return passedDirectories;
    case Counter::PassedFiles:
        return passedFiles;
    case Counter::FailedDirectories:
        return failedDirectories;
    case Counter::FailedFiles:
        break;
    }
    return failedFiles;
}

CounterCaptions initialCounters()
{
    return { InitialDirectoryCounter, InitialFilesCounter, InitialDirectoryCounter, InitialFilesCounter };
}

std::string directoryCaption(long long a, long long b)
{
    return "Directory: " + std::to_string(a) + "/" + std::to_string(b);
}

std::string filesCaption(long long a, long long b)
{
    return "Files: " + std::to_string(a) + "/" + std::to_string(b);
}

CounterCaptions directoryScanCounters(const ListCounts& counts)
{
    const long long p = counts.workList;
    const long long f = counts.failed;
    return { directoryCaption(p, p + f), filesCaption(0, 0), directoryCaption(f, p + f), filesCaption(0, 0) };
}

CounterCaptions fileScanCounters(const ListCounts& counts)
{
    const long long p = counts.workList;
    const long long t = counts.passed;
    const long long f = counts.failed;
    const long long d = counts.failedInWalk;
    // passed holds every directory of workList but the root, so what is left of it are files.
    const long long passedFiles = t - (p - 1);
    const long long failedEntries = f - d;
    const long long allFiles = passedFiles + failedEntries;
    return { directoryCaption(p, p + d), filesCaption(passedFiles, allFiles), directoryCaption(d, p + d),
        filesCaption(failedEntries, allFiles) };
}

CounterCaptions compareCounters(const ListCounts& counts)
{
    // Same formulas as the file scans, with the counts taken before the listing replaced workList
    // and before the marker line and the unmatched entries went into failed.
    return fileScanCounters(counts);
}

} // namespace orbitest
