#pragma once

#include <cstdint>
#include <string>

namespace orbitest {

// The summary texts of the five commands. L is the scanned drive's letter (the first character
// of scanRoot), B the byte total. Lines are separated by CR LF.

// The first line of a file scan without errors: firstWords + L + ": scaned " + B + " Bytes and it
// has no errors on directory or file structure."
[[nodiscard]] std::string cleanScanLine(const char* firstWords, char l, std::int64_t b);
// The two lines of a file scan with errors: "On L: drive scaned B Bytes." and "You have
// directories. directory and files. file(s) that are damaged !".
[[nodiscard]] std::string damageLines(char l, std::int64_t b, long long directories, long long files);

// The line that ends the summary of a scan a stop ended before it had looked at everything.
inline constexpr char StoppedLine[] = "The scan was stopped: not every entry was checked!";
// The line that names the file whose read a stop ended: "ENTRY was not finished: the stop came
// during its read."
[[nodiscard]] std::string unfinishedLine(const std::string& entry);
// text, then the unfinished line where a file was left unfinished, then with stopped the stopped
// line, each after CR LF.
[[nodiscard]] std::string withStopLines(std::string text, bool stopped, const std::string& unfinished);

// The directory-structure scan; f = the directories that failed; stopped: a stop ended the walk
// (the stopped line follows).
[[nodiscard]] std::string directoryScanSummary(char l, long long f, bool stopped = false);

// What a size or full scan knows when it builds its summary.
struct FileScanSummaryFacts {
    bool sizeScan = false; // the size scan ("ON drive ..."), else the full scan ("On drive ...")
    char scannedDrive = '\0'; // L
    std::int64_t totalBytes = 0; // B
    long long failed = 0; // entries of failed after the pass
    long long failedInWalk = 0; // the directories that failed in the walk
    bool stopped = false; // a stop ended the walks: the stopped line follows
    std::string unfinished; // the file whose read the stop ended, if any
};

// The size and the full scan's summary.
[[nodiscard]] std::string fileScanSummary(const FileScanSummaryFacts& facts);

// What a compare command knows when it builds its summary.
struct CompareSummaryFacts {
    char scannedDrive = '\0'; // L
    char referenceDrive = '\0'; // G, the reference's current drive letter
    std::int64_t totalBytes = 0;
    long long failedCount = 0; // entries of failed, the marker line included
    long long failedInWalk = 0; // F0: directories that failed in the walk
    long long failedInScan = 0; // N: failures of the whole scan, ahead of the marker
    bool compared = false; // the comparison went over every reference entry
    std::string unfinished; // the file whose read a stop ended, if any: named ahead of the last line
};

// The compare commands' summary. With only the marker in failed the "no errors ... don't have
// any files or directory that don't match!" form, else the damage form with M = failedCount
// - N - 1 unmatched entries. When the comparison did not go over every reference entry (a
// stop, or a reference directory that could not be listed), the last line says so instead of
// naming a count of unmatched entries: a compare that never happened must not read as a match.
[[nodiscard]] std::string compareSummary(const CompareSummaryFacts& facts);

} // namespace orbitest
