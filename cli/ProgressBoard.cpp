/*
 * Keeps a block of progress lines at the bottom of a terminal, with messages scrolling above it.
 * Changes only mark the block as stale; draw() erases and rewrites it when it is stale and due.
 * The count of lines on screen ties clear() and render() together, as the cursor must rest on the
 * last of them.
 */
#include "ProgressBoard.h"

#include "TerminalView.h"

#include "platform/MonotonicClock.h"
#include "report/Printable.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orbitest::cli {
namespace {

constexpr long long RedrawNs = 100'000'000;

std::size_t terminalWidth()
{
    // A failed query or a width of 10 columns or less falls back to 80.
    winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
        return size.ws_col;
    return 80;
}

std::string prefixed(char letter, const std::string& text)
{
    return letter ? std::string(1, letter) + ": " + text : text;
}

} // namespace

ProgressBoard::ProgressBoard(bool terminal)
    : m_terminal(terminal)
{
}

void ProgressBoard::set(char letter, const std::string& line)
{
    if (m_lines[letter] != line) {
        m_lines[letter] = line;
        m_changed = true;
    }
}

void ProgressBoard::remove(char letter)
{
    if (m_lines.erase(letter) > 0)
        m_changed = true;
}

void ProgressBoard::message(char letter, const std::string& text)
{
    // Clearing sets m_shown to 0, which lets the draw() below put the lines back at once, whatever
    // the redraw interval.
    clear();
    std::fprintf(stderr, "%s\n", printable(prefixed(letter, text)).c_str());
    m_changed = true;
    draw();
}

void ProgressBoard::announce(const std::string& text)
{
    clear();
    std::printf("%s\n", printable(text).c_str());
    std::fflush(stdout);
    m_changed = true;
    draw();
}

void ProgressBoard::draw()
{
    if (!m_terminal || !m_changed)
        return;
    const long long now = MonotonicClock().nowNanoseconds();
    // A change that comes too early stays marked, so a later call draws it.
    if (m_shown > 0 && now - m_lastDrawNs < RedrawNs)
        return;
    m_lastDrawNs = now;
    clear();
    render();
}

void ProgressBoard::finish()
{
    clear();
    m_lines.clear();
}

void ProgressBoard::clear()
{
    if (!m_terminal || m_shown == 0)
        return;
    // Back to the first of the lines, each cleared on the way.
    std::string up = "\r\033[K";
    // The cursor is on the last line: with three shown it moves up twice.
    for (std::size_t i = 1; i < m_shown; ++i)
        up += "\033[A\r\033[K";
    std::fputs(up.c_str(), stderr);
    std::fflush(stderr);
    m_shown = 0;
}

void ProgressBoard::render()
{
    // One column is left free so that no line wraps; a wrapped one would take two rows and clear()
    // would miss one.
    const std::size_t width = terminalWidth() - 1;
    std::string text;
    for (const auto& [letter, line] : m_lines) {
        // Newlines go between lines, not after the last, as clear() expects.
        if (m_shown > 0)
            text += '\n';
        text += fitToWidth(prefixed(letter, printable(line)), width);
        ++m_shown;
    }
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    m_changed = false;
}

} // namespace orbitest::cli
