#pragma once

#include "commands/CommandFrame.h"
#include "commands/ReferenceDirectory.h"

#include "engine/ScanEngine.h"

#include <cstddef>
#include <string>

namespace orbitest {

// The five scan commands, by the menu items that start them.
enum class ScanCommand {
    DirectoryStructure, // the directory walk alone
    SizeScan, // the walk, then every file opened and measured
    FullScan, // the walk, then every file read to its end
    FullCompare, // a full scan below the reference's path, then the comparison
    SizeCompare, // a size scan below the reference's path, then the comparison
};

// The command's name on orbitest-cli's command line and in reports: "dirs", "size", "full",
// "compare" or "compare-size".
[[nodiscard]] const char* commandName(ScanCommand command);

// True for the two compare commands, which also need a reference directory.
[[nodiscard]] constexpr bool isCompare(ScanCommand command)
{
    return command == ScanCommand::FullCompare || command == ScanCommand::SizeCompare;
}

// What the last command that ran found out besides its lists, counters and summary.
struct CommandOutcome {
    bool stopped = false; // stopRequested was set when the walks had ended: a confirmed STOP or,
                          // in a compare, a reference directory that could not be listed
    bool compared = false; // a compare looked up every reference entry (false for the other commands)
    std::string summary; // the summary text as shown, CR LF between its lines
};

// The scan commands over one scan state, shared by the window and the command line.
//
// Every command runs to its end in one call on the calling thread; the walks yield through
// the state's view, and any handler may run inside a yield, including scanButtonClicked (to stop) and
// another command entry point (which is refused). Each entry point returns false and does
// nothing when the command cannot start (CommandFrame::canStart, and for the compare commands
// also a reference directory); true when the command ran, its summary box included.
class ScanCommands {
public:
    // state, engine and boxes must outlive this object; reference may be nullptr until set.
    ScanCommands(ScanState& state, ScanEngine& engine, MessageBoxes& boxes, ReferenceDirectory* reference = nullptr);

    [[nodiscard]] CommandFrame& frame() { return m_frame; }
    [[nodiscard]] const CommandFrame& frame() const { return m_frame; }
    void setObserver(CommandObserver* observer) { m_frame.setObserver(observer); }
    void setReferenceDirectory(ReferenceDirectory* reference) { m_reference = reference; }
    [[nodiscard]] ReferenceDirectory* referenceDirectory() const { return m_reference; }

    [[nodiscard]] bool canStart() const { return m_frame.canStart(); }
    // canStart() and a reference directory to compare with.
    [[nodiscard]] bool canStartCompare() const { return canStart() && m_reference != nullptr; }
    [[nodiscard]] bool canStart(ScanCommand command) const;

    ScanClickResult scanButtonClicked() { return m_frame.scanButtonClicked(); }
    [[nodiscard]] const std::string& scanCaption() const { return m_frame.scanCaption(); }
    [[nodiscard]] const CounterCaptions& counters() const { return m_frame.counters(); }
    [[nodiscard]] const CommandOutcome& lastOutcome() const { return m_outcome; }

    // Runs command; false when it cannot start (see above), true when it ran.
    bool run(ScanCommand command);

private:
    bool runDirectoryScan();
    bool runSizeScan();
    bool runFullScan();
    bool runFullCompare();
    bool runSizeCompare();
    bool fileScan(bool fullRead, const char* activity);
    bool compare(bool fullRead, const char* activity);
    [[nodiscard]] bool compareEntries(std::size_t n);
    [[nodiscard]] char scannedDrive() const;

    ScanState& m_state;
    ScanEngine& m_engine;
    ReferenceDirectory* m_reference;
    CommandFrame m_frame;
    CommandOutcome m_outcome;
};

} // namespace orbitest
