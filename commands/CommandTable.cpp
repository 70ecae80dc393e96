// The command table: one row a command, as dvdisaster keeps one record a method, served to both
// the window (its command menu, its one handler) and orbitest-cli (its parser, --help and the
// bash completion that reads --help). The rows stand in the order of --help; menuPlace gives the
// menu's order.
#include "CommandTable.h"

#include "CommandTexts.h"

#include "commands/content/ContentTexts.h"
#include "commands/info/InfoCommand.h"
#include "commands/rescue/RescueInFrame.h"
#include "commands/surface/SurfaceInFrame.h"

#include <array>

namespace orbitest {

namespace {

// The start guards from here on only ask and change nothing, so a front end may call one at any
// time to find out whether a command could start. This one serves the three plain scans, which
// need nothing beyond what ScanCommands itself checks.
bool scanCanStart(const CommandSet& set)
{
    return set.scan.canStart();
}

bool compareCanStart(const CommandSet& set)
{
    return set.scan.canStartCompare();
}

// The null test comes first because content stays nullptr until the session has set it up; until
// then the answer is false and the pointer is not followed.
bool contentCanStart(const CommandSet& set)
{
    return set.content && set.content->canStart();
}

bool contentCompareCanStart(const CommandSet& set)
{
    return set.content && set.content->canStartCompare();
}

// The outcome of a scan command; ran is what its entry point returned.
CommandOutcome scanOutcome(Command command, ScanCommands& scan, bool ran, bool compare)
{
    // A scan that did not run returns this fresh outcome, so the summary still held by
    // lastOutcome() from an earlier command is not reported as this one's.
    CommandOutcome outcome(command);
    if (!ran)
        return outcome;
    // A plain scan counts as completed once it ran. A compare can run and still not reach its
    // comparison, so it takes the answer from compared; with compared false the verdict below is
    // Failed even when the failed list is empty.
    outcome.completed = compare ? scan.lastOutcome().compared : true;
    outcome.summary = scan.lastOutcome().summary;
    outcome.verdict = listVerdict(scan.state().failed, outcome.completed);
    return outcome;
}

CommandOutcome runDirectoryScan(CommandSet& set, const CommandRequest& request)
{
    // The scan runs while the arguments are evaluated, before the body of scanOutcome is entered.
    // The last outcome and the failed list read there are therefore those of this run. The other
    // scan commands below rely on the same order.
    return scanOutcome(request.command, set.scan, set.scan.runDirectoryScan(), false);
}

CommandOutcome runSizeScan(CommandSet& set, const CommandRequest& request)
{
    return scanOutcome(request.command, set.scan, set.scan.runSizeScan(), false);
}

CommandOutcome runFullScan(CommandSet& set, const CommandRequest& request)
{
    return scanOutcome(request.command, set.scan, set.scan.runFullScan(), false);
}

// The true passed on makes scanOutcome ask whether the comparison took place; with false, a
// compare that ended before it could be reported as completed.
CommandOutcome runFullCompare(CommandSet& set, const CommandRequest& request)
{
    return scanOutcome(request.command, set.scan, set.scan.runFullCompare(), true);
}

CommandOutcome runSizeCompare(CommandSet& set, const CommandRequest& request)
{
    return scanOutcome(request.command, set.scan, set.scan.runSizeCompare(), true);
}

// The outcome of a content command; the error of one whose input stopped it is kept even though
// it did not run.
CommandOutcome contentOutcome(Command command, const ContentCommands& content, const ScanState& state)
{
    const ContentOutcome& last = content.lastOutcome();
    CommandOutcome outcome(command);
    outcome.completed = last.completed;
    outcome.summary = last.summary;
    outcome.error = last.error;
    outcome.inputUnreadable = last.listUnreadable;
    // The cast copies just the ContentFindings part of the last outcome, leaving out the fields
    // already taken over one by one above.
    outcome.content = static_cast<const ContentFindings&>(last);
    // Applies to a hash that went through to its end but whose list was not written. It outranks
    // failed entries: with three files failed and the list unwritten the verdict is NotWritten
    // (exit code 4), not Failed (1). A hash that did not complete goes through listVerdict instead
    // and ends as Failed.
    const bool listNotWritten = command == Command::Hash && last.completed && !last.listWritten;
    outcome.verdict = listNotWritten ? ExitStatus::NotWritten : listVerdict(state.failed, last.completed);
    return outcome;
}

CommandOutcome runVerify(CommandSet& set, const CommandRequest& request)
{
    // The guard is asked again because the lines below dereference set.content, which may be null.
    // A refusal returns before contentOutcome, so an earlier command's last outcome is not picked
    // up.
    if (!contentCanStart(set))
        return CommandOutcome(request.command);
    (void)set.content->verify(request.verify); // a command that did not run leaves its outcome saying why
    return contentOutcome(request.command, *set.content, set.scan.state());
}

CommandOutcome runHash(CommandSet& set, const CommandRequest& request)
{
    if (!contentCanStart(set))
        return CommandOutcome(request.command);
    (void)set.content->hash(request.hash); // a command that did not run leaves its outcome saying why
    return contentOutcome(request.command, *set.content, set.scan.state());
}

CommandOutcome runCompareContent(CommandSet& set, const CommandRequest& request)
{
    // Asks the compare guard rather than contentCanStart, the same one this command's row names,
    // so the menu or parser and the run agree on when it may start.
    if (!contentCompareCanStart(set))
        return CommandOutcome(request.command);
    (void)set.content->compareContent(); // a command that did not run leaves its outcome saying why
    return contentOutcome(request.command, *set.content, set.scan.state());
}

bool rescueCanStart(const CommandSet& set)
{
    // The listing and the clock are tested here because runRescue dereferences both; this guard is
    // what makes that valid.
    return set.listing && set.clock && set.scan.canStart();
}

CommandOutcome runRescue(CommandSet& set, const CommandRequest& request)
{
    CommandOutcome outcome(request.command);
    if (!rescueCanStart(set))
        return outcome;
    // The rescue works in the frame and on the state of the scan commands, so it shares their
    // lists instead of keeping its own.
    FramedRescue framed = rescueInFrame(set.scan.frame(), set.scan.state(), *set.listing, *set.clock, request.rescue);
    if (!framed.ran)
        return outcome;
    outcome.completed = framed.run.end == RescueEnd::Completed;
    outcome.summary = std::move(framed.summary);
    // The verdict and completed are taken from framed.run before the next line moves it into the
    // outcome; after the move its contents can no longer be relied on.
    outcome.verdict = rescueVerdict(framed.run);
    outcome.rescue = std::move(framed.run);
    return outcome;
}

bool surfaceCanStart(const CommandSet& set)
{
    // Unlike the rescue, no listing is asked for: surfaceInFrame is handed the clock and the
    // request's surface input, but no file system.
    return set.clock && set.scan.canStart();
}

CommandOutcome runSurface(CommandSet& set, const CommandRequest& request)
{
    CommandOutcome outcome(request.command);
    if (!surfaceCanStart(set))
        return outcome;
    FramedSurface framed = surfaceInFrame(set.scan.frame(), set.scan.state(), *set.clock, request.surface);
    if (!framed.ran)
        return outcome;
    // Reaching the end of the medium is not enough: a run whose mapfile reported an error does not
    // count as completed, even with every sector visited.
    outcome.completed = framed.run.end == SurfaceEnd::Completed && framed.run.mapFileError.empty();
    outcome.summary = std::move(framed.summary);
    // As in the rescue, this must stand before the move of framed.run.
    outcome.verdict = surfaceVerdict(framed.run);
    outcome.surface = std::move(framed.run);
    return outcome;
}

bool infoCanStart(const CommandSet& set)
{
    return set.frontEnd && set.scan.canStart();
}

CommandOutcome runInfo(CommandSet& set, const CommandRequest& request)
{
    // frontEnd is handed on as a pointer, not dereferenced here as the clock is for the surface
    // scan. Of the request, only the command is used.
    FramedInfo framed = infoInFrame(set.scan.frame(), set.scan.state(), set.frontEnd);
    CommandOutcome outcome(request.command);
    outcome.completed = framed.ran;
    outcome.summary = std::move(framed.summary);
    // There is no list to judge, so the verdict follows from whether the command ran at all.
    outcome.verdict = framed.ran ? ExitStatus::Passed : ExitStatus::Failed;
    return outcome;
}

constexpr CommandNeeds NothingElse {};
constexpr CommandNeeds AReference { .reference = true };

// The fields are given by position, so a new member in CommandRow must be added at the same place
// in each row. The array size has to grow with the rows: too small does not compile, while too
// large leaves an empty row with null name and function pointers, which commandNamed and the
// callers would trip over. The menuPlace values run from 0 to 10 without repeats; the first three
// rows have 2, 1 and 0, so the menu shows full, size, dirs where --help shows dirs, size, full.
const std::array<CommandRow, 11> Rows { {
    { Command::DirectoryStructure, "dirs", "Full scan only &Directory structure", "directoryScanAction", 2, nullptr,
        nullptr, "directory-structure scan: list every directory", NothingElse, scanCanStart, runDirectoryScan },
    { Command::SizeScan, "size", "Full scan only file &Size", "sizeScanAction", 1, nullptr, SizeScanActivity,
        "size scan: also open every file and take its size", NothingElse, scanCanStart, runSizeScan },
    { Command::FullScan, "full", "&Full scan whole CD", "fullScanAction", 0, nullptr, FullScanActivity,
        "full scan: also read every file to its end", NothingElse, scanCanStart, runFullScan },
    { Command::FullCompare, "compare", "Scan and compare &With selected directory", "fullCompareAction", 3, "N1",
        FullCompareActivity,
        "full scan below the reference directory's path, then report every\n"
        "reference entry the scan did not record",
        AReference, compareCanStart, runFullCompare },
    { Command::SizeCompare, "compare-size", "Scan and &Compare size only", "sizeCompareAction", 4, nullptr,
        SizeCompareActivity, "the same with a size scan", AReference, compareCanStart, runSizeCompare },
    // Beyond the five described commands: the content checks.
    { Command::Verify, "verify", "&Verify checksums ...", "verifyAction", 5, "contentSeparator", VerifyActivity,
        "full scan that also checks every file against a checksum list, a hashdeep\n"
        "list or a BagIt bag (--manifest, else the disc's own, in the scan root),",
        { .checksumList = true }, contentCanStart, runVerify },
    { Command::Hash, "hash", "Create checksum &list ...", "checksumListAction", 6, nullptr, ChecksumListActivity,
        "full scan that writes a checksum list of every file (sha256sum's form, or\n"
        "hashdeep's with --format hashdeep)",
        { .outputFile = true }, contentCanStart, runHash },
    { Command::CompareContent, "compare-content", "Compare c&ontent with selected directory", "contentCompareAction", 7,
        nullptr, ContentCompareActivity,
        "full scan that also compares every file's bytes with the file of the same\n"
        "path below the reference directory (--reference)",
        AReference, contentCompareCanStart, runCompareContent },
    // Saving what can still be read, after the checks.
    { Command::Rescue, "rescue", "&Rescue to folder ...", "rescueAction", 8, "rescueSeparator", RescueActivity,
        "copy every file to the folder --to DIR: damaged files with every readable\n"
        "sector in place and zeros for the rest, a map of what was lost beside them\n"
        "(GNU ddrescue's mapfile); a rerun into DIR reads only what is still missing",
        { .targetFolder = true }, rescueCanStart, runRescue },
    { Command::Surface, "surface", "S&urface scan ...", "surfaceAction", 9, nullptr, SurfaceActivity,
        "read every sector of the drive's medium (its block device; a disc need not\n"
        "be mounted) or of --image FILE, and name the files and directories each bad\n"
        "or slow sector hits (ISO 9660, Joliet, Rock Ridge, UDF); --map-file F\n"
        "writes a GNU ddrescue mapfile of the whole medium",
        { .medium = true }, surfaceCanStart, runSurface },
    { Command::Info, "info", "Drive &information", "infoAction", 10, "infoSeparator", InfoActivity,
        "say what the drive holds: where it is mounted, its file system, volume label\n"
        "and size used, its device and what surface would read (nothing is read)",
        NothingElse, infoCanStart, runInfo },
} };

} // namespace

std::span<const CommandRow> commandTable()
{
    // The span views the constant array itself, so it and the pointers and references to rows
    // handed out below stay valid as long as the program runs.
    return Rows;
}

const CommandRow& commandRow(Command command)
{
    for (const CommandRow& row : Rows)
        if (row.command == command)
            return row;
    return Rows.front(); // every Command has a row; CommandTableTest holds the table to that
}

// The comparison is by whole text and case: "compare" finds the full compare and not
// "compare-size", while "Compare" or an empty name finds nothing.
const CommandRow* commandNamed(std::string_view name)
{
    for (const CommandRow& row : Rows)
        if (name == row.name)
            return &row;
    return nullptr;
}

// One real entry in failed decides for Failed, whatever completed says. A list holding just the
// marker line, after a compare that found everything, gives Passed if completed; the marker plus
// one unmatched entry gives Failed.
ExitStatus listVerdict(const StringList& failed, bool completed)
{
    // The marker line stands above the entries a compare found unmatched; it is no failure itself.
    for (std::size_t i = 0; i < failed.count(); ++i)
        if (failed[i] != CompareMarker)
            return ExitStatus::Failed;
    // An empty failed list proves nothing when the command ended early, so an incomplete run is
    // Failed as well.
    return completed ? ExitStatus::Passed : ExitStatus::Failed;
}

} // namespace orbitest
