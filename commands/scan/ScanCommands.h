#pragma once

#include "commands/CommandFrame.h"
#include "commands/ReferenceDirectory.h"

#include "engine/ScanEngine.h"

#include <cstddef>
#include <string>

namespace orbitest {

// What the last scan command that ran found out besides its lists, counters and summary.
struct ScanOutcome {
    bool stopped = false; // stopRequested was set when the walks had ended: a confirmed STOP or,
                          // in a compare, a reference directory that could not be listed
    bool compared = false; // a compare looked up every reference entry (false for the other commands)
    std::string summary; // the summary text as shown, CR LF between its lines
};

// The scan commands over one scan state, shared by the window and the command line.
//
// Every command runs to its end in one call on the calling thread (the window's worker thread,
// the command line's main thread); the walks yield through the state's view, where a stop asked
// for meanwhile (stopRequested) is seen. Each entry point returns false and does nothing when
// the command cannot start (CommandFrame::canStart, and for the compare commands also a
// reference directory); true when the command ran, its summary box included.
class ScanCommands {
public:
    // state, engine and boxes must outlive this object; reference may be nullptr until set.
    ScanCommands(ScanState& state, ScanEngine& engine, MessageBoxes& boxes, ReferenceDirectory* reference = nullptr);

    [[nodiscard]] CommandFrame& frame() { return m_frame; }
    [[nodiscard]] ScanState& state() { return m_state; }
    [[nodiscard]] const CommandFrame& frame() const { return m_frame; }
    void setObserver(CommandObserver* observer) { m_frame.setObserver(observer); }
    [[nodiscard]] ReferenceDirectory* referenceDirectory() const { return m_reference; }

    [[nodiscard]] bool canStart() const { return m_frame.canStart(); }
    // canStart() and a reference directory to compare with.
    [[nodiscard]] bool canStartCompare() const { return canStart() && m_reference != nullptr; }

    [[nodiscard]] const std::string& scanCaption() const { return m_frame.scanCaption(); }
    [[nodiscard]] const CounterCaptions& counters() const { return m_frame.counters(); }
    [[nodiscard]] const ScanOutcome& lastOutcome() const { return m_outcome; }

    // The five commands; each false when it cannot start (see above), true when it ran.
    bool runDirectoryScan();
    bool runSizeScan();
    bool runFullScan();
    bool runFullCompare(); // also needs a reference directory
    bool runSizeCompare(); // also needs a reference directory

private:
    bool fileScan(bool fullRead, const char* activity);
    bool compare(bool fullRead, const char* activity);
    [[nodiscard]] bool compareEntries(std::size_t n);
    [[nodiscard]] char scannedDrive() const;

    ScanState& m_state;
    ScanEngine& m_engine;
    ReferenceDirectory* m_reference;
    CommandFrame m_frame;
    ScanOutcome m_outcome;
};

} // namespace orbitest
