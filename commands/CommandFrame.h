#pragma once

#include "CommandObserver.h"
#include "Counters.h"

#include "engine/ScanState.h"

#include <string>

namespace orbitest {

// What a click on the scan button did (CommandWorker::scanButtonClicked).
enum class ScanClickResult {
    MenuRequested, // idle: the front end was asked to open the command menu
    StopRequested, // running, and the stop question was answered Yes
    StopDeclined, // running, and the answer was No: nothing changed
    Refused, // idle but no command can start (no drive): nothing happened
};

// The frame every command runs in: the scan button's caption (the command state), the one start
// guard, the drive being scanned, the four counters and the summary box.
//
// One guard serves every way a command can be started (button menu, hidden menu, Ctrl+O, the
// command line): canStart() is false while a command runs and while no drive is configured.
// Every command entry point asks it first and does nothing when it is false, so a command asked
// for while another runs (a shortcut pressed during a scan) never runs.
class CommandFrame {
public:
    CommandFrame(ScanState& state, MessageBoxes& boxes);
    CommandFrame(const CommandFrame&) = delete;
    CommandFrame& operator=(const CommandFrame&) = delete;

    // The observer is told about command starts, caption and counter changes from now on; nullptr
    // for none.
    void setObserver(CommandObserver* observer) { m_observer = observer; }

    // "Scaning ..." while idle, "STOP!" while a command runs.
    [[nodiscard]] const std::string& scanCaption() const { return m_caption; }
    [[nodiscard]] bool running() const;

    // A drive is configured when settings.drive begins with a letter A-Z in either case
    // (empty or NUL is no drive) and scanRoot has been set from it (engine/DriveLetters.h).
    [[nodiscard]] bool driveConfigured() const;

    // No command runs and a drive is configured. The front ends enable the scan button with it.
    [[nodiscard]] bool canStart() const;

    [[nodiscard]] const CounterCaptions& counters() const { return m_counters; }

    // The drive being scanned: the letter of the scan root as the running (or last) command
    // started (driveOfRoot), whatever other root the command reads (a compare lists its
    // reference's directory); ' ' before the first command. The stop question names it.
    [[nodiscard]] char scannedDrive() const { return m_scannedDrive; }

    // The stop question about drive: "Do you wish terminate scaning drive L: ?".
    [[nodiscard]] static std::string stopQuestion(char drive);

    // Marks a command as running for as long as it lives: "STOP!" on construction, back to
    // "Scaning ..." by finish(). Should a walk end the command with an exception, the destructor
    // still puts the button back to idle and clears stopRequested, so the program can go on
    // (the exception goes on to the front end's error report); counters and summary are then
    // not written.
    class Run {
    public:
        explicit Run(CommandFrame& frame);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // stopRequested := false; returns whether it was set (a confirmed STOP, a failed listing),
        // but for a disc taken out (mediumGone), which is no stop.
        bool clearStop();
        // Writes the four counter captions.
        void writeCounters(const CounterCaptions& counters);
        // The end of every command, in this order: the summary in an information box, then what
        // the failures lost (lossSummary), the weak areas (weakAreaSummary) and each of the
        // state's notes in a plain box, returning when the last box is closed; a stop confirmed
        // meanwhile cleared (nothing is left for it to stop); with gauge Emptied the gauge at 0 (a
        // command whose gauge followed more than the files' reads); the activity "Done.", or with
        // stopped "Stopped: not every entry checked."; the caption "Scaning ...". For a disc taken out
        // during the run (mediumGone) the summary gets the line that says so (takenOutLine), a
        // note names what was not checked, and the activity is the stopped one.
        enum class Gauge { Kept, Emptied };
        void end(std::string& summary, bool stopped, Gauge gauge = Gauge::Kept);

    private:
        CommandFrame& m_frame;
        bool m_finished = false;
    };

private:
    void setCaption(const std::string& caption);
    void writeCounters(const CounterCaptions& counters);

    ScanState& m_state;
    MessageBoxes& m_boxes;
    CommandObserver* m_observer = nullptr;
    std::string m_caption;
    CounterCaptions m_counters;
    char m_scannedDrive = ' ';
};

// "The disc was taken out of drive L: before the end: what was not checked is not damaged.", the
// last line of the summary of a run that ended so ("the drive" without a letter).
[[nodiscard]] std::string takenOutLine(char drive);

} // namespace orbitest
