// orbitest-cli: one scan command through the same command frame as the window, with the
// results printed instead of shown. Usage and exit status: see usageText().
#include "CatalogueRun.h"
#include "CliOptions.h"
#include "ConsoleBoxes.h"
#include "ContentRun.h"
#include "History.h"
#include "ManyDrives.h"
#include "ReferencePath.h"
#include "RescueSetup.h"
#include "Station.h"
#include "StopSignal.h"
#include "SurfaceSetup.h"
#include "TerminalView.h"
#include "WriteAll.h"
#include "report/Printable.h"

#include "checksums/openssl/OpenSslDigest.h"
#include "engine/DriveLetters.h"
#include "platform/DriveLock.h"
#include "platform/DriveReadiness.h"
#include "platform/DriveUsage.h"
#include "platform/LinuxFileSystem.h"
#include "platform/MonotonicClock.h"
#include "platform/sectors/DriveFactsOf.h"
#include "report/Json.h"
#include "report/Report.h"
#include "report/SessionReport.h"
#include "report/file/OutputFile.h"
#include "session/CommandWorker.h"
#include "session/RunRecord.h"
#include "session/ScanSession.h"
#include "settings/SettingsApply.h"
#include "settings/SettingsLoad.h"
#include "settings/SettingsTexts.h"
#include "settings/json/JsonSettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace orbitest::cli {
namespace {

// A message on standard error. Its text may quote a path or a name from a disc or a file; it
// reaches the terminal printable, as every text output does.
void complain(const std::string& text)
{
    std::fprintf(stderr, "orbitest-cli: %s\n", printable(text).c_str());
}

ExitStatus usageError(const std::string& text)
{
    complain(text);
    std::fputs("Try 'orbitest-cli --help'.\n", stderr);
    return ExitStatus::Usage;
}

// Applies --map to the table. Returns an error text, empty when every mapping took.
std::string applyMaps(DriveTable& drives, const CliOptions& options)
{
    for (const auto& [letter, given] : options.maps) {
        std::error_code error;
        const std::string directory = std::filesystem::absolute(given, error).lexically_normal().string();
        struct stat st { };
        if (error || ::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return "--map " + std::string(1, letter) + "=" + given + ": not a directory";
        if (!drives.map(letter, directory))
            return "--map " + std::string(1, letter) + "=" + given + ": cannot be mapped";
    }
    return {};
}

std::string driveTableText(const DriveTable& drives, bool json)
{
    std::ostringstream out;
    if (json) {
        out << "{\"drives\":[";
        bool first = true;
        for (const Drive& d : drives.drives()) {
            out << (first ? "" : ",") << "{\"letter\":" << jsonString(std::string(1, d.letter))
                << ",\"kind\":" << jsonString(driveKindName(d.kind)) << ",\"root\":" << jsonString(d.root)
                << ",\"label\":" << jsonString(d.label) << '}';
            first = false;
        }
        out << "]}\n";
        return out.str();
    }
    // Mount points, labels and mapped folders are names like any other: printable.
    for (const Drive& d : drives.drives()) {
        char line[32];
        std::snprintf(line, sizeof line, "%c:  %-10s ", d.letter, driveKindName(d.kind));
        out << line << (d.root.empty() ? "(not ready)" : printable(d.root));
        if (!d.label.empty())
            out << "  [" << printable(d.label) << ']';
        out << '\n';
    }
    return out.str();
}

// The stored settings, as the window loads them, with the command line's overrides on top.
// A store that cannot be read is a settings error: nothing is scanned.
struct Settings {
    ScanSettings scan;
    std::string error; // the standard error report's text when the store failed to load
};

Settings settingsFrom(const CliOptions& options)
{
    JsonSettingsStore store;
    const StoredSettings stored = loadStoredSettings(store);
    if (stored.source == SettingsSource::Failed)
        return { {}, standardErrorText(stored.error) };
    ScanSettings settings = stored.settings;
    if (options.turns)
        settings.turns = *options.turns;
    if (options.wait)
        settings.waitSeconds = *options.wait;
    if (options.markZero)
        settings.markZeroLength = *options.markZero;
    if (options.drive)
        settings.drive = std::string(1, *options.drive);
    return { settings, {} };
}

// The commands that read files or the medium, and so can find them slow.
bool commandReads(Command command)
{
    switch (command) {
    case Command::DirectoryStructure:
    case Command::SizeScan:
    case Command::SizeCompare:
    case Command::Info:
        return false;
    default:
        return true;
    }
}

ExitStatus reportError(const std::string& text)
{
    complain(text);
    return ExitStatus::NotWritten;
}

// Writes text to fd (standard output or standard error); the error text, empty when every byte
// was written, so that a report that could not be written is never taken for one that was.
std::string writeStandard(int fd, std::string_view text)
{
    const int error = writeAll(fd, text);
    if (error == 0)
        return {};
    return std::string("cannot write to ") + (fd == STDOUT_FILENO ? "standard output" : "standard error") + ": "
        + std::strerror(error);
}

// Prints text on standard output: Passed, or NotWritten with the reason on standard error.
ExitStatus print(std::string_view text)
{
    const std::string error = writeStandard(STDOUT_FILENO, text);
    return error.empty() ? ExitStatus::Passed : reportError(error);
}

// A standard descriptor that the program was started without would be taken by the next file
// it opens (the drives file, a file of the disc), and the report written there. /dev/null,
// opened for reading, holds each such place: writing to it fails, and that is reported.
void holdStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number, which is fd.
        const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (held >= 0 && held != fd)
            ::close(held);
    }
}

// Asked while a write waits for a reader (a FIFO, a pipe nobody empties): a stop signal that
// comes during the wait ends it. One that came before (a stopped scan whose report is now being
// written) does not: the report of the stopped run is still delivered, and a second signal ends
// the program as always.
OutputFile::StopWaiting stopWaitingFromNow()
{
    return [before = stopSignalled()] { return !before && stopSignalled(); };
}

struct Delivery {
    std::string error; // empty when the whole report was written
    bool stopped = false; // a stop signal ended the wait for its reader
};

// The report to standard output, or to the --report file. With a checksum list on standard
// output, the list keeps it to itself and the report goes to standard error.
Delivery deliverReport(
    const CliOptions& options, OutputFile* reportFile, const Report& report, bool listOnStandardOutput)
{
    // Written as it is made: a report of a million entries is never held whole.
    const OutputFile::Producer produce = [&](std::ostream& out) {
        if (options.json)
            writeJson(out, report);
        else
            writeText(out, report);
    };
    const OutputFile::StopWaiting stop = stopWaitingFromNow();
    if (reportFile) {
        std::string error = reportFile->write(produce, stop);
        return { std::move(error), reportFile->stopped() };
    }
    const int fd = listOnStandardOutput ? STDERR_FILENO : STDOUT_FILENO;
    const int error = writeToDescriptor(fd, produce, stop);
    if (error == 0)
        return {};
    const std::string where = fd == STDOUT_FILENO ? "standard output" : "standard error";
    if (error == ECANCELED)
        return { "the report was not written to " + where + ": stopped while waiting for its reader", true };
    return { "cannot write to " + where + ": " + std::strerror(error), false };
}

// The exit status once the report has been delivered (or not): the run's status when it was.
ExitStatus delivered(const Delivery& delivery, ExitStatus status)
{
    if (delivery.error.empty())
        return status;
    complain(delivery.error);
    return delivery.stopped ? ExitStatus::Stopped : ExitStatus::NotWritten;
}

// The report of a run that could not take place (its checksum list cannot be read, memory ran
// out): written where the report would have gone, so that no older report is ever taken for
// this run's, and the run's status (exitStatusOf: 1, or 3 when a stop ended it).
ExitStatus deliverError(
    const CliOptions& options, OutputFile* reportFile, const RunRecord& run, bool listOnStandardOutput)
{
    complain(run.error);
    return delivered(deliverReport(options, reportFile, errorReport(run), listOnStandardOutput),
        exitStatusOf(run, FailureLog(), false));
}

// Runs command on the worker while this, the main thread, keeps the signals and the progress
// line: a first stop signal becomes a stop request, the boxes the command raises are answered
// here, and the line is redrawn, also while a read waits for the disc. Returns false when the
// command could not start.
bool runOnWorker(ScanSession& session, const CommandRequest& request, ConsoleBoxes& boxes, TerminalView& view)
{
    CommandWorker worker(session, CommandWorker::Options { .showLists = false });
    // The worker is started with the stop signals blocked, so they only ever reach this thread.
    blockStopSignals();
    const bool started = worker.start(request);
    unblockStopSignals();
    if (!started)
        return false;
    bool stopPassedOn = false;
    for (;;) {
        worker.waitForUrgent(std::chrono::milliseconds(100));
        if (!stopPassedOn && stopSignalled()) {
            stopPassedOn = true;
            worker.requestStop();
        }
        const ScanUpdate update = worker.takeUpdate();
        view.showReads(session.state().bytesRead.load(std::memory_order_relaxed));
        view.show(update, worker.waitingFor(MonotonicClock().nowNanoseconds()));
        if (update.box)
            worker.answerBox(showBox(boxes, *update.box));
        if (update.finished) {
            if (!update.error.empty())
                throw std::runtime_error(update.error);
            return true;
        }
    }
}

// Why the run may not go ahead as given: a report or list named through a symbolic link, or a
// report that would overwrite the checksum list this run reads or writes or the surface scan's
// mapfile (compared as files, so also through a link, a second name or the descriptor of a
// redirection). Empty when it may.
std::string refusal(const OutputFile* reportFile, const ContentRun& contentRun, const CliOptions& options)
{
    if (reportFile)
        if (std::string error = reportFile->refusal(); !error.empty())
            return error;
    if (std::string error = contentRun.outputRefusal(); !error.empty())
        return error;
    const std::optional<FileIdentity> list = contentRun.listIdentity();
    if (reportFile && list && overwrites(identityOf(reportFile->path()), *list))
        return "--report '" + reportFile->path() + "' is the checksum list of this run; the report would overwrite it";
    if (reportFile && options.mapFile && overwrites(identityOf(reportFile->path()), identityOf(*options.mapFile)))
        return "--report '" + reportFile->path()
            + "' is the mapfile of this run (--map-file); the report would overwrite it";
    return {};
}

// A surface scan of an image needs no drive: where none is given or configured, a free letter
// over "/" stands in for one, which nothing reads (the scan reads the image; entries are named
// below "\"). Empty when every letter is taken.
std::string imageStandInDrive(DriveTable& drives)
{
    for (char letter = 'Z'; letter >= 'A'; --letter) {
        if (!drives.find(letter) && drives.map(letter, "/"))
            return std::string(1, letter);
    }
    return {};
}

ExitStatus scan(const CliOptions& options, DriveTable drives)
{
    Settings settings = settingsFrom(options);
    if (!settings.error.empty()) {
        complain(settings.error);
        return ExitStatus::Usage;
    }
    if (options.image && options.command == Command::Surface && !options.drive
        && (settings.scan.drive.empty() || !isDriveLetter(settings.scan.drive[0])))
        settings.scan.drive = imageStandInDrive(drives);
    const std::string& driveSetting = settings.scan.drive;
    if (driveSetting.empty() || !isDriveLetter(driveSetting[0]))
        return usageError("no drive to scan: give --drive L or choose one in the settings");
    const char drive = driveSetting[0];
    if (!drives.find(drive))
        return usageError("unknown drive " + std::string(1, drive) + ": (see --drives)");
    const Drive scannedDrive = *drives.find(drive); // the table itself moves into the session
    const CommandRow& row = commandRow(options.command);
    if (options.failOnSlow && !commandReads(options.command))
        return usageError("--fail-on-slow is for a command that reads; " + options.commandName + " reads nothing");
    // A drive that is not there (nothing mounted, a mapped folder gone) is not a damaged one. A
    // command that reads the medium itself needs no mounted file system (an unmountable disc is
    // what a surface scan is for): opening the medium says what is wrong.
    if (const std::optional<DriveNotReady> notReady = driveNotReady(drives, drive); notReady && !row.needs.medium) {
        complain(notReady->text);
        return ExitStatus::Usage;
    }
    // Two runs never read one drive at once, in this process or another (a station, the window).
    std::variant<DriveLock, DriveLock::Refused> lock = DriveLock();
    if (!options.image)
        lock = DriveLock::take(*drives.find(drive));
    if (const auto* refused = std::get_if<DriveLock::Refused>(&lock); refused && refused->busy) {
        complain(refused->text);
        return ExitStatus::Usage;
    }
    FixedReferenceDirectory reference;
    if (row.needs.reference) {
        if (!options.reference)
            return usageError(options.commandName + " needs --reference P");
        const ResolvedReference resolved = resolveReference(drives, *options.reference);
        if (!resolved.error.empty())
            return usageError(resolved.error);
        reference.set(resolved.windowsPath);
    }
    // An option the table gives to other commands only.
    if (const std::string error = misplacedOption(options); !error.empty())
        return usageError(error);
    ContentRun contentRun;
    if (const std::string error = contentRun.prepare(options, drives, drive); !error.empty())
        return usageError(error);
    RescueSetup rescueSetup;
    std::string rescueError;
    const RescueSetup::Refusal rescueRefusal = rescueSetup.prepare(options, drives, drive, rescueError);
    if (rescueRefusal == RescueSetup::Refusal::Usage)
        return usageError(rescueError);
    if (rescueRefusal == RescueSetup::Refusal::TargetUnwritable)
        return reportError(rescueError);
    SurfaceSetup surfaceSetup;
    std::string surfaceError;
    const SurfaceSetup::Refusal surfaceRefusal = surfaceSetup.prepare(options, drives, drive, surfaceError);
    if (surfaceRefusal == SurfaceSetup::Refusal::Usage)
        return usageError(surfaceError);
    std::optional<OutputFile> reportFile;
    if (options.reportFile)
        reportFile.emplace(*options.reportFile);
    OutputFile* const reportTarget = reportFile ? &*reportFile : nullptr; // nullptr: standard output
    if (const std::string error = refusal(reportTarget, contentRun, options); !error.empty())
        return usageError(error);
    // A report or list that cannot be saved is known before the disc is read, not after.
    if (reportTarget)
        if (const std::string error = reportTarget->prepare(); !error.empty())
            return reportError(error);
    if (const std::string error = contentRun.checkOutput(); !error.empty())
        return reportError(error);
    CatalogueRun catalogueRun;
    if (const std::string error = catalogueRun.prepare(options); !error.empty())
        return usageError(error);
    const bool listOnStandardOutput = contentRun.listToStandardOutput();
    // A medium that cannot be opened (no disc, no access) is a run that could not take place.
    if (surfaceRefusal == SurfaceSetup::Refusal::Unreadable)
        return deliverError(options, reportTarget, runNotStarted(options.command, driveSetting, surfaceError, false),
            listOnStandardOutput);
    contentRun.setStopWaiting([] { return stopSignalled(); });
    if (const ListInput list = contentRun.readList([] { return stopSignalled(); });
        list.outcome != ListInput::Outcome::Read) {
        if (list.outcome == ListInput::Outcome::NotThere)
            return usageError(list.error);
        return deliverError(options, reportTarget,
            runNotStarted(options.command, driveSetting, list.error, list.outcome == ListInput::Outcome::Stopped),
            listOnStandardOutput);
    }
    DriveTable referenceDrives = drives; // the content commands read reference files on a thread of their own
    const DriveTable factDrives = drives; // what the commands ask of the front end reads them too
    DriveTableFacts frontEnd(factDrives);
    ReadGoal readGoal = readGoalOf(*drives.find(drive));
    if (row.needs.medium) {
        // The surface scan reads the whole medium, at the speed of the drive's kind of disc.
        const bool optical = !options.image && drives.find(drive)->kind == DriveKind::Optical;
        readGoal = { surfaceSetup.mediumBytes(),
            optical ? std::optional(mediumOfCapacity(surfaceSetup.mediumBytes())) : std::nullopt };
    }

    ConsoleBoxes boxes;
    ScanSession session(
        std::make_unique<LinuxFileSystem>(std::move(drives)), std::make_unique<MonotonicClock>(), boxes, &reference);
    ScanState& state = session.state();
    state.settings = settings.scan;
    state.scanRoot = driveRoot(drive);
    TerminalView view(::isatty(STDERR_FILENO) == 1, progressDescriptor());
    view.setReadGoal(readGoal);
    view.setWalks(state.walked);
    boxes.setView(&view);
    session.setUpContent(
        std::make_unique<LinuxFileSystem>(std::move(referenceDrives)), std::make_unique<OpenSslDigestFactory>());
    session.setFrontEnd(frontEnd);
    CommandRequest request(options.command);
    contentRun.fillIn(request);
    rescueSetup.fillIn(request);
    surfaceSetup.fillIn(request);
    bool ran = false;
    catalogueRun.started();
    try {
        ran = runOnWorker(session, request, boxes, view);
    } catch (const std::exception& error) {
        // A failure no list could record (memory, say): never a pass, and never an old report.
        view.finish();
        const RunRecord* run = session.lastRun();
        return deliverError(options, reportTarget,
            run && run->error == error.what() ? *run
                                              : runNotStarted(options.command, driveSetting, error.what(), false),
            listOnStandardOutput);
    }
    if (!ran)
        return usageError("the command cannot start");
    view.finish();
    const RunRecord& run = *session.lastRun();
    const CommandOutcome& outcome = run.outcome;
    if (!outcome.error.empty() && !outcome.inputUnreadable)
        return usageError(outcome.error); // no list on the disc
    if (!run.error.empty())
        return deliverError(options, reportTarget, run, listOnStandardOutput);

    const Report report = takeReportOf(session);
    if (outcome.content)
        for (const std::size_t line : outcome.content->badLines)
            std::fprintf(stderr, "orbitest-cli: %s\n",
                printableLines(badLineMessage(outcome.content->checksumList, line)).c_str());
    ExitStatus status = exitStatusOf(run, state.failures, options.failOnSlow);
    // Recorded before the report is written, so that the record has the run's own status.
    const CatalogueRun::Outcome recorded
        = catalogueRun.record(options, report, scannedDrive, settings.scan, exitCode(status));
    if (recorded.declined && options.failOnDecline && status == ExitStatus::Passed)
        status = ExitStatus::Failed;
    const ExitStatus delivery = delivered(deliverReport(options, reportTarget, report, listOnStandardOutput), status);
    if (!recorded.change.empty())
        std::fprintf(stderr, "%s\n", printable(recorded.change).c_str());
    if (!recorded.error.empty())
        complain(recorded.error);
    return delivery;
}

ExitStatus run(int argc, char** argv)
{
    holdStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    installStopSignals();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedArguments parsed = parseArguments(arguments);
    if (!parsed.error.empty())
        return usageError(parsed.error);
    const CliOptions& options = parsed.options;
    if (options.action != CliAction::Station && (options.eject || options.labelFrom))
        return usageError(std::string(options.eject ? "--eject" : "--label-from") + " is only for station");
    if (options.action == CliAction::Help)
        return print(usageText());
    if (options.action == CliAction::Version)
        return print(std::string("orbitest-cli ") + ORBITEST_VERSION + '\n');
    DriveTable drives = DriveTable::fromSystem();
    for (const auto& warning : drives.warnings())
        complain(warning);
    if (const std::string error = applyMaps(drives, options); !error.empty())
        return usageError(error);
    if (options.action == CliAction::Drives)
        return print(driveTableText(drives, options.json));
    if (options.action == CliAction::History) {
        const HistoryAnswer answer = runHistory(options, drives);
        if (!answer.error.empty())
            return usageError(answer.error);
        const ExitStatus printed = print(answer.text);
        return printed != ExitStatus::Passed ? printed : answer.status;
    }
    if (options.action == CliAction::Station)
        return runStation(arguments, options);
    if (options.drives.size() > 1) {
        if (const std::string error = manyDrivesRefusal(options); !error.empty())
            return usageError(error);
        return runOnManyDrives(arguments, options);
    }
    return scan(options, std::move(drives));
}

} // namespace
} // namespace orbitest::cli

int main(int argc, char** argv)
{
    try {
        return orbitest::exitCode(orbitest::cli::run(argc, argv));
    } catch (const std::exception& error) {
        // A failure no list could record (memory, say): never a pass.
        std::fprintf(stderr, "\norbitest-cli: %s\n", error.what());
        return orbitest::exitCode(orbitest::ExitStatus::Failed);
    }
}
