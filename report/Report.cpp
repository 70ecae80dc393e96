/*
 * Writes a finished Report to a stream, as lines of text for people or as one JSON object for
 * programs. In text, writeSavedText adds a heading and hands over to writeText. In JSON, writeJson
 * calls a helper for each part, and the helpers append straight to the stream, so their order,
 * commas and brackets must fit together. A report with an error takes a short path in both forms.
 * Entry names pass through printable in text and jsonString in JSON, so that a name on a disc
 * cannot break the structure of the output.
 */
#include "Report.h"

#include "FailureText.h"
#include "Json.h"
#include "Printable.h"
#include "commands/Words.h"
#include "engine/DriveLetters.h"

#include <cstdio>
#include <unordered_map>

namespace orbitest {

namespace {

// The reason goes through printable as well, since the error text in it may hold control
// characters. The line break is added afterwards, or it would be replaced too.
std::string reasonLine(const Report& report, std::string_view entry, const Failure& failure)
{
    return "    " + printable(reasonText(failure, { report.command, isDirectoryEntry(entry) })) + '\n';
}

// "sectors 33-34 (2)", "sector 7".
std::string sectorsText(const SectorRange& range)
{
    if (range.count == 1)
        return "sector " + std::to_string(range.start);
    // range.end() is one past the last sector: start 33 with count 2 ends at 35, so the last
    // sector shown is 34.
    return "sectors " + std::to_string(range.start) + "-" + std::to_string(range.end() - 1) + " ("
        + std::to_string(range.count) + ")";
}

// What a range of a surface scan hits, one line a hit, indented under the range's line.
void writeHitLines(std::ostream& out, const std::vector<SectorHit>& hits)
{
    for (const SectorHit& hit : hits) {
        out << "    " << hitKindName(hit.kind);
        if (!hit.name.empty())
            out << ' ' << printable(hit.name);
        if (!hit.detail.empty())
            out << " (" << printable(hit.detail) << ')';
        out << ": " << hit.sectors << (hit.sectors == 1 ? " sector" : " sectors") << '\n';
    }
}

// Hit lines do not repeat the range they belong to, so each range's line must be followed directly
// by its own hits.
void writeSurfaceText(std::ostream& out, const SurfaceRun& surface)
{
    for (const BadRange& bad : surface.badRanges) {
        out << "Bad " << sectorsText(bad.range);
        // Where a read failed over the range and a stop came before its sectors were read alone.
        if (bad.notReadAlone == bad.range.count)
            out << ", a read failed, not read one by one before the stop";
        else if (bad.notReadAlone > 0)
            out << ", " << bad.notReadAlone << " of them where a read failed, not read one by one before the stop";
        out << '\n';
        writeHitLines(out, bad.hits);
    }
    for (const SlowRange& slow : surface.slowRanges) {
        out << "Slow " << sectorsText(slow.range) << ", the slowest read " << secondsText(slow.slowestNs) << '\n';
        writeHitLines(out, slow.hits);
    }
    for (const SlowRange& weak : surface.weakRanges) {
        out << "Weak " << sectorsText(weak.range) << ", the slowest read " << secondsText(weak.slowestNs) << '\n';
        writeHitLines(out, weak.hits);
    }
    for (const std::string& warning : surface.mapWarnings)
        out << "Map: " << printable(warning) << '\n';
}

// Where the read profile's bins hold a failure, a weak read or a slow one, by the byte each such bin
// begins at (the first ten of each): one line, none when no bin holds any.
void writeProfileText(std::ostream& out, const std::vector<RateSample>& profile)
{
    constexpr std::size_t Named = 10;
    std::string line;
    // Each round pairs a word with a pointer to the RateSample member it stands for, so one scan
    // serves all three kinds. A bin with two flags set is named under both words.
    for (const auto& [word, flag] : { std::pair { "failed", &RateSample::failed },
             std::pair { "weak", &RateSample::weak }, std::pair { "slow", &RateSample::slow } }) {
        std::string places;
        std::size_t count = 0;
        // A bin's beginning is taken to be the end of the bin before it, with 0 for the first.
        // With bins ending at 1,000, 2,000 and 3,000 and only the second one failed, the line says
        // "failed at byte 1,000". This needs the profile in ascending order and without gaps.
        std::int64_t begin = 0;
        for (const RateSample& bin : profile) {
            // The && leaves count alone for a bin without the flag, but lets it run on past ten
            // for those with it: of 12 such bins ten are named, and "and 2 more" follows.
            if (bin.*flag && count++ < Named)
                places += (places.empty() ? "" : ", ") + groupedNumber(begin);
            // Has to happen for unflagged bins too, or the next flagged bin would be given too low
            // a beginning.
            begin = bin.end;
        }
        if (count == 0)
            continue;
        if (count > Named)
            places += " and " + std::to_string(count - Named) + " more";
        line += (line.empty() ? "" : "; ") + std::string(word) + " at byte " + places;
    }
    if (!line.empty())
        out << "Profile: " << line << '\n';
}

} // namespace

void writeText(std::ostream& out, const Report& report)
{
    // An error stands in for the whole body: no entries, counters or summary follow it.
    if (!report.error.empty()) {
        out << "ERROR " << printable(report.error) << '\n';
        return;
    }
    // The warnings by entry, each shown under the entry's first PASS line.
    std::unordered_multimap<std::string_view, const Warning*> warnings;
    // The map holds views and pointers into the report, not copies, so the report's warnings must
    // stay in place until the last loop over them is done.
    for (const Warning& warning : report.failures.warnings())
        warnings.emplace(warning.entry, &warning);
    for (const auto& entry : report.passed) {
        out << "PASS " << printable(entry) << '\n';
        if (warnings.empty())
            continue;
        // One entry may carry several warnings; each gets a reason line of its own under the same
        // PASS line.
        const auto [first, last] = warnings.equal_range(entry);
        for (auto it = first; it != last; ++it)
            out << reasonLine(report, entry, it->second->details);
        // Erasing does two jobs: an entry that passed twice shows its warnings once, and after
        // this loop the map holds just the warnings that no PASS line has shown.
        warnings.erase(first, last);
    }
    for (std::size_t i = 0; i < report.failed.size(); ++i) {
        out << "FAIL " << printable(report.failed[i]) << '\n';
        // Records are looked up by the entry's index in report.failed, not by its name. An entry
        // without a record gets its FAIL line alone.
        if (const FailureRecord* record = report.failures.find(i))
            out << reasonLine(report, report.failed[i], report.failures.details(*record));
    }
    // Goes through the report's own list because the map's order is unspecified; the map only
    // answers whether the entry's warnings are still unshown. Two warnings for one such entry give
    // two WARN lines.
    for (const Warning& warning : report.failures.warnings())
        if (warnings.count(warning.entry))
            out << "WARN " << printable(warning.entry) << '\n' << reasonLine(report, warning.entry, warning.details);
    writeProfileText(out, report.profile);
    // Each word appears twice, for directories first and for files second, so the order of these
    // lines is all that tells them apart unless the caption does. The counters are ready-made
    // captions; nothing is counted here.
    out << "Passed: " << report.counters.passedDirectories << '\n'
        << "Passed: " << report.counters.passedFiles << '\n'
        << "Failed: " << report.counters.failedDirectories << '\n'
        << "Failed: " << report.counters.failedFiles << '\n'
        << printableLines(report.summary) << '\n';
    if (!report.loss.empty())
        out << printableLines(report.loss) << '\n';
    if (report.rescue)
        for (const FileRescueResult& file : report.rescue->files)
            if (!file.map.empty())
                out << "Map: " << printable(file.map) << '\n';
    if (report.surface)
        writeSurfaceText(out, *report.surface);
}

// The title, command and drive lines are written for any report; the others appear only when there
// is something to say. A report with an error keeps this heading, and its ERROR line comes below
// the blank line.
void writeSavedText(std::ostream& out, const Report& report)
{
    out << "Orbitest report\n"
        << "Command: " << report.command << '\n'
        << "Drive: " << printable(report.drive) << ": (" << printable(report.scanRoot) << ")\n";
    if (!report.date.empty())
        out << "Date: " << report.date << '\n';
    if (report.stopped)
        out << "Stopped before the end\n";
    if (!report.unfinished.empty())
        out << "Not finished: " << printable(report.unfinished) << '\n';
    if (report.takenOut)
        out << "The disc was taken out before the end\n";
    for (const std::string& entry : report.notChecked)
        out << "Not checked: " << printable(entry) << '\n';
    // What is lost follows the summary, as orbitest-cli prints it; the heading does not say it twice.
    for (const auto& message : report.messages)
        if (report.loss.empty() || message != report.loss)
            out << "Message: " << printableLines(message) << '\n';
    out << '\n';
    writeText(out, report);
}

namespace {

// The comma goes before each item except the first, so an empty list gives [] and no comma is left
// at the end. The other array loops below work the same way.
template <typename Texts> void writeArray(std::ostream& out, const Texts& items)
{
    out << '[';
    for (std::size_t i = 0; i < items.size(); ++i)
        out << (i ? "," : "") << jsonString(items[i]);
    out << ']';
}

// Begins with a comma, so it can only follow another member of an object that is still open.
// writeBag, writeRescue, writeSurface, writeFailures and writeProfile rely on the same thing.
void writeContent(std::ostream& out, const ContentFindings& content)
{
    out << ",\"content\":{\"ok\":" << content.ok << ",\"mismatched\":";
    writeArray(out, content.mismatched);
    out << ",\"unreadable\":";
    writeArray(out, content.unreadable);
    out << ",\"missing\":";
    writeArray(out, content.missing);
    out << ",\"notCovered\":";
    writeArray(out, content.notCovered);
    out << ",\"zeroLength\":";
    writeArray(out, content.zeroLength);
    out << ",\"badLines\":[";
    // These go out without quotes or escaping, so they have to be numbers.
    for (std::size_t i = 0; i < content.badLines.size(); ++i)
        out << (i ? "," : "") << content.badLines[i];
    out << "],\"checksumList\":" << jsonString(content.checksumList) << '}';
}

void writeOxum(std::ostream& out, const PayloadOxum& oxum)
{
    out << "{\"files\":" << oxum.files << ",\"bytes\":" << oxum.bytes << '}';
}

// The object becomes a neighbour of "content" in the JSON, although the report keeps the bag
// inside its content findings: writeContent has closed its own brace by now.
void writeBag(std::ostream& out, const BagVerdict& bag)
{
    out << ",\"bag\":{\"root\":" << jsonString(bag.root) << ",\"version\":" << jsonString(bag.version)
        << ",\"valid\":" << (bag.valid ? "true" : "false") << ",\"complete\":" << (bag.complete ? "true" : "false")
        << ",\"manifests\":";
    writeArray(out, bag.manifests);
    out << ",\"tagManifests\":";
    writeArray(out, bag.tagManifests);
    out << ",\"oxum\":";
    // "oxum" is null when the bag has none, while "payload" is written in either case and in the
    // same shape, so a reader can set the two side by side.
    if (bag.oxum)
        writeOxum(out, *bag.oxum);
    else
        out << "null";
    out << ",\"payload\":";
    writeOxum(out, bag.payload);
    out << ",\"oxumChecked\":" << (bag.oxumChecked ? "true" : "false") << ",\"unlisted\":" << bag.unlisted
        << ",\"notFetched\":";
    writeArray(out, bag.notFetched);
    out << ",\"problems\":";
    writeArray(out, bag.problems);
    out << ",\"problemCount\":" << bag.problemCount << '}';
}

// Below zero means unknown and becomes null; 0 is a real value and stays 0.
void writeNumber(std::ostream& out, std::int64_t n)
{
    if (n < 0)
        out << "null";
    else
        out << n;
}

// A text, or null when there is none.
void writeText(std::ostream& out, const std::string& text)
{
    // This overload shares its name with the writer of the whole report, and the argument's type
    // picks between them. A reader of the JSON cannot tell an empty text from one that was never
    // set.
    if (text.empty())
        out << "null";
    else
        out << jsonString(text);
}

// writeRescue puts these words between quotes without escaping them, so they must stay free of
// quotes and backslashes. They are also what readers of the JSON compare against.
const char* stateName(FileRescueState state)
{
    switch (state) {
    case FileRescueState::Whole:
        return "whole";
    case FileRescueState::Partial:
        return "partial";
    case FileRescueState::Skipped:
        return "skipped";
    case FileRescueState::Refused:
        return "refused";
    }
    return "";
}

// Declared ahead of its definition because writeTimedRanges calls it first.
void writeSeconds(std::ostream& out, std::int64_t nanoseconds);

// The name goes into the output unescaped, so callers pass a plain literal. Positions and lengths
// are in bytes, unlike the ranges of a surface scan, which count sectors.
void writeTimedRanges(std::ostream& out, const char* name, const std::vector<TimedRange>& ranges)
{
    out << ",\"" << name << "\":[";
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        out << (r ? "," : "") << "{\"offset\":" << ranges[r].pos << ",\"length\":" << ranges[r].length
            << ",\"seconds\":";
        writeSeconds(out, ranges[r].slowestNs);
        out << '}';
    }
    out << ']';
}

// A file's bad ranges carry no time, so they are written here directly; slow and weak ones share
// writeTimedRanges. The totals at the end come from the run itself and are not added up from the
// files.
void writeRescue(std::ostream& out, const RescueRun& rescue)
{
    out << ",\"rescue\":{\"files\":[";
    for (std::size_t i = 0; i < rescue.files.size(); ++i) {
        const FileRescueResult& file = rescue.files[i];
        out << (i ? "," : "") << "{\"entry\":" << jsonString(file.entry) << ",\"target\":" << jsonString(file.target)
            << ",\"size\":" << file.size << ",\"read\":" << file.read << ",\"lost\":" << file.lost
            << ",\"notWritten\":" << file.notWritten << ",\"badRanges\":[";
        for (std::size_t r = 0; r < file.badRanges.size(); ++r)
            out << (r ? "," : "") << "{\"offset\":" << file.badRanges[r].pos << ",\"length\":" << file.badRanges[r].size
                << '}';
        out << ']';
        writeTimedRanges(out, "slowRanges", file.slowRanges);
        writeTimedRanges(out, "weakRanges", file.weakRanges);
        out << ",\"map\":";
        writeText(out, file.map);
        out << ",\"state\":\"" << stateName(file.state) << "\",\"why\":";
        writeText(out, file.why);
        out << '}';
    }
    out << "],\"bytesRead\":" << rescue.bytesRead << ",\"bytesLost\":" << rescue.bytesLost
        << ",\"bytesNotWritten\":" << rescue.bytesNotWritten << '}';
}

// Three decimals, as a bare JSON number: 1,234,567,890 ns gives 1.235. A negative time becomes
// null, which keeps an unknown time apart from one too short to show, written as 0.000.
void writeSeconds(std::ostream& out, std::int64_t nanoseconds)
{
    if (nanoseconds < 0) {
        out << "null";
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(nanoseconds) / 1e9);
    out << text;
}

// Writes the array alone, without a leading comma or a member name; the caller has to write both
// before it. writeSlowRanges is built the same way, which lets slow and weak ranges share it.
void writeRanges(std::ostream& out, const std::vector<SectorRange>& ranges)
{
    out << '[';
    for (std::size_t i = 0; i < ranges.size(); ++i)
        out << (i ? "," : "") << "{\"start\":" << ranges[i].start << ",\"count\":" << ranges[i].count << '}';
    out << ']';
}

// Unlike writeRanges this brings its own comma and name, so it must come after another member of
// the range's object. An empty name or detail is null here, where the text form leaves it out.
void writeHits(std::ostream& out, const std::vector<SectorHit>& hits)
{
    out << ",\"hits\":[";
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const SectorHit& hit = hits[i];
        out << (i ? "," : "") << "{\"kind\":" << jsonString(hitKindName(hit.kind)) << ",\"name\":";
        writeText(out, hit.name);
        out << ",\"detail\":";
        writeText(out, hit.detail);
        out << ",\"sectors\":" << hit.sectors << '}';
    }
    out << ']';
}

void writeSlowRanges(std::ostream& out, const std::vector<SlowRange>& ranges)
{
    out << '[';
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const SlowRange& slow = ranges[i];
        out << (i ? "," : "") << "{\"start\":" << slow.range.start << ",\"count\":" << slow.range.count
            << ",\"seconds\":";
        writeSeconds(out, slow.slowestNs);
        writeHits(out, slow.hits);
        out << '}';
    }
    out << ']';
}

// Some arrays are opened at the end of one statement and closed at the start of a later one, as
// "badRanges" and "mapWarnings" are. A new member has to go before the opening or after the
// closing bracket.
void writeSurface(std::ostream& out, const SurfaceRun& surface)
{
    out << ",\"surface\":{\"medium\":" << jsonString(surface.medium) << ",\"fileSystem\":";
    writeText(out, surface.fileSystem);
    out << ",\"sectors\":" << surface.sectors << ",\"sectorSize\":" << surface.sectorSize
        << ",\"bytes\":" << surface.bytes << ",\"bytesRead\":" << surface.bytesRead
        << ",\"badSectors\":" << surface.badSectors << ",\"slowSectors\":" << surface.slowSectors << ",\"badRanges\":[";
    for (std::size_t i = 0; i < surface.badRanges.size(); ++i) {
        const BadRange& bad = surface.badRanges[i];
        out << (i ? "," : "") << "{\"start\":" << bad.range.start << ",\"count\":" << bad.range.count
            << ",\"notReadAlone\":" << bad.notReadAlone;
        writeHits(out, bad.hits);
        out << '}';
    }
    out << "],\"slowRanges\":";
    writeSlowRanges(out, surface.slowRanges);
    out << ",\"weakSectors\":" << surface.weakSectors << ",\"weakRanges\":";
    writeSlowRanges(out, surface.weakRanges);
    out << ",\"notScanned\":";
    writeRanges(out, surface.notScanned);
    out << ",\"unmapped\":";
    writeText(out, surface.unmapped);
    out << ",\"mapWarnings\":[";
    for (std::size_t i = 0; i < surface.mapWarnings.size(); ++i)
        out << (i ? "," : "") << jsonString(surface.mapWarnings[i]);
    out << "],\"badStructureSectors\":" << surface.badStructureSectors
        << ",\"badUnusedSectors\":" << surface.badUnusedSectors << ",\"mapFile\":";
    writeText(out, surface.mapFile);
    out << ",\"mapFileError\":";
    writeText(out, surface.mapFileError);
    out << '}';
}

// Failures and warnings share this shape, except that "count" is written for warnings only. The
// fields go out raw, not as a sentence: unknown numbers, unknown times and an empty error are
// null.
void writeFailure(std::ostream& out, std::string_view entry, const Failure& f, bool warning)
{
    out << "{\"entry\":" << jsonString(entry) << ",\"kind\":" << jsonString(kindName(f.kind)) << ",\"error\":";
    if (f.error.empty())
        out << "null";
    else
        out << jsonString(f.error);
    out << ",\"offset\":";
    writeNumber(out, f.offset);
    out << ",\"readable\":";
    writeNumber(out, f.readable);
    out << ",\"size\":";
    writeNumber(out, f.size);
    out << ",\"seconds\":";
    writeSeconds(out, f.nanoseconds);
    out << ",\"listed\":";
    writeNumber(out, f.listed);
    if (warning) {
        out << ",\"count\":";
        writeNumber(out, f.count);
    }
    out << '}';
}

void writeProfile(std::ostream& out, const std::vector<RateSample>& profile)
{
    out << ",\"profile\":[";
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const RateSample& p = profile[i];
        // Bytes per second: 1,048,576 bytes in 500,000,000 ns give 2,097,152. A bin without a
        // measured time gets 0, which avoids dividing by zero.
        const double rate
            = p.nanoseconds > 0 ? static_cast<double>(p.bytes) * 1e9 / static_cast<double>(p.nanoseconds) : 0.0;
        // Formatted by hand because a stream in its default setting would print a large double
        // rounded and with an exponent, such as 2.09715e+06.
        char number[32];
        std::snprintf(number, sizeof number, "%.0f", rate);
        // "at" is the byte where the bin ends, while the Profile line of the text form names where
        // a bin begins.
        out << (i ? "," : "") << "{\"at\":" << p.end << ",\"bytes\":" << p.bytes << ",\"seconds\":";
        writeSeconds(out, p.nanoseconds);
        out << ",\"rate\":" << number << ",\"slowest\":";
        writeSeconds(out, p.slowestNs);
        out << ",\"failed\":" << (p.failed ? "true" : "false") << ",\"weak\":" << (p.weak ? "true" : "false")
            << ",\"slow\":" << (p.slow ? "true" : "false") << '}';
    }
    out << ']';
}

void writeFailures(std::ostream& out, const Report& report)
{
    out << ",\"failures\":[";
    // A flag and not the index decides on the comma: if the first record were skipped, an index
    // test would put a comma at the start of the array.
    bool first = true;
    for (const FailureRecord& record : report.failures.records()) {
        // A record names its entry by index into report.failed. One that points past the end has
        // no name to show and is left out.
        if (record.entry >= report.failed.size())
            continue;
        out << (first ? "" : ",");
        writeFailure(out, report.failed[record.entry], report.failures.details(record), false);
        first = false;
    }
    out << "],\"warnings\":[";
    // Set again for the second array; without this the first warning would get a comma in front of
    // it.
    first = true;
    for (const Warning& warning : report.failures.warnings()) {
        out << (first ? "" : ",");
        writeFailure(out, warning.entry, warning.details, true);
        first = false;
    }
    out << ']';
}

} // namespace

void writeJson(std::ostream& out, const Report& report)
{
    const CounterCaptions& c = report.counters;
    out << "{\"command\":" << jsonString(report.command) << ",\"drive\":" << jsonString(report.drive)
        << ",\"scanRoot\":" << jsonString(report.scanRoot);
    if (!report.error.empty()) {
        // The short form has no "passed", "failed", "counters" or "summary", so a reader should
        // look for "error" before expecting them. Messages, the stop flag and the date, if there
        // is one, are still given.
        out << ",\"error\":" << jsonString(report.error) << ",\"messages\":";
        writeArray(out, report.messages);
        out << ",\"stopped\":" << (report.stopped ? "true" : "false");
        if (!report.date.empty())
            out << ",\"date\":" << jsonString(report.date);
        out << "}\n";
        return;
    }
    out << ",\"passed\":";
    writeArray(out, report.passed);
    out << ",\"failed\":";
    writeArray(out, report.failed);
    // The counters are captions and go out as strings; "totalBytes" is a number.
    out << ",\"counters\":{\"passedDirectories\":" << jsonString(c.passedDirectories)
        << ",\"passedFiles\":" << jsonString(c.passedFiles)
        << ",\"failedDirectories\":" << jsonString(c.failedDirectories)
        << ",\"failedFiles\":" << jsonString(c.failedFiles) << '}' << ",\"totalBytes\":" << report.totalBytes
        << ",\"summary\":" << jsonString(report.summary) << ",\"messages\":";
    writeArray(out, report.messages);
    out << ",\"stopped\":" << (report.stopped ? "true" : "false") << ",\"unfinished\":";
    if (report.unfinished.empty())
        out << "null";
    else
        out << jsonString(report.unfinished);
    out << ",\"takenOut\":" << (report.takenOut ? "true" : "false") << ",\"notChecked\":";
    writeArray(out, report.notChecked);
    if (!report.date.empty())
        out << ",\"date\":" << jsonString(report.date);
    // "content", "bag", "rescue" and "surface" are left out altogether when the run has no such
    // part, not set to null. "failures", "warnings" and "profile" below are written in any report
    // without an error, as empty arrays if need be.
    if (report.content) {
        writeContent(out, *report.content);
        if (report.content->bag)
            writeBag(out, *report.content->bag);
    }
    if (report.rescue)
        writeRescue(out, *report.rescue);
    if (report.surface)
        writeSurface(out, *report.surface);
    writeFailures(out, report);
    writeProfile(out, report.profile);
    // Closes the object opened by the first write above; the line break ends the report.
    out << "}\n";
}

} // namespace orbitest
