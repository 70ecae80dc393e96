/*
 * Builds the summary text of the scan and compare commands from counts passed in, keeping no
 * state. The failure count picks a clean or a damaged headline, withStopLines adds what was cut
 * short, and a compare closes with a line on the reference drive. LineBreak goes only between
 * lines, so the helpers return text without a trailing one.
 */
#include "Summaries.h"
#include "commands/Words.h"

#include <utility>

namespace orbitest {

namespace {

constexpr char LineBreak[] = "\r\n";

} // namespace

std::string damageLines(char l, std::int64_t b, long long directories, long long files)
{
    return std::string("On ") + l + ": drive scaned " + summaryNumber(b) + " Bytes." + LineBreak + "You have "
        + summaryNumber(directories) + ". directory and " + summaryNumber(files) + ". file(s) that are damaged !";
}

std::string cleanScanLine(const char* firstWords, char l, std::int64_t b)
{
    // The letter is made a string first: adding a char to the bare pointer firstWords would move
    // the pointer, not join text.
    return firstWords + std::string(1, l) + ": scaned " + summaryNumber(b)
        + " Bytes and it has no errors on directory or file structure.";
}

std::string unfinishedLine(const std::string& entry)
{
    return entry + " was not finished: the stop came during its read.";
}

std::string withStopLines(std::string text, bool stopped, const std::string& unfinished)
{
    if (!unfinished.empty())
        text += LineBreak + unfinishedLine(unfinished);
    if (stopped)
        text += LineBreak + std::string(StoppedLine);
    return text;
}

std::string directoryScanSummary(char l, long long f, bool stopped)
{
    std::string text = f >= 1
        ? std::string("On ") + l + ": drive you have " + summaryNumber(f) + ". directory that are damaged !"
        : std::string("Drive ") + l + ": has no errors on directory structure.";
    return withStopLines(std::move(text), stopped, {});
}

std::string fileScanSummary(const FileScanSummaryFacts& facts)
{
    const char l = facts.scannedDrive;
    const std::int64_t b = facts.totalBytes;
    // Failures outside the walk count as files: 5 failed with 2 in the walk gives 2 directories
    // and 3 files.
    std::string text = facts.failed == 0 ? cleanScanLine(facts.sizeScan ? "ON drive " : "On drive ", l, b)
                                         : damageLines(l, b, facts.failedInWalk, facts.failed - facts.failedInWalk);
    return withStopLines(std::move(text), facts.stopped, facts.unfinished);
}

std::string compareSummary(const CompareSummaryFacts& facts)
{
    const char g = facts.referenceDrive;
    // failedCount includes the marker line, so 1 means no failure and no unmatched entry.
    const bool clean = facts.failedCount <= 1;
    std::string text = clean ? cleanScanLine("On drive ", facts.scannedDrive, facts.totalBytes)
                             : damageLines(facts.scannedDrive, facts.totalBytes, facts.failedInWalk,
                                 facts.failedInScan - facts.failedInWalk);
    text = withStopLines(std::move(text), false, facts.unfinished) + LineBreak;
    if (!facts.compared)
        return text + "Compared drive " + g + ": compare was not completed!";
    if (clean)
        return text + "Compared drive " + g + ": don't have any files or directory that don't match!";
    // Takes off the scan's failures and the marker: 6 entries, 3 from the scan, leave 2 unmatched.
    const long long m = facts.failedCount - facts.failedInScan - 1;
    return text + "Compared drive " + g + ": have " + summaryNumber(m) + " files or directory that don't match!";
}

} // namespace orbitest
