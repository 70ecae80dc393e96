#include "TerminalView.h"

#include "StopSignal.h"
#include "report/Printable.h"

#include <cstdio>
#include <ctime>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orbitest::cli {

namespace {

std::int64_t nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::size_t terminalWidth()
{
    winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
        return size.ws_col;
    return 80;
}

constexpr std::int64_t RedrawNs = 100'000'000;

} // namespace

TerminalView::TerminalView(ScanState& state, bool showProgress)
    : m_state(state)
    , m_showProgress(showProgress)
{
}

void TerminalView::progressChanged(int progress)
{
    m_progress = progress;
    draw(false);
}

void TerminalView::activityChanged(const std::string& text)
{
    if (!m_showProgress)
        return;
    m_activity = text;
    draw(false);
}

void TerminalView::yield()
{
    if (!m_stopPassedOn && stopSignalled()) {
        m_stopPassedOn = true;
        m_state.stopRequested = true;
    }
}

void TerminalView::draw(bool force)
{
    if (!m_showProgress)
        return;
    const std::int64_t now = nowNs();
    if (!force && now - m_lastDrawNs < RedrawNs)
        return;
    m_lastDrawNs = now;
    char percent[16];
    std::snprintf(percent, sizeof percent, "[%3d%%] ", m_progress);
    std::string line = percent + printable(m_activity);
    const std::size_t width = terminalWidth() - 1;
    if (line.size() > width)
        line.resize(width);
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    m_lineShown = true;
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
