#pragma once

#include "commands/Counters.h"
#include "commands/content/ContentCommands.h"
#include "commands/rescue/RescueResults.h"
#include "commands/surface/SurfaceResults.h"
#include "engine/FailureLog.h"
#include "engine/PackedTexts.h"
#include "engine/ReadTiming.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orbitest {

// What one run of a command leaves to print.
struct Report {
    std::string command; // the command's name in the command table (CommandRow::name): dirs, size, full, ..., surface
    std::string drive; // the scanned drive's letter
    std::string scanRoot;
    PackedTexts passed; // the bytes shared with the lists the report was made of
    PackedTexts failed;
    CounterCaptions counters;
    std::int64_t totalBytes = 0;
    std::string summary; // CR LF between its lines
    std::vector<std::string> messages;
    bool stopped = false; // a stop signal arrived, or STOP was confirmed
    std::string unfinished; // the file whose read the stop ended: in neither list; empty if none
    bool takenOut = false; // the disc was taken out during the run: it ended there
    std::vector<std::string> notChecked; // then: the entry in hand and the directories not checked whole
    std::string date; // when the command ended, as reportDate() gives it; empty: not known
    std::optional<ContentFindings> content; // for the content commands (verify, hash, compare-content)
    std::optional<RescueRun> rescue; // for the rescue
    std::optional<SurfaceRun> surface; // for the surface scan
    FailureLog failures; // why each entry of failed failed, by its position; the warnings
    std::string loss; // what the failures lost (lossSummary), CR LF between its lines; empty: nothing
    std::vector<RateSample> profile; // the read rate over the run (RateProfile)
    // Why the command could not run at all (verify's list could not be read, memory ran out);
    // set, the report holds no lists, counters or summary, so that it is never read as a pass.
    std::string error;
};

// PASS <entry> for every entry of passed, FAIL <entry> for every entry of failed, in list
// order; the four counters; the summary with its CR LF as a line break. Control bytes in
// entries are shown as U+FFFD, so every entry stays one line. Under a FAIL line with a failure
// record, and under the PASS line of an entry with a warning, one line indented by four spaces
// gives the reason in words (reasonText); a warning of an entry not in passed follows the FAIL
// lines as WARN <entry> with its reason. Where bins of the read profile hold a failure, a weak or a
// slow read, "Profile: failed at byte A, B; weak at byte C; slow at byte D" follows (the bytes the
// bins begin at, the first ten of each), then the counters and the summary. What is lost follows the summary, then for
// a rescue "Map: <path>" for every map it left; for a surface scan "Bad sectors S-E (N)" for every bad range (or "Bad
// sector S") and "Slow sectors S-E (N), the slowest read T" for every slow one, and "Weak sectors S-E (N), the slowest
// read T" for every weak one, each followed by what it hits, one line a hit indented by four spaces ("    file
// E:\A.BIN: 2 sectors"), then "Map: <warning>" for every part of the file system the map could not read. A report of an
// error is the line "ERROR <error>" instead.
void writeText(std::ostream& out, const Report& report);

// The text report as a file of its own: a heading that says what was scanned and when ("Orbitest
// report", the command, the drive with its scan root, the date, whether it was stopped, the
// texts of the boxes the command showed but for what is lost, which writeText gives after the
// summary, the file a stop left unfinished, whether the disc was taken out and what was then not
// checked), a blank line, then what writeText writes.
void writeSavedText(std::ostream& out, const Report& report);

// One JSON object with the fields of Report (entries' bytes kept, invalid UTF-8 as U+FFFD); the
// date is left out when it is not known; "unfinished" is the file a stop left unfinished, or null;
// "takenOut" whether the disc was taken out during the run, "notChecked" what it did not check then.
// "failures" holds one object a failure record in
// fail-list order: {"entry", "kind", "error", "offset", "readable", "size", "seconds", "listed"},
// null where a value does not apply; "warnings" the same shape with "count". "profile" holds the
// read rate over the run, one object a sample: {"at": the run's bytes read at its end, "bytes",
// "seconds": what its reads took, "rate": bytes a second, "slowest": its slowest read, "failed",
// "weak", "slow": a failure, a weak read or a read slower than the limit lies in it}. A content command's adds
// "content": {"ok": N, "mismatched": [...], "unreadable": [...], "missing": [...], "notCovered": [...], "zeroLength":
// [...], "badLines":
// [...], "checksumList": "..."}, and where verify checked a BagIt bag "bag": {"root", "version",
// "valid", "complete", "manifests": [...], "tagManifests": [...], "oxum": {"files", "bytes"} or
// null, "payload": {"files", "bytes"} as the disc holds it, "oxumChecked", "unlisted": payload
// files in no manifest, "notFetched": [...], "problems": [...], "problemCount"}; the rescue's
// "rescue": {"files": [{"entry", "target", "size",
// "read", "lost", "notWritten", "badRanges": [{"offset", "length"}], "slowRanges" and "weakRanges":
// [{"offset", "length", "seconds": the slowest read}], "map", "state": "whole",
// "partial", "skipped" (for the disc's sake) or "refused" (for the target's), "why"}], "bytesRead",
// "bytesLost", "bytesNotWritten"} ("map" and "why" null where there is none); the
// surface scan's "surface": {"medium", "fileSystem", "sectors", "sectorSize", "bytes",
// "bytesRead", "badSectors", "slowSectors", "badRanges": [{"start", "count", "notReadAlone": of them
// the sectors a stop left before they were read one by one, "hits": [{"kind":
// "file", "directory", "structure" or "unused", "name", "detail", "sectors"}]}], "slowRanges":
// [{"start", "count", "seconds": the slowest read, "hits"}], "weakSectors", "weakRanges" (the same
// shape), "notScanned": [{"start", "count"}],
// "unmapped": why the ranges are not named, "mapWarnings": [...], "badStructureSectors",
// "badUnusedSectors", "mapFile", "mapFileError"} (sectors counted from 0; texts null where there
// is none), and its "profile" covers the medium, "at" a byte offset of it.
// A report of an error is {"command", "drive", "scanRoot", "error",
// "messages", "stopped", "date"}: no "passed", "failed", "counters" or "summary" at all.
void writeJson(std::ostream& out, const Report& report);

} // namespace orbitest
