/*
 * Watches a set of drives and has the discs that go in checked, with a child run of this same
 * program for each. runStation turns the station's command line into the runs' arguments, then
 * loops: it reads the drives and mounts afresh, moves each DriveSlot on through its states, draws
 * the board and waits in events.wait. The slots carry what must survive from one pass to the next.
 * A stop signal keeps new runs from starting, and the loop ends only once those in hand have
 * ended.
 */
#include "Station.h"

#include "DriveRun.h"
#include "ManyDrives.h"
#include "ProgressBoard.h"
#include "StopSignal.h"

#include "platform/DriveTable.h"
#include "platform/station/DiscInDrive.h"
#include "platform/station/DriveEvents.h"
#include "report/Printable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest::cli {
namespace {

// How long a disc that needs a mount to be checked is given to be mounted (by the desktop's
// automounter, udisks, an operator) before its run starts anyway and says it is not ready.
constexpr int MountWaitSeconds = 20;
// How often the drives are looked at without an event.
constexpr int PollMilliseconds = 1000;

// A drive goes from Empty to WaitingForMount to Running, then to Checked while its disc stays in,
// or straight back to Empty when the disc was taken out or ejected. WaitingForMount may last no
// longer than part of one pass.
enum class Slot { Empty, WaitingForMount, Running, Checked };

// run is set exactly while state is Running; the stop at the end of runStation's loop relies on
// that. identity, discNumber and label belong to the disc last started and are set just before its
// run is made.
struct DriveSlot {
    char letter = 0;
    Slot state = Slot::Empty;
    std::string identity; // the disc in hand's
    // When the disc was first seen in the drive; the wait for a mount is counted from here.
    std::time_t since = 0;
    int discNumber = 0;
    std::string label;
    bool takenOut = false;
    std::unique_ptr<DriveRun> run;
};

// Called again on every pass, so that a root mounted since the last one is seen. The --map folders
// must be put back each time, since the table starts from the system's drives alone.
DriveTable currentDrives(const CliOptions& options)
{
    DriveTable drives = DriveTable::fromSystem();
    for (const auto& [letter, given] : options.maps) {
        std::error_code error;
        const std::string directory = std::filesystem::absolute(given, error).lexically_normal().string();
        drives.map(letter, directory);
    }
    return drives;
}

// takenOut goes before the status: a run stopped because its disc went still ends with a status of
// its own, which says nothing about the disc.
std::string verdictOf(int status, bool takenOut)
{
    if (takenOut)
        return "taken out";
    switch (status) {
    case 0:
        return "passed";
    case 1:
        return "failed";
    case 2:
        return "could not be read";
    case 3:
        return "not finished";
    default:
        return "checked, but its report was not written";
    }
}

std::string shellLabel(const std::string& command, char letter, int discNumber, std::string& error)
{
    ::setenv("ORBITEST_DRIVE", std::string(1, letter).c_str(), 1);
    ::setenv("ORBITEST_DISC_NUMBER", std::to_string(discNumber).c_str(), 1);
    // The shell inherits the two variables set above from this process. The "e" closes the pipe's
    // descriptor on exec, so that programs started later do not hold it.
    FILE* pipe = ::popen(command.c_str(), "re");
    if (!pipe) {
        error = std::string("--label-from: cannot start the command: ") + std::strerror(errno);
        return {};
    }
    std::string output;
    char buffer[256];
    // The size is tested before each read of up to 255 characters, so output can reach 4095 + 255
    // = 4350 bytes, and a command that never stops writing cannot fill the memory.
    while (output.size() < 4096 && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    if (status != 0) {
        error = "--label-from: the command ended with status " + std::to_string(status) + "; the disc has no label";
        return {};
    }
    // Without a newline, end is npos and substr takes the whole output. An empty first line gives
    // an empty label and no error.
    const std::size_t end = output.find('\n');
    return output.substr(0, end);
}

} // namespace

std::string stationLabel(const std::string& labelFrom, char letter, int discNumber, std::string& error)
{
    if (labelFrom.empty())
        return {};
    // The prefix "counter:" is 8 characters long, so "counter:A" with disc 7 gives "A7", and
    // "counter:" alone gives "7".
    if (labelFrom.rfind("counter:", 0) == 0)
        return labelFrom.substr(8) + std::to_string(discNumber);
    return shellLabel(labelFrom, letter, discNumber, error);
}

// One pass from left to right. For example, station --eject --label-from counter:A --drive D
// becomes --drive D.
std::vector<std::string> stationRunArguments(const std::vector<std::string>& arguments)
{
    std::vector<std::string> result;
    bool optionsEnded = false;
    bool wordDropped = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            // The "--" itself is kept, so that the run ends its options at the same place. After
            // it, words that look like the station's options are passed on as they are.
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--eject" || argument.rfind("--label-from=", 0) == 0)) {
            continue;
        } else if (!optionsEnded && argument == "--label-from") {
            // Steps over the separate value too, which would otherwise be left behind as a stray
            // word. The form with "=" is a single argument and is dropped above.
            ++i;
            continue;
        } else if (!wordDropped && argument == "station") {
            wordDropped = true;
            continue;
        } else if (!optionsEnded && argument.rfind("--", 0) == 0 && argument.find('=') == std::string::npos
            && optionTakesValue(argument.substr(2)) && i + 1 < arguments.size()) {
            // Option and value are copied as a pair, so that a value is never taken for something
            // to drop: in --reference station, the word stays and the command word is still looked
            // for.
            result.push_back(argument);
            result.push_back(arguments[++i]);
            continue;
        }
        result.push_back(argument);
    }
    return result;
}

ExitStatus runStation(const std::vector<std::string>& arguments, const CliOptions& options)
{
    if (options.drives.empty()) {
        std::fputs("orbitest-cli: station needs the drives to watch: --drive L (repeatable)\n", stderr);
        return ExitStatus::Usage;
    }
    if (std::string refusal = manyDrivesRefusal(options); !refusal.empty()) {
        // One file a drive is not enough for a station: each disc writes its own.
        std::fprintf(stderr, "orbitest-cli: %s\n", refusal.c_str());
        return ExitStatus::Usage;
    }
    const std::vector<std::string> runArgs = stationRunArguments(arguments);
    // A command that reads the medium itself can start on a disc that has no mounted file system.
    const bool needsMount = !commandRow(options.command).needs.medium;
    std::vector<DriveSlot> slots;
    for (const char letter : options.drives) {
        DriveSlot slot;
        slot.letter = letter;
        slots.push_back(std::move(slot));
    }
    ProgressBoard board(::isatty(STDERR_FILENO) == 1);
    DriveEvents events;
    int discsSeen = 0;
    board.announce("Station: watching " + std::to_string(slots.size()) + (slots.size() == 1 ? " drive" : " drives")
        + " for discs; " + options.commandName + " each.");

    bool stopPassedOn = false;
    for (;;) {
        const DriveTable drives = currentDrives(options);
        const std::vector<MountEntry> mounts = currentMounts();
        const std::time_t now = std::time(nullptr);
        std::vector<pollfd> fds;
        bool running = false;
        for (DriveSlot& slot : slots) {
            const Drive* drive = drives.find(slot.letter);
            // A letter missing from the table gets a default DiscInDrive. The code below uses
            // drive unchecked once disc.present is true, so that default must mean no disc.
            const DiscInDrive disc = drive ? discInDrive(*drive, mounts) : DiscInDrive {};
            if (slot.state == Slot::Running) {
                std::vector<std::string> lines;
                // Taken before asking whether the run has ended, so that its messages come out
                // ahead of the line with its verdict.
                slot.run->takeOutput(lines);
                for (const std::string& line : lines)
                    board.message(slot.letter, line);
                // A different identity counts as taken out too: the discs may have been swapped
                // between two passes. takenOut makes sure the run is told to stop only once for
                // this; the slot stays Running until the run has really ended.
                if (!slot.takenOut && (!disc.present || disc.identity != slot.identity)) {
                    slot.takenOut = true;
                    slot.run->stop();
                }
                if (!slot.run->ended()) {
                    running = true;
                    board.set(slot.letter, slot.run->progress());
                    for (const int fd : { slot.run->messagesFd(), slot.run->progressFd() })
                        if (fd >= 0)
                            fds.push_back({ fd, POLLIN, 0 });
                    continue;
                }
                board.remove(slot.letter);
                const int status = slot.run->exitStatus();
                slot.run.reset();
                std::string line = std::string(1, slot.letter) + ": disc " + std::to_string(slot.discNumber);
                if (!slot.label.empty())
                    line += " (" + printable(slot.label) + ")";
                line += ": " + verdictOf(status, slot.takenOut) + " (exit " + std::to_string(status) + ")";
                bool ejected = false;
                // A disc whose check did not end (the station stopped) stays in, to be checked
                // when the station starts again.
                if (options.eject && !slot.takenOut && status != 3 && drive) {
                    if (const std::string error = ejectDisc(*drive, mounts); !error.empty()) {
                        line += "; not ejected: " + error;
                    } else {
                        line += "; ejected";
                        ejected = true;
                    }
                }
                board.announce(line);
                // A disc taken out or ejected is gone: the next one in is new, even should the
                // kernel give its mount the id the last one had. Else it is checked until it goes.
                slot.state = slot.takenOut || ejected ? Slot::Empty : Slot::Checked;
                continue;
            }
            // Tested after the Running branch, so that runs in hand are still read and finished
            // after a stop signal, while no new one starts.
            if (stopSignalled())
                continue;
            if (slot.state == Slot::Checked) {
                // The same disc stays checked until it goes (or another one is in).
                if (disc.present && disc.identity == slot.identity)
                    continue;
                // Goes on in the same pass: a disc that replaced the checked one can be started at
                // once.
                slot.state = Slot::Empty;
            }
            if (!disc.present) {
                // Also drops a wait for a mount, so that the next disc gets its full time.
                slot.state = Slot::Empty;
                continue;
            }
            if (slot.state == Slot::Empty) {
                slot.state = Slot::WaitingForMount;
                slot.since = now;
            }
            // With since at 100 and no mount, the run starts on the first pass at 120 or later.
            if (needsMount && drive->root.empty() && now - slot.since < MountWaitSeconds)
                continue;
            slot.identity = disc.identity;
            // One count for all drives, in the order the runs are started. A run that fails to
            // start has used up its number.
            slot.discNumber = ++discsSeen;
            slot.takenOut = false;
            std::string error;
            slot.label = stationLabel(options.labelFrom.value_or(""), slot.letter, slot.discNumber, error);
            if (!error.empty())
                board.message(slot.letter, "orbitest-cli: " + error);
            std::vector<std::string> args = runArguments(runArgs, slot.letter, std::to_string(slot.discNumber));
            // The label goes to the disc catalogue with the run's record (where this build keeps one).
            if (!slot.label.empty() && optionTakesValue("label")) {
                // Inserted in reverse, value first, to give --label and then its value. At the
                // front they come before any "--" that would end the options.
                args.insert(args.begin(), slot.label);
                args.insert(args.begin(), "--label");
            }
            try {
                slot.run = std::make_unique<DriveRun>(slot.letter, "/proc/self/exe", args, -1);
            } catch (const std::exception& failure) {
                board.message(slot.letter, std::string("orbitest-cli: ") + failure.what());
                // Counted as checked, or the same disc would be tried again on every pass.
                slot.state = Slot::Checked;
                continue;
            }
            slot.state = Slot::Running;
            running = true;
            board.announce(std::string(1, slot.letter) + ": disc " + std::to_string(slot.discNumber)
                + (slot.label.empty() ? "" : " (" + printable(slot.label) + ")") + " is in: " + options.commandName);
        }
        board.draw();
        if (stopSignalled()) {
            // The signal stays noted, so this is reached on each later pass; the runs are told to
            // stop only on the first.
            if (!stopPassedOn) {
                stopPassedOn = true;
                for (DriveSlot& slot : slots)
                    if (slot.run)
                        slot.run->stop();
            }
            if (!running)
                break;
        }
        // A run started in this pass is not in fds yet; the short timeout while runs are going
        // picks it up soon after.
        events.wait(running ? 100 : PollMilliseconds, fds);
    }
    board.finish();
    board.announce("Station: stopped.");
    return ExitStatus::Passed;
}

} // namespace orbitest::cli
