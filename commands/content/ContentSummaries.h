#pragma once

#include "BagVerdict.h"
#include "checksums/HashAlgorithm.h"

#include <cstdint>
#include <string>

namespace orbitest {

// What a content command knows when it builds its summary.
struct ContentSummaryFacts {
    char scannedDrive = '\0'; // L
    std::int64_t totalBytes = 0; // B
    long long directoryFailures = 0; // directories in failed
    long long fileFailures = 0; // every other entry of failed but the marker line: what the summary's
                                // damage line counts is what the fail list holds
    bool completed = false; // nothing stopped the command before it had looked at everything
    long long ok = 0;
    long long mismatched = 0;
    long long unreadable = 0;
    long long missing = 0;
    long long notCovered = 0;
    long long badLines = 0; // lines of a checksum list that are not checksum lines
    bool noChecksumLines = false; // the checksum list holds none
    bool notAChecksumList = false; // ... though it has lines: it is no list of a form this program reads
    const BagVerdict* bag = nullptr; // verify of a bag: what it found of it
    bool audit = false; // verify against a hashdeep list, in the words of its audit
    long long zeroLength = 0; // empty files "Mark 0 Length" failed
    std::string unfinished; // the file whose read a stop ended, if any: named after the scan's lines
};

// The summaries begin as the full scan's: "On drive L: scaned B Bytes and it has no errors on
// directory or file structure." when nothing failed and nothing is missing (and no line of a
// list was unreadable), else "On L: drive scaned B Bytes." CR LF "You have D. directory and F.
// file(s) that are damaged !". A line of the command's own follows, after CR LF. A checksum
// list that holds no checksum line counts as damage, as its bad lines do.

// verify against the list named list:
//   "Checksum list LIST: all N listed files match!"
//   "Checksum list LIST: M files don't match, U can't be read, K are missing!"
//   "Checksum list LIST: no properly formatted checksum lines found!" (a list without one fails)
//   "Checksum list LIST: it is not a checksum list of a form this program reads (FORMS)!" (lines,
//   but none of them a checksum line: nothing is counted as damaged)
//   "Checksum list LIST: verify was not completed!"
// Against a hashdeep list, in the words of hashdeep's audit (a file the list does not name is
// new, and fails it):
//   "Checksum list LIST: audit passed, all N files matched!"
//   "Checksum list LIST: audit failed: M files matched, C changed, U can't be read, K missing, N new!"
// A bag's say "Bag FOLDER" instead of "Checksum list LIST", and end with "The bag is valid." or
// "The bag is not valid: it is incomplete, N files of fetch.txt are not on the disc, N faults of
// the bag's own files!" (the reasons that apply).
// then "N lines of the list are not checksum lines!" where there are any, "N files are empty and
// marked as bad (Mark 0 Length)!" where there are any, and "N files are not in the list."
// (strict: "... and count as damaged !") where there are any.
[[nodiscard]] std::string verifySummary(const ContentSummaryFacts& facts, const std::string& list, bool strict);

// hash: "Checksum list of N files (SHA256) written." (with ", without the D damaged ones!" when
// files failed, empty files marked as bad among them), "Checksum list was not completed!" after
// a stop, or "Checksum list not written: ERROR".
[[nodiscard]] std::string checksumListSummary(
    const ContentSummaryFacts& facts, HashAlgorithm algorithm, bool written, const std::string& writeError);

// compare-content with the reference directory R (Windows form, "C:\Ref\Disc1"):
//   "Compared with R: all N files have the same content!"
//   "Compared with R: M files don't have the same content, K are missing!"
//   "Compared with R: compare was not completed!"
// then the line of empty files marked as bad, as verify's.
[[nodiscard]] std::string contentCompareSummary(const ContentSummaryFacts& facts, const std::string& reference);

} // namespace orbitest
