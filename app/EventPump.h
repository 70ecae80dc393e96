#pragma once

#include <QElapsedTimer>

#include <functional>

namespace orbitest {

// The walks yield several times per entry and twice per 2048-byte block, while a repaint
// costs about a millisecond. So the pump lets pending events run at most once per interval
// and returns at once in between: a STOP click is seen at most one frame late, and a fast
// disc is not slowed down by its own progress display.
class EventPump {
public:
    static constexpr int DefaultIntervalMs = 15;

    // Lets pending events run when the interval has passed since the last time (always on the
    // first call), then returns. Any handler of the program may run inside.
    void yield();

    // Makes the next yield process events whatever the time; for the start of a command, so the
    // "STOP!" caption shows at once.
    void reset() { m_last.invalidate(); }

    void setInterval(int milliseconds) { m_intervalMs = milliseconds; }
    [[nodiscard]] int interval() const { return m_intervalMs; }

    // Called on every yield before the pump decides whether to run events; tests press
    // buttons from here at a chosen point of a walk. Empty: nothing.
    void setHook(std::function<void()> hook) { m_hook = std::move(hook); }

    // How many times events actually ran.
    [[nodiscard]] long long pumps() const { return m_pumps; }

private:
    QElapsedTimer m_last;
    int m_intervalMs = DefaultIntervalMs;
    std::function<void()> m_hook;
    long long m_pumps = 0;
};

} // namespace orbitest
