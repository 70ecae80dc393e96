#pragma once

#include <string>

namespace orbitest {

// The four counter items of the result lists' context menus: passedDirectories and passedFiles under
// the pass list, failedDirectories and failedFiles under the fail list.
enum class Counter { PassedDirectories, PassedFiles, FailedDirectories, FailedFiles };

// Told about what a front end shows of the commands. Every call comes after the change,
// on the thread that runs the commands. The defaults do nothing, so a front end overrides
// only what it shows.
class CommandObserver {
public:
    virtual ~CommandObserver() = default;
    // A command started on drive, the drive it scans for as long as it runs
    // (CommandFrame::scannedDrive); comes before the caption turns to "STOP!".
    virtual void commandStarted(char drive) { (void)drive; }
    // The scan button's caption changed ("STOP!" when a command starts, "Scaning ..." when it ends).
    virtual void scanCaptionChanged(const std::string& caption) { (void)caption; }
    // A counter item's caption was written (every command writes all four at its end).
    virtual void counterChanged(Counter item, const std::string& caption)
    {
        (void)item;
        (void)caption;
    }
};

} // namespace orbitest
