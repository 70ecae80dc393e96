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

// The directory-structure scan; f = the directories that failed.
[[nodiscard]] std::string directoryScanSummary(char l, long long f);

// The size scan (sizeScan true: "ON drive ...") and the full scan ("On drive ..."); f = count of
// failed after the pass, d = the directories that failed in the walk.
[[nodiscard]] std::string fileScanSummary(bool sizeScan, char l, std::int64_t b, long long f, long long d);

// What a compare command knows when it builds its summary.
struct CompareSummaryFacts {
    char scannedDrive = '\0'; // L
    char referenceDrive = '\0'; // G, the reference's current drive letter
    std::int64_t totalBytes = 0;
    long long netestedCount = 0; // the marker line included
    long long f0 = 0; // directories that failed in the walk
    long long n = 0; // failures of the whole scan, ahead of the marker
    bool compared = false; // the comparison went over every reference entry
};

// The compare commands' summary. With only the marker in failed the "no errors ... don't have
// any files or directory that don't match!" form, else the damage form with M = netestedCount
// - n - 1 unmatched entries. When the comparison did not go over every reference entry (a
// stop, or a reference directory that could not be listed), the last line says so instead of
// naming a count of unmatched entries: a compare that never happened must not read as a match.
[[nodiscard]] std::string compareSummary(const CompareSummaryFacts& facts);

} // namespace orbitest
