#pragma once

#include <map>
#include <string>

namespace orbitest::cli {

// The progress of several drives' runs on standard error: one line a drive ("E: [ 42%] ..."),
// redrawn in place on a terminal at most every 100 ms; messages of the runs are printed above
// the lines, each behind its drive's letter. Without a terminal only the messages are printed.
class ProgressBoard {
public:
    explicit ProgressBoard(bool terminal);

    // Sets the progress line of letter's run (kept until set again or removed).
    void set(char letter, const std::string& line);
    // The run on letter has ended: its line goes.
    void remove(char letter);
    // Prints text (a message of letter's run, or of the program when letter is 0) above the lines.
    void message(char letter, const std::string& text);
    // Prints text on standard output (what a station says of each disc), the lines kept below it.
    void announce(const std::string& text);
    // Redraws the lines when due.
    void draw();
    // Clears the lines.
    void finish();

private:
    void clear();
    void render();

    bool m_terminal;
    std::map<char, std::string> m_lines;
    std::size_t m_shown = 0;
    long long m_lastDrawNs = 0;
    bool m_changed = false;
};

} // namespace orbitest::cli
