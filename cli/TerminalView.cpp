/*
 * Builds the progress line and sends it to a terminal or to a descriptor inherited from a parent
 * run. show and showReads only store values; show then calls draw if enough time has passed, and
 * finish clears what draw left on the terminal.
 */
#include "TerminalView.h"

#include "engine/Utf8.h"
#include "platform/MonotonicClock.h"
#include "report/Printable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orbitest::cli {

namespace {

std::int64_t nowNs()
{
    return MonotonicClock().nowNanoseconds();
}

std::size_t terminalWidth()
{
    winsize size {};
    // Falls back to 80 when standard error is no terminal or reports 10 columns or fewer.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
        return size.ws_col;
    return 80;
}

constexpr std::int64_t RedrawNs = 100'000'000;

} // namespace

std::string waitNote(std::int64_t waitingNs)
{
    // Whole seconds, rounded down: 900 ms gives no note, 5.4 s gives "5 s".
    const std::int64_t seconds = waitingNs / 1'000'000'000;
    if (seconds < 1)
        return {};
    return "(waiting for the disc: " + std::to_string(seconds) + " s)";
}

std::string fitToWidth(std::string line, std::size_t width)
{
    if (line.size() <= width)
        return line;
    std::size_t end = 0;
    while (end < line.size()) {
        // At least 1, so that the loop moves on even where no sequence length is found. "abé" cut
        // to 3 bytes gives "ab", as the é needs two.
        const std::size_t length = std::max<std::size_t>(utf8SequenceLength(line, end), 1);
        if (end + length > width)
            break;
        end += length;
    }
    line.resize(end);
    return line;
}

int progressDescriptor()
{
    const char* given = std::getenv("ORBITEST_PROGRESS_FD");
    if (!given || !*given)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(given, &end, 10);
    // Refuses trailing characters ("7x"), the standard descriptors 0 to 2, and numbers that are
    // not open in this process.
    if (*end != '\0' || fd <= STDERR_FILENO || fd > 1024 || ::fcntl(static_cast<int>(fd), F_GETFD) == -1)
        return -1;
    return static_cast<int>(fd);
}

TerminalView::TerminalView(bool showProgress, int progressFd)
    : m_showProgress(showProgress || progressFd >= 0)
    , m_progressFd(progressFd)
{
}

void TerminalView::show(const ScanUpdate& update, std::int64_t waitingNs)
{
    if (!m_showProgress)
        return;
    if (update.progress)
        m_progress = *update.progress;
    if (update.activity)
        m_activity = *update.activity;
    m_waitingSeconds = waitingNs / 1'000'000'000;
    const std::int64_t now = nowNs();
    // The values are stored before this test, so an update that is not drawn still shows in the
    // next line drawn.
    if (now - m_lastDrawNs < RedrawNs)
        return;
    m_lastDrawNs = now;
    draw();
}

void TerminalView::draw()
{
    char percent[16];
    std::snprintf(percent, sizeof percent, "[%3d%%] ", m_progress);
    std::string line = percent;
    if (m_rate.bytesRead() > 0)
        line += readProgressText(
                    m_rate.bytesRead(), m_rate.bytesPerSecond(), m_walked ? runGoal(m_goal, *m_walked) : m_goal)
            + " | ";
    line += printable(m_activity);
    if (const std::string note = waitNote(m_waitingSeconds * 1'000'000'000); !note.empty())
        line += ' ' + note;
    if (m_progressFd >= 0) {
        line += '\n';
        (void)!::write(m_progressFd, line.data(), line.size());
        // m_lineShown stays false here, so finish writes no escape codes to the terminal.
        return;
    }
    // One column is left free, so that the cursor does not wrap to the next row, where the
    // carriage return could no longer reach the line's start.
    line = fitToWidth(std::move(line), terminalWidth() - 1);
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    m_lineShown = true;
}

void TerminalView::showReads(std::int64_t bytesRead)
{
    if (m_showProgress)
        m_rate.sample(bytesRead, nowNs());
}

void TerminalView::finish()
{
    if (!m_lineShown)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    m_lineShown = false;
}

} // namespace orbitest::cli
