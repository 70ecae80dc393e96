#pragma once

#include "commands/ReadProgress.h"
#include "session/ScanUpdate.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orbitest::cli {

// The command line's progress line, drawn by the main thread from the worker's updates. With
// showProgress it keeps one line on standard error: the gauge's percentage and the activity
// text, and, while one read of the disc has waited for more than a second, for how long. It is
// redrawn at most every 100 ms and cleared by finish(); without showProgress nothing is shown.
// With a progress descriptor (a run over several drives gives each drive's run one, see
// DriveRun) the line goes there instead, as a whole line each time it is drawn.
class TerminalView {
public:
    explicit TerminalView(bool showProgress, int progressFd = -1);

    // Takes in what update changed and how long the disc has been waited for (nanoseconds, 0
    // when no call waits), and redraws when the line is due.
    void show(const ScanUpdate& update, std::int64_t waitingNs);

    // Clears the progress line, if one is shown.
    void finish();

    // The reads are measured against goal (the drive's used bytes, its medium) from now on, or,
    // where the drive does not know its used bytes, against what the walks have found (runGoal).
    void setReadGoal(const ReadGoal& goal) { m_goal = goal; }
    void setWalks(const ScanState::WalkProgress& walked) { m_walked = &walked; }
    // Takes in the bytes the file pass has read so far, for the reads part of the line: bytes
    // read, the rate and the time to go (readProgressText), shown once a pass reads.
    void showReads(std::int64_t bytesRead);

private:
    void draw();

    bool m_showProgress;
    int m_progressFd;
    bool m_lineShown = false;
    int m_progress = 0;
    std::int64_t m_waitingSeconds = 0;
    std::string m_activity;
    std::int64_t m_lastDrawNs = 0;
    ReadGoal m_goal;
    const ScanState::WalkProgress* m_walked = nullptr;
    ReadRate m_rate;
};

// line cut to at most width bytes, after its last whole UTF-8 character that fits: never in the
// middle of one. A character takes at least as many bytes as terminal columns (one byte for
// ASCII, two or more for every wide character), so the line fits width columns.
[[nodiscard]] std::string fitToWidth(std::string line, std::size_t width);

// The progress line's note of a long wait: "(waiting for the disc: 5 s)"; empty below a second.
[[nodiscard]] std::string waitNote(std::int64_t waitingNs);

// The descriptor that ORBITEST_PROGRESS_FD names, for the progress line of a run that another
// orbitest-cli started; -1 when there is none (or it is not an open descriptor).
[[nodiscard]] int progressDescriptor();

} // namespace orbitest::cli
