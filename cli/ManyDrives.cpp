/*
 * Runs one command on several drives at once, each in a process of its own, and folds their
 * results into one exit status. Options are first checked for clashes between the runs. The main
 * loop then gathers messages and progress from the runs onto a shared board until none is left.
 * Only after that are the kept reports copied to standard output, one after another, so they never
 * interleave.
 */
#include "ManyDrives.h"

#include "DriveRun.h"
#include "ProgressBoard.h"
#include "StopSignal.h"
#include "WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace orbitest::cli {
namespace {

// A file of its own for a drive's report until every run has ended: unnamed, so nothing is
// left behind however the program ends.
int unnamedFile()
{
    // An empty TMPDIR counts as unset.
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder)
        folder = "/tmp";
    return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Gives an empty string on success, else the error text; part of the report may be out by then.
// The rewind is needed because a run writing through a shared descriptor leaves the offset at the
// end.
std::string copyToStandardOutput(int fd)
{
    ::lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return {};
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::string("cannot read a drive's report back: ") + std::strerror(errno);
        }
        if (const int error = writeAll(STDOUT_FILENO, std::string_view(buffer, static_cast<std::size_t>(got))))
            return std::string("cannot write to standard output: ") + std::strerror(error);
    }
}

} // namespace

ExitStatus worstStatus(ExitStatus a, ExitStatus b)
{
    // On a tie a is kept; Failed (1) and NotWritten (4) give NotWritten.
    return exitCode(a) >= exitCode(b) ? a : b;
}

ExitStatus statusOfExitCode(int code)
{
    // The range is checked before the cast, so 139 or -1 becomes Failed rather than a value
    // outside the enumeration.
    if (code < exitCode(ExitStatus::Passed) || code > exitCode(ExitStatus::NotWritten))
        return ExitStatus::Failed;
    return static_cast<ExitStatus>(code);
}

std::string manyDrivesRefusal(const CliOptions& options)
{
    // For drives "EFE" the first E is counted twice and refused.
    for (std::size_t i = 0; i < options.drives.size(); ++i)
        if (std::count(options.drives.begin(), options.drives.end(), options.drives[i]) > 1)
            return std::string("--drive ") + options.drives[i] + " is given twice";
    const std::pair<const char*, const std::optional<std::string>*> files[] = {
        { "report", &options.reportFile },
        { "output", &options.output },
        { "map-file", &options.mapFile },
    };
    // "-" names no file and needs no %L; for --output it is refused just below.
    for (const auto& [name, value] : files)
        if (*value && **value != "-" && value->value().find("%L") == std::string::npos)
            return std::string("--") + name + " needs %L (the drive's letter) with several drives: one file a drive";
    if (options.output && *options.output == "-")
        return "--output - cannot take the lists of several drives: give a file name with %L";
    return {};
}

ExitStatus runOnManyDrives(const std::vector<std::string>& arguments, const CliOptions& options)
{
    // Nothing closes reportFd by itself: each path that drops an entry has to. It stays -1 when
    // --report is given, and then nothing is copied at the end.
    struct Entry {
        std::unique_ptr<DriveRun> run;
        int reportFd = -1;
    };
    std::vector<Entry> entries;
    // The running program itself, whatever name or folder it was started from.
    const std::string self = "/proc/self/exe";
    ProgressBoard board(::isatty(STDERR_FILENO) == 1);
    ExitStatus status = ExitStatus::Passed;
    for (const char letter : options.drives) {
        Entry entry;
        if (!options.reportFile) {
            entry.reportFd = unnamedFile();
            if (entry.reportFd < 0) {
                board.message(letter, std::string("orbitest-cli: no room for the report: ") + std::strerror(errno));
                status = worstStatus(status, ExitStatus::NotWritten);
                // A drive that cannot start is reported and counted in the status, while the
                // others still run.
                continue;
            }
        }
        try {
            entry.run = std::make_unique<DriveRun>(letter, self, runArguments(arguments, letter), entry.reportFd);
        } catch (const std::exception& error) {
            board.message(letter, std::string("orbitest-cli: ") + error.what());
            status = worstStatus(status, ExitStatus::Usage);
            if (entry.reportFd >= 0)
                ::close(entry.reportFd);
            continue;
        }
        entries.push_back(std::move(entry));
    }

    bool stopPassedOn = false;
    // Each pass waits at most 100 ms, so a stop signal or a run's end is noticed even when no run
    // writes anything.
    for (;;) {
        std::vector<pollfd> fds;
        bool running = false;
        for (Entry& entry : entries) {
            std::vector<std::string> lines;
            // Taken before the end is tested, so the last messages of an ended run are still
            // printed.
            entry.run->takeOutput(lines);
            for (const std::string& line : lines)
                board.message(entry.run->letter(), line);
            if (entry.run->ended()) {
                board.remove(entry.run->letter());
                continue;
            }
            running = true;
            board.set(entry.run->letter(), entry.run->progress());
            for (const int fd : { entry.run->messagesFd(), entry.run->progressFd() })
                if (fd >= 0)
                    fds.push_back({ fd, POLLIN, 0 });
        }
        board.draw();
        if (!running)
            break;
        // Passed on once only; the loop then goes on until the runs have ended, and their reports
        // are still copied.
        if (!stopPassedOn && stopSignalled()) {
            stopPassedOn = true;
            for (Entry& entry : entries)
                entry.run->stop();
        }
        ::poll(fds.data(), fds.size(), 100);
    }
    // The progress lines must go before reports reach what may be the same terminal.
    board.finish();

    for (Entry& entry : entries) {
        status = worstStatus(status, statusOfExitCode(entry.run->exitStatus()));
        if (entry.reportFd < 0)
            continue;
        if (const std::string error = copyToStandardOutput(entry.reportFd); !error.empty()) {
            // Letter 0 prints without a drive prefix. A failed copy raises the status to 4 at
            // least, and the next report is still tried.
            board.message(0, "orbitest-cli: " + error);
            status = worstStatus(status, ExitStatus::NotWritten);
        }
        ::close(entry.reportFd);
    }
    return status;
}

} // namespace orbitest::cli
